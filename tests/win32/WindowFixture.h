#pragma once

// The real main window under Wine and Xvfb, on real files in a temporary folder that is also the
// current directory, as Tamarvell's own folder is: what every test of the Win32 window builds it
// on. The open dialog and the error box are answered for as long as the test lasts.

#include "TempFolder.h"
#include "TestFiles.h"
#include "Unit1.h"
#include "resource.h"

#include "installer/platform/Win32.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tamarvell::test {

// An error box as the window asked for it.
struct ErrorBox {
    std::string text;
    std::string caption;
    UINT type;
    HWND owner;
    bool ownerVisible;
};

// An open dialog as the window asked for it.
struct Dialog {
    std::string filter; // up to the double terminator, each part ended by '|'
    DWORD flags;
    std::string initialFolder;
    std::string fileName;
    HWND owner;
    bool plain; // no hook or template of the program's own
};

class WindowFixture : public HomeAndGame {
  protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
        ::InitCommonControlsEx(&controls);
        HomeAndGame::SetUp();
    }

    void TearDown() override {
        form.reset();
        // The destroyed window's last messages, and the quit it posts, go with it.
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            ;
        HomeAndGame::TearDown();
    }

    void WriteList(const std::string& bytes) { WriteBytes(root / "data" / "list.bft", bytes); }
    std::string Game() const { return (root / "game" / "BattlefrontII.exe").string(); }

    // Made and shown (FormActivate has run), with field the edit field inside C1.
    void Open() {
        form = std::make_unique<TForm1>();
        form->Show();
        COMBOBOXINFO combo{};
        combo.cbSize = sizeof combo;
        ::GetComboBoxInfo(Control(IDC_C1), &combo);
        field = combo.hwndItem;
    }

    HWND Control(int id) const { return ::GetDlgItem(form->Handle(), id); }
    bool Enabled(int id) const { return ::IsWindowEnabled(Control(id)) != FALSE; }
    int Selected() const {
        return static_cast<int>(::SendMessageA(Control(IDC_C1), CB_GETCURSEL, 0, 0));
    }
    void Click(int id) { ::SendMessageW(Control(id), BM_CLICK, 0, 0); }

    // Browse, confirmed with path (UTF-8) or cancelled.
    void Browse(std::optional<std::string> path) {
        answers.push_back(std::move(path));
        Click(IDC_BUTTON1);
    }

    // The stand-in game (GameStandIn.cpp, beside this program) as executable: started, it
    // writes the folder it was started in to cwd.txt beside itself.
    static void PutStandInGame(const fs::path& executable) {
        std::wstring self(32768, L'\0');
        self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
        fs::create_directories(executable.parent_path());
        fs::copy_file(fs::path(self).parent_path() / "game_stand_in.exe", executable,
                      fs::copy_options::overwrite_existing);
    }
    // Where the stand-in in folder was started, once it has run; none when it never ran within
    // the hang guard, far above its time.
    static std::optional<fs::path> StartedIn(const fs::path& folder) {
        const fs::path report = folder / "cwd.txt";
        for (int wait = 0; wait < 1200 && !fs::exists(report); ++wait)
            ::Sleep(50);
        if (!fs::exists(report))
            return std::nullopt;
        return fs::path(ReadBytes(report));
    }

    // Every error box shown, and every open dialog asked for; Browse's answers, each taken by
    // the next dialog (none left: cancelled).
    std::vector<ErrorBox> errors;
    std::vector<Dialog> dialogs;
    std::deque<std::optional<std::string>> answers;

  private:
    static std::string Utf8(const wchar_t* text) {
        return installer::platform::win32::Utf8Shown(text);
    }

    ui::TSeam<ui::win32::ErrorBoxHook>::TAnswer errorBoxes_{
        ui::win32::ErrorBoxSeam(), [this](HWND owner, const ui::win32::ErrorBoxContent& box) {
            errors.push_back(
                {box.text, box.caption, box.type, owner, ::IsWindowVisible(owner) != FALSE});
        }};
    ui::TSeam<ui::win32::OpenDialogHook>::TAnswer openDialogs_{
        ui::win32::OpenDialogSeam(), [this](OPENFILENAMEW& dialog) {
            std::string filter;
            for (const wchar_t* at = dialog.lpstrFilter; *at; at += std::wcslen(at) + 1)
                filter.append(Utf8(at)).push_back('|');
            dialogs.push_back({filter, dialog.Flags,
                               dialog.lpstrInitialDir ? Utf8(dialog.lpstrInitialDir) : "",
                               Utf8(dialog.lpstrFile), dialog.hwndOwner,
                               !dialog.lpfnHook && !dialog.lpTemplateName});
            std::optional<std::string> answer;
            if (!answers.empty()) {
                answer = std::move(answers.front());
                answers.pop_front();
            }
            if (!answer)
                return false;
            const std::wstring chosen = installer::platform::win32::Utf16(*answer);
            chosen.copy(dialog.lpstrFile, dialog.nMaxFile - 1);
            dialog.lpstrFile[std::min<std::size_t>(chosen.size(), dialog.nMaxFile - 1)] = L'\0';
            return true;
        }};

  protected:
    // After the answers, so that it goes before them.
    std::unique_ptr<TForm1> form;
    HWND field = nullptr;
};

} // namespace tamarvell::test
