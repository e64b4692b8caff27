// A big map list in the real window under Wine: start-up (FormCreate filling the drop-down and
// the window shown), opening the drop-down until its list is painted, and the peak working set,
// for one list size per run; the demo list's eight entries are the floor to run beside it.
//     xvfb-run -a wine win32_big_list_bench.exe ENTRIES

#include "BenchAnswers.h"
#include "BenchSupport.h"
#include "Unit1.h"
#include "resource.h"

#include "installer/platform/WideText.h"

#include <windows.h>

#include <commctrl.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    const long entries = argc > 1 ? std::atol(argv[1]) : 8;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    const bench::ScratchHome scratch("tamarvell-big-list-bench");
    // Entries of 30 characters, each beginning with one of the maps' prefixes.
    static const char* const prefixes[] = {"cor", "dag", "geo", "jab", "kas", "mos", "mus", "myg"};
    std::string list;
    list.reserve(static_cast<std::size_t>(entries) * 31);
    char entry[48];
    for (long i = 0; i < entries; ++i) {
        std::snprintf(entry, sizeof entry, "%s map %09ld of the big list", prefixes[i % 8], i);
        list.append(entry, 30);
        list += '#';
    }
    bench::WriteFileOf(scratch.home() + "\\data\\list.bft", list);
    list = std::string();

    try {
        const auto errorBoxAnswer =
            ui::win32::ErrorBoxSeam().Answer([](HWND, const ui::win32::ErrorBoxContent& box) {
                std::fprintf(stderr, "error box: %s\n", box.text.c_str());
                std::exit(1);
            });
        const auto openDialogAnswer = bench::ChooseInTheOpenDialog(scratch.game());
        const double start = bench::Seconds();
        TForm1 form;
        form.Show();
        ::UpdateWindow(form.Handle());
        const double shown = bench::Seconds();
        ::SendMessageA(::GetDlgItem(form.Handle(), IDC_BUTTON1), BM_CLICK, 0, 0);
        const HWND maps = ::GetDlgItem(form.Handle(), IDC_C1);
        COMBOBOXINFO combo{};
        combo.cbSize = sizeof combo;
        bench::Require(::GetComboBoxInfo(maps, &combo), "GetComboBoxInfo");
        double opened[2];
        for (double& open : opened) {
            const double before = bench::Seconds();
            ::SendMessageA(maps, CB_SHOWDROPDOWN, TRUE, 0);
            ::UpdateWindow(combo.hwndList);
            open = bench::Seconds() - before;
            ::SendMessageA(maps, CB_SHOWDROPDOWN, FALSE, 0);
        }
        PROCESS_MEMORY_COUNTERS memory{};
        memory.cb = sizeof memory;
        bench::Require(::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof memory),
                       "GetProcessMemoryInfo");
        std::printf("%ld entries (%ld in the drop-down): start-up %.1f ms, drop-down opens "
                    "%.1f ms, again %.1f ms, peak working set %.1f MiB\n",
                    entries, ::SendMessageA(maps, CB_GETCOUNT, 0, 0), (shown - start) * 1e3,
                    opened[0] * 1e3, opened[1] * 1e3,
                    static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
