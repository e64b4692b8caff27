// A whole click on "Make" in the real window (its bar painted at 50 and full, put on the screen,
// the 35,000 position messages, the full bar held, then 0) against the same file work with no bar,
// in one temporary folder and one run. Needs a display: under Xvfb, run
//     xvfb-run -a wine win32_click_bench.exe [clicks]

#include "BenchSupport.h"
#include "Unit1.h"
#include "resource.h"

#include "installer/MissionInstall.h"
#include "installer/MissionRecord.h"
#include "installer/State.h"
#include "installer/platform/Win32.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    const int clicks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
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
        ui::win32::ErrorBoxSeam() = [&](HWND, const ui::win32::ErrorBoxContent& box) {
            failure = box.text;
        };
        const std::wstring game = installer::platform::win32::Utf16(scratch.game());
        ui::win32::OpenDialogSeam() = [&](OPENFILENAMEW& dialog) {
            game.copy(dialog.lpstrFile, dialog.nMaxFile - 1);
            dialog.lpstrFile[game.size()] = L'\0';
            return true;
        };
        TForm1 form;
        form.Show();
        ::SendMessageA(::GetDlgItem(form.Handle(), IDC_BUTTON1), BM_CLICK, 0, 0);
        const HWND make = ::GetDlgItem(form.Handle(), IDC_B1);
        std::printf("mission file of %zu bytes\n", size);
        const double click =
            bench::Time("Make click (bar seen at 50 and full, held)", 1, clicks, [&] {
                ::SendMessageA(make, BM_CLICK, 0, 0);
            }).median;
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
