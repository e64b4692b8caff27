// Tamarvell's start-up: the common controls, the main window, its message loop.

#include "Unit1.h"
#include "installer/platform/WideText.h"

#include <commctrl.h>

#include <exception>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    try {
        TForm1 form;
        form.Show();
        MSG message;
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            // Tab, Shift+Tab and the arrow keys move between the controls.
            if (form.Handle() && ::IsDialogMessageW(form.Handle(), &message))
                continue;
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        return static_cast<int>(message.wParam);
    } catch (const std::exception& error) {
        // The handlers catch their own (Dispatch); what ends here is a window that could not
        // be made, or the loop itself failing.
        ::MessageBoxW(nullptr, installer::platform::win32::Utf16(error.what()).c_str(),
                      L"Tamarvell", MB_ICONERROR | MB_OK);
        return 1;
    }
}
