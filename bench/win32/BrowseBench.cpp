// Browse's time to the open dialog in the real window: the first Browses, which look for the
// game's copies (Steam, GOG, the disc) before the dialog comes up, against the Browses after a
// file was chosen, which start the same dialog without looking, in one run. The dialog is
// answered by its seam at once, so what is timed is the click up to the dialog. Run it under
// Wine in the prefix to measure: one that finder.sh's copies are in, or an empty one:
//     xvfb-run -a wine win32_browse_bench.exe [BROWSES]
// or in a prefix of its own with a Steam that lists thousands of libraries:
//     xvfb-run -a bench/win32/browse-libraries.sh build/win32/bench/win32_browse_bench.exe

#include "BenchSupport.h"
#include "Unit1.h"
#include "resource.h"

#include "installer/finding/Finders.h"
#include "ui/common/WindowRules.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const int browses = argc > 1 ? std::atoi(argv[1]) : 20;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    bench::ScratchHome home("tamarvell-browse-bench");
    bench::WriteFileOf(home.home() + "\\data\\list.bft", "cor#kas#");
    bench::WriteFileOf(home.game(), "MZ");

    // The first search meets no worker of an earlier one, as the first Browse after a start.
    const double searching = bench::Seconds();
    const std::size_t copies = installer::FindCopiesWithin(ui::kCopySearchLimit).size();
    std::printf("first search: %.3f ms, copies found: %zu\n", (bench::Seconds() - searching) * 1e3,
                copies);

    TForm1 form;
    form.Show();
    const HWND browse = ::GetDlgItem(form.Handle(), IDC_BUTTON1);
    double clicked = 0;
    double reached = 0;
    std::wstring answer;
    const auto openDialogAnswer = ui::win32::OpenDialogSeam().Answer([&](OPENFILENAMEW& dialog) {
        reached = bench::Seconds();
        if (answer.empty())
            return false;
        answer.copy(dialog.lpstrFile, dialog.nMaxFile - 1);
        dialog.lpstrFile[answer.size()] = L'\0';
        return true;
    });
    const auto toDialog = [&](const char* name) {
        return bench::Time(name, 2, browses, [&] {
            clicked = bench::Seconds();
            ::SendMessageW(browse, BM_CLICK, 0, 0);
            bench::Require(reached >= clicked, "the open dialog's seam");
        });
    };
    const bench::Timing looking = toDialog("Browse to the dialog, looking for copies");
    // A file chosen: from here on Browse does not look.
    const std::string game = home.game();
    answer = std::wstring(game.begin(), game.end());
    ::SendMessageW(browse, BM_CLICK, 0, 0);
    answer.clear();
    const bench::Timing floor = toDialog("Browse to the dialog once a file is chosen");
    std::printf("looking / not looking (medians): %.2f, +%.3f ms\n", looking.median / floor.median,
                (looking.median - floor.median) * 1e3);
    return 0;
}
