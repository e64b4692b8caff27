/*
 * Registers the main window's class on first use, tying the caller's window procedure, icons and
 * background to the name used to create the window.
 */
#include "WindowClass.h"

#include "resource.h"

#include <stdexcept>

namespace ui::win32 {

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    // Registering the name twice would fail and throw below; an existing class keeps its first
    // procedure.
    if (::GetClassInfoExW(instance, kWindowClass, &windowClass))
        return;
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(IDI_TAMARVELL));
    windowClass.hIconSm = static_cast<HICON>(
        ::LoadImageW(instance, MAKEINTRESOURCEW(IDI_TAMARVELL), IMAGE_ICON,
                     ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    // A system colour stands in for a brush as its index plus one, here 15 + 1 = 16, keeping index
    // 0 distinct from null.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    if (!::RegisterClassExW(&windowClass))
        throw std::runtime_error("Tamarvell could not register its window class");
}

} // namespace ui::win32
