// A whole click on "Make" in the real window (its bar painted at 50 and full, put on the screen,
// the 35,000 position messages, the full bar held, then 0) against the same file work with no bar,
// in one temporary folder and one run. Needs a display: under Xvfb, run
//     xvfb-run -a wine win32_click_bench.exe [clicks [bar_on_screen]]
// Given the Linux build's bar_on_screen (its Unix path), it also tells how long the full bar was
// seen on the X screen at each click, as the player sees it.

#include "BenchAnswers.h"
#include "BenchSupport.h"
#include "Unit1.h"
#include "resource.h"

#include "installer/MissionInstall.h"
#include "installer/MissionRecord.h"
#include "installer/State.h"
#include "installer/platform/WideText.h"
#include "ui/common/FullBarHold.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// The Unix name of a file that Wine keeps at a Windows path.
std::string UnixNameOf(const std::string& path) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    bench::Require(unixName != nullptr, "wine_get_unix_file_name");
    const std::wstring wide(path.begin(), path.end());
    char* name = unixName(wide.c_str());
    bench::Require(name != nullptr, "wine_get_unix_file_name");
    std::string result(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return result;
}

bool Exists(const std::string& path) {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// bar_on_screen watching the middle row of `bar` on the X screen for `holds` full bars. Wine
// starts a Unix program but cannot wait for it: its files tell when it watches and when it ends.
class ScreenWatch {
  public:
    ScreenWatch(const std::string& watcher, HWND bar, int holds, const std::string& out)
        : out_(out) {
        RECT area;
        ::GetClientRect(bar, &area);
        ::MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&area), 2);
        const COLORREF fill = ::GetSysColor(COLOR_HIGHLIGHT);
        char colour[8];
        std::snprintf(colour, sizeof colour, "%02x%02x%02x", GetRValue(fill), GetGValue(fill),
                      GetBValue(fill));
        std::string command = "Z:" + watcher + " " + std::to_string(area.left) + " " +
                              std::to_string((area.top + area.bottom) / 2) + " " +
                              std::to_string(area.right - area.left) + " " + colour + " " +
                              std::to_string(holds) + " " + UnixNameOf(out);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        bench::Require(::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &process),
                       "starting bar_on_screen");
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        for (int wait = 0; !Exists(out + ".ready"); ++wait) {
            bench::Require(wait < 2000, "bar_on_screen beginning its watch");
            ::Sleep(5);
        }
    }

    // What it saw: how long the row was full each time, in milliseconds.
    std::vector<double> Seen() const {
        for (int wait = 0; !Exists(out_); ++wait) {
            bench::Require(wait < 20000, "bar_on_screen ending its watch");
            ::Sleep(5);
        }
        std::ifstream in(out_);
        std::string look;
        std::getline(in, look);
        std::printf("bar_on_screen: %s\n", look.c_str());
        std::vector<double> seen;
        for (double ms = 0; in >> ms;)
            seen.push_back(ms);
        return seen;
    }

  private:
    std::string out_;
};

} // namespace

int main(int argc, char** argv) {
    const int clicks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const char* watcher = argc > 2 ? argv[2] : nullptr;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    const bench::ScratchHome scratch("tamarvell-click-bench");
    const std::size_t size =
        installer::MissionPatchOffset + installer::TMissionRecord::kSize + 4096;
    bench::WriteFileOf(scratch.templateFile(), std::string(size, '\1'));
    bench::WriteFileOf(scratch.defaultFile(), std::string(size, '\2'));
    bench::WriteFileOf(scratch.home() + "\\data\\list.bft", "kashyyyk#");

    try {
        std::string failure;
        const auto errorBoxAnswer = ui::win32::ErrorBoxSeam().Answer(
            [&](HWND, const ui::win32::ErrorBoxContent& box) { failure = box.text; });
        const auto openDialogAnswer = bench::ChooseInTheOpenDialog(scratch.game());
        TForm1 form;
        form.Show();
        ::SendMessageA(::GetDlgItem(form.Handle(), IDC_BUTTON1), BM_CLICK, 0, 0);
        const HWND make = ::GetDlgItem(form.Handle(), IDC_B1);
        std::printf("mission file of %zu bytes\n", size);
        std::optional<ScreenWatch> watch;
        if (watcher)
            watch.emplace(watcher, ::GetDlgItem(form.Handle(), IDC_PB), clicks + 1,
                          scratch.home() + "\\bar-on-screen.txt");
        const double click =
            bench::Time("Make click (bar seen at 50 and full, held)", 1, clicks, [&] {
                ::SendMessageA(make, BM_CLICK, 0, 0);
            }).median;
        if (watch) {
            std::vector<double> seen = watch->Seen();
            std::sort(seen.begin(), seen.end());
            if (seen.empty()) {
                std::fprintf(stderr, "bar_on_screen never saw the bar full\n");
                return 1;
            }
            std::printf("full bar seen on the X screen: %zu times, median %.1f ms, min %.1f ms, "
                        "max %.1f ms (hold %lld ms)\n",
                        seen.size(), seen[seen.size() / 2], seen.front(), seen.back(),
                        ui::kFullBarHold.count());
        }
        bench::NoBar bar;
        const double work = bench::Time("Make's file work alone (no bar)", 1, clicks * 5, [&] {
                                installer::Make(std::string("kashyyyk"), bar);
                            }).median;
        const HWND PB = ::GetDlgItem(form.Handle(), IDC_PB);
        const double messages = bench::Time("35,000 unchanged position messages", 1, clicks, [&] {
                                    for (int i = 0; i < 35000; ++i)
                                        ::SendMessageA(PB, PBM_SETPOS, 0, 0);
                                }).median;
        std::printf("click / file work: %.1f; click - file work - messages: %.1f ms\n",
                    click / work, (click - work - messages) * 1e3);
        if (!failure.empty()) {
            std::fprintf(stderr, "the window showed: %s\n", failure.c_str());
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
