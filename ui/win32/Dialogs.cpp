#include "Dialogs.h"

#include "installer/IoError.h"

#include <vector>

namespace ui::win32 {

OpenDialogHook& OpenDialogSeam() {
    static OpenDialogHook hook;
    return hook;
}

ErrorBoxHook& ErrorBoxSeam() {
    static ErrorBoxHook hook;
    return hook;
}

std::optional<std::string> ShowOpenDialog(HWND owner, const OpenDialogRequest& request) {
    std::vector<char> fileName(4096, '\0');
    request.fileName.copy(fileName.data(), fileName.size() - 1);
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = request.filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = fileName.data();
    dialog.nMaxFile = static_cast<DWORD>(fileName.size());
    dialog.lpstrInitialDir = request.initialDir.empty() ? nullptr : request.initialDir.c_str();
    // The dialog may leave the current directory elsewhere: the home folder was read from it at
    // the activation reset, before any dialog, and Launch gives the game its own folder.
    dialog.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING;
    const OpenDialogHook& hook = OpenDialogSeam();
    if (hook ? hook(dialog) : ::GetOpenFileNameA(&dialog))
        return std::string(fileName.data());
    if (const DWORD error = hook ? 0 : ::CommDlgExtendedError())
        throw installer::InstallError("The open dialog failed (error " + std::to_string(error) +
                                      ")");
    return std::nullopt;
}

void ShowErrorBox(HWND owner, const ErrorBoxContent& content) {
    if (ErrorBoxSeam())
        return ErrorBoxSeam()(owner, content);
    ::MessageBoxA(owner, content.text.c_str(), content.caption.c_str(), content.type);
}

} // namespace ui::win32
