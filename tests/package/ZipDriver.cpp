// Drives the packaged Tamarvell.exe from outside, as a player does: waits for its window, lists
// its drop-down, answers the real open dialog with the game's path, and presses Make or Restore.
// Any error box the program shows is printed and closed, and fails the run.
//
// usage: zip_driver.exe maps
//        zip_driver.exe browse GAME_EXE
//        zip_driver.exe make MAP_INDEX
//        zip_driver.exe restore
//        zip_driver.exe close

#include "resource.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr DWORD kTimeoutMs = 60000;

std::string TextOf(HWND window) {
    char text[1024] = {};
    ::SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

std::string ClassOf(HWND window) {
    char name[256] = {};
    ::GetClassNameA(window, name, sizeof name);
    return name;
}

struct Search {
    DWORD process;
    HWND exclude;
    bool dialog;
    HWND found;
};

BOOL CALLBACK Visit(HWND window, LPARAM data) {
    Search& s = *reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (window == s.exclude || !::IsWindowVisible(window) || (s.process != 0 && owner != s.process))
        return TRUE;
    const bool isDialog = ClassOf(window) == "#32770";
    if (isDialog == s.dialog && (isDialog || ::GetDlgItem(window, IDC_C1) != nullptr)) {
        s.found = window;
        return FALSE;
    }
    return TRUE;
}

// The visible top-level window of process (any process for 0): the main window, or a dialog.
HWND FindWindowOf(DWORD process, bool dialog, HWND exclude = nullptr) {
    Search search{process, exclude, dialog, nullptr};
    ::EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND MainWindow() {
    for (DWORD waited = 0; waited < kTimeoutMs; waited += 50) {
        if (HWND window = FindWindowOf(0, false))
            return window;
        ::Sleep(50);
    }
    std::printf("no Tamarvell window appeared\n");
    std::exit(1);
}

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    return process;
}

// Presses a button of the main window and returns once its handler has ended; an error box
// shown meanwhile is printed and closed.
bool Press(HWND main, int id) {
    std::atomic<bool> done{false};
    std::atomic<bool> failed{false};
    std::thread watcher([&] {
        while (!done) {
            if (HWND box = FindWindowOf(ProcessOf(main), true)) {
                std::printf("error box: %s\n", TextOf(::GetDlgItem(box, 0xFFFF)).c_str());
                failed = true;
                ::PostMessageA(box, WM_COMMAND, IDOK, 0);
            }
            ::Sleep(50);
        }
    });
    DWORD_PTR result = 0;
    const bool answered = ::SendMessageTimeoutA(::GetDlgItem(main, id), BM_CLICK, 0, 0, SMTO_NORMAL,
                                                kTimeoutMs, &result) != 0;
    done = true;
    watcher.join();
    if (!answered)
        std::printf("the button's handler did not end\n");
    return answered && !failed;
}

int Maps(HWND main) {
    const HWND c1 = ::GetDlgItem(main, IDC_C1);
    const LRESULT count = ::SendMessageA(c1, CB_GETCOUNT, 0, 0);
    std::printf("%ld maps\n", static_cast<long>(count));
    for (LRESULT i = 0; i < count; ++i) {
        // The wide message: Wine hands the narrow one's text to another process cut short.
        wchar_t wide[256] = {};
        ::SendMessageW(c1, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(wide));
        char entry[512] = {};
        ::WideCharToMultiByte(CP_ACP, 0, wide, -1, entry, sizeof entry, nullptr, nullptr);
        std::printf("%s\n", entry);
    }
    return 0;
}

// The open dialog's file name box: the explorer dialog's combo box, or the old dialog's edit.
HWND FileNameBox(HWND dialog) {
    if (HWND combo = ::GetDlgItem(dialog, 0x47C))
        return combo;
    return ::GetDlgItem(dialog, 0x480);
}

int Browse(HWND main, const char* gameExe) {
    ::PostMessageA(::GetDlgItem(main, IDC_BUTTON1), BM_CLICK, 0, 0);
    HWND dialog = nullptr;
    for (DWORD waited = 0; !dialog && waited < kTimeoutMs; waited += 50) {
        ::Sleep(50);
        dialog = FindWindowOf(ProcessOf(main), true);
    }
    const HWND box = dialog ? FileNameBox(dialog) : nullptr;
    if (!box) {
        std::printf("no open dialog with a file name box appeared\n");
        return 1;
    }
    ::SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(gameExe));
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
    const HWND pathBox = ::GetDlgItem(main, IDC_NEW);
    for (DWORD waited = 0; waited < kTimeoutMs; waited += 50) {
        if (TextOf(pathBox) == gameExe && !::IsWindow(dialog))
            return 0;
        ::Sleep(50);
    }
    std::printf("the path box shows \"%s\"\n", TextOf(pathBox).c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    const HWND main = MainWindow();
    if (command == "maps")
        return Maps(main);
    if (command == "browse" && argc == 3)
        return Browse(main, argv[2]);
    if (command == "make" && argc == 3) {
        ::SendMessageA(::GetDlgItem(main, IDC_C1), CB_SETCURSEL,
                       static_cast<WPARAM>(std::atoi(argv[2])), 0);
        return Press(main, IDC_B1) ? 0 : 1;
    }
    if (command == "restore")
        return Press(main, IDC_BUTTON2) ? 0 : 1;
    if (command == "close") {
        ::PostMessageA(main, WM_CLOSE, 0, 0);
        return 0;
    }
    std::printf(
        "usage: zip_driver.exe maps | browse GAME_EXE | make MAP_INDEX | restore | close\n");
    return 2;
}
