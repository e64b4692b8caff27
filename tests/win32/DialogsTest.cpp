// The seams that answer the window's two boxes in its tests: an answer lasts as long as the test
// or block that gave it, and after it the system's real boxes come up.

#include "Dialogs.h"
#include "TempFolder.h"

#include "installer/platform/Win32.h"

#include <windows.h>

#include <dlgs.h>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// The real boxes this thread shows, each closed from its own modal loop once it is on the
// screen: a message box with OK, the open dialog with Cancel.
struct RealBoxes {
    static inline std::vector<std::string> messages;
    static inline int dialogs = 0;
    static inline std::set<HWND> closed;

    static std::string TextOf(HWND window) {
        wchar_t text[1024] = {};
        ::GetWindowTextW(window, text, 1024);
        return installer::platform::win32::Utf8Shown(text);
    }
    static BOOL CALLBACK Close(HWND window, LPARAM) {
        char name[16] = {};
        ::GetClassNameA(window, name, sizeof name);
        if (std::string(name) != "#32770" || !::IsWindowVisible(window) || closed.count(window))
            return TRUE;
        closed.insert(window);
        if (::GetDlgItem(window, cmb13) || ::GetDlgItem(window, edt1)) {
            ++dialogs;
            ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(window, IDCANCEL)));
        } else {
            messages.push_back(TextOf(::GetDlgItem(window, 0xFFFF))); // the message's text
            ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(window, IDOK)));
        }
        return FALSE;
    }
    static void CALLBACK Look(HWND, UINT, UINT_PTR, DWORD) {
        ::EnumThreadWindows(::GetCurrentThreadId(), Close, 0);
    }
};

class DialogSeams : public tamarvell::test::TempFolder {};

// An answer stands in only while it lives: one that a test set and no box used goes with the
// test, and the next box is the real one, on the screen until it is closed.
TEST_F(DialogSeams, AnAnswerLeftUnusedGoesWithItsTestAndTheNextBoxIsTheRealOne) {
    int answered = 0;
    {
        const auto errorBox = ui::win32::ErrorBoxSeam().Answer(
            [&](HWND, const ui::win32::ErrorBoxContent&) { ++answered; });
        const auto openDialog = ui::win32::OpenDialogSeam().Answer([&](OPENFILENAMEW&) {
            ++answered;
            return true;
        });
    }
    const UINT_PTR looking = ::SetTimer(nullptr, 0, 20, &RealBoxes::Look);
    ASSERT_NE(looking, 0u);
    ui::win32::ShowErrorBox(nullptr, {"Tamarvell", "The next box.", MB_ICONERROR | MB_OK});
    const std::optional<std::string> chosen = ui::win32::ShowOpenDialog(
        nullptr,
        {std::string("Battlefront2ExecuteFile\0BattlefrontII.exe\0", 42), root.string(), ""});
    EXPECT_EQ(answered, 0) << "an answer outlived the block that set it";
    EXPECT_EQ(RealBoxes::messages, std::vector<std::string>{"The next box."});
    EXPECT_EQ(RealBoxes::dialogs, 1);
    EXPECT_FALSE(chosen) << "the real dialog was cancelled, yet gave a file";

    // While one lives, the box is its, and nothing is shown.
    std::string answeredText;
    const auto errorBox = ui::win32::ErrorBoxSeam().Answer(
        [&](HWND, const ui::win32::ErrorBoxContent& box) { answeredText = box.text; });
    ui::win32::ShowErrorBox(nullptr, {"Tamarvell", "An answered box.", MB_ICONERROR | MB_OK});
    ::KillTimer(nullptr, looking);
    EXPECT_EQ(answeredText, "An answered box.");
    EXPECT_EQ(RealBoxes::messages.size(), 1u);
}

} // namespace
