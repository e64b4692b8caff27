#include "Dialogs.h"

#include "installer/IoError.h"
#include "installer/platform/WideText.h"

#include <vector>

namespace ui::win32 {

ui::TSeam<OpenDialogHook>& OpenDialogSeam() {
    static ui::TSeam<OpenDialogHook> seam;
    return seam;
}

ui::TSeam<ErrorBoxHook>& ErrorBoxSeam() {
    static ui::TSeam<ErrorBoxHook> seam;
    return seam;
}

std::optional<std::string> ShowOpenDialog(HWND owner, const OpenDialogRequest& request) {
    using installer::platform::win32::Utf16;
    const std::wstring filter = Utf16(request.filter);
    const std::wstring initialDir = Utf16(request.initialDir);
    const std::wstring previous = Utf16(request.fileName);
    std::vector<wchar_t> fileName(4096, L'\0');
    previous.copy(fileName.data(), fileName.size() - 1);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = fileName.data();
    dialog.nMaxFile = static_cast<DWORD>(fileName.size());
    dialog.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
    // The dialog may leave the current directory elsewhere: the home folder was read from it at
    // the activation reset, before any dialog, and Launch gives the game its own folder.
    dialog.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING;
    const auto& hook = OpenDialogSeam();
    if (hook ? hook(dialog) : ::GetOpenFileNameW(&dialog))
        return installer::platform::win32::Utf8(fileName.data());
    if (const DWORD error = hook ? 0 : ::CommDlgExtendedError())
        throw installer::InstallError("The open dialog failed (error " + std::to_string(error) +
                                      ")");
    return std::nullopt;
}

void ShowErrorBox(HWND owner, const ErrorBoxContent& content) {
    if (ErrorBoxSeam())
        return ErrorBoxSeam()(owner, content);
    using installer::platform::win32::Utf16;
    ::MessageBoxW(owner, Utf16(content.text).c_str(), Utf16(content.caption).c_str(), content.type);
}

} // namespace ui::win32
