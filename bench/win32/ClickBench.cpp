// A whole click on "Make" in the real window (its bar painted at 50 and full, put on the screen,
// the 35,000 position messages, the full bar held, then 0) against the same file work with no bar,
// in one temporary folder and one run. Needs a display: under Xvfb, run
//     xvfb-run -a wine win32_click_bench.exe [clicks]

#include "Unit1.h"
#include "resource.h"

#include "installer/MissionInstall.h"
#include "installer/MissionRecord.h"
#include "installer/ProgressBar.h"
#include "installer/State.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace {

struct NoBar final : installer::ProgressBar {
    void SetPosition(int) override {}
};

double Seconds() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / frequency;
}

void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "%s failed (error %lu)\n", what, ::GetLastError());
        std::exit(1);
    }
}

void WriteFileOf(const std::string& path, const std::string& bytes) {
    const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    Require(file != INVALID_HANDLE_VALUE, "creating a data file");
    DWORD written = 0;
    Require(::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                written == bytes.size(),
            "writing a data file");
    ::CloseHandle(file);
}

// The median of the runs, in seconds, after one run to warm up.
double Median(const char* name, int runs, const std::function<void()>& run) {
    run();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = Seconds();
        run();
        times.push_back(Seconds() - start);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("%-44s median %9.3f ms  min %9.3f ms  max %9.3f ms  (%d runs)\n", name,
                median * 1e3, times.front() * 1e3, times.back() * 1e3, runs);
    return median;
}

} // namespace

int main(int argc, char** argv) {
    const int clicks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    char temp[MAX_PATH] = {};
    Require(::GetTempPathA(sizeof temp, temp) > 0, "GetTempPathA");
    const std::string home =
        std::string(temp) + "tamarvell-click-bench-" + std::to_string(::GetCurrentProcessId());
    const std::string level = home + "\\game\\data\\_lvl_pc\\";
    for (const std::string& folder :
         {home, home + "\\data", home + "\\data\\new", home + "\\data\\old", home + "\\game",
          home + "\\game\\data", level})
        Require(::CreateDirectoryA(folder.c_str(), nullptr), "CreateDirectoryA");
    const std::size_t size =
        installer::MissionPatchOffset + installer::TMissionRecord::kSize + 4096;
    WriteFileOf(home + "\\data\\new\\mission.lvl", std::string(size, '\1'));
    WriteFileOf(home + "\\data\\old\\mission.lvl", std::string(size, '\2'));
    WriteFileOf(home + "\\data\\list.bft", "kashyyyk#");
    Require(::SetCurrentDirectoryA(home.c_str()), "SetCurrentDirectoryA");

    int status = 0;
    try {
        std::string failure;
        ui::win32::ErrorBoxSeam() = [&](HWND, const ui::win32::ErrorBoxContent& box) {
            failure = box.text;
        };
        const std::string game = home + "\\game\\BattlefrontII.exe";
        ui::win32::OpenDialogSeam() = [&](OPENFILENAMEA& dialog) {
            game.copy(dialog.lpstrFile, dialog.nMaxFile - 1);
            dialog.lpstrFile[game.size()] = '\0';
            return true;
        };
        TForm1 form;
        form.Show();
        ::SendMessageA(::GetDlgItem(form.Handle(), IDC_BUTTON1), BM_CLICK, 0, 0);
        const HWND make = ::GetDlgItem(form.Handle(), IDC_B1);
        std::printf("mission file of %zu bytes\n", size);
        const double click = Median("Make click (bar seen at 50 and full, held)", clicks,
                                    [&] { ::SendMessageA(make, BM_CLICK, 0, 0); });
        NoBar bar;
        const double work = Median("Make's file work alone (no bar)", clicks * 5,
                                   [&] { installer::Make(std::string("kashyyyk"), bar); });
        const HWND PB = ::GetDlgItem(form.Handle(), IDC_PB);
        const double messages = Median("35,000 unchanged position messages", clicks, [&] {
            for (int i = 0; i < 35000; ++i)
                ::SendMessageA(PB, PBM_SETPOS, 0, 0);
        });
        std::printf("click / file work: %.1f; click - file work - messages: %.1f ms\n",
                    click / work, (click - work - messages) * 1e3);
        if (!failure.empty()) {
            std::fprintf(stderr, "the window showed: %s\n", failure.c_str());
            status = 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        status = 1;
    }
    ::SetCurrentDirectoryA(temp);
    for (const std::string& file : {level + "mission.lvl", home + "\\data\\new\\mission.lvl",
                                    home + "\\data\\old\\mission.lvl", home + "\\data\\list.bft"})
        ::DeleteFileA(file.c_str());
    for (const std::string& folder :
         {level, home + "\\game\\data", home + "\\game", home + "\\data\\new", home + "\\data\\old",
          home + "\\data", home})
        ::RemoveDirectoryA(folder.c_str());
    return status;
}
