#pragma once

// The window's two modal dialogs, each behind a seam: a test answers the dialog itself while
// its answer lives, so no modal loop runs; the program never answers them.

#include "ui/common/Seam.h"

#include <windows.h>

#include <commdlg.h>

#include <functional>
#include <optional>
#include <string>

namespace ui::win32 {

// What the open dialog is asked to show, in UTF-8 like every text of the program; the dialogs
// hand the system UTF-16.
struct OpenDialogRequest {
    std::string filter;     // the system's form: description, NUL, pattern, NUL
    std::string initialDir; // the folder it starts in, or empty
    std::string fileName;   // the previously chosen path, or empty
};

struct ErrorBoxContent {
    std::string caption;
    std::string text;
    UINT type; // MessageBox's icon and buttons
};

// The open dialog's hook answers in place of the system's dialog: true when confirmed, with the
// file name in dialog.lpstrFile.
using OpenDialogHook = std::function<bool(OPENFILENAMEW& dialog)>;
using ErrorBoxHook = std::function<void(HWND owner, const ErrorBoxContent& content)>;

// Unanswered in the program: the real dialogs are shown.
ui::TSeam<OpenDialogHook>& OpenDialogSeam();
ui::TSeam<ErrorBoxHook>& ErrorBoxSeam();

// The chosen file's full path, or none when the user cancelled; a failing dialog is an error, and
// so is a name that UTF-8 cannot hold.
std::optional<std::string> ShowOpenDialog(HWND owner, const OpenDialogRequest& request);
// A modal box with an OK button.
void ShowErrorBox(HWND owner, const ErrorBoxContent& content);

} // namespace ui::win32
