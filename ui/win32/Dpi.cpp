/*
 * Finds a window's DPI and the outer size that gives a wanted client area, falling back to older
 * calls where user32.dll lacks the per-DPI functions.
 */
#include "Dpi.h"

namespace ui::win32 {
namespace {

// Functions that older Windows lack, looked up once.
template <typename Function> Function User32(const char* name) {
    const FARPROC proc = ::GetProcAddress(::GetModuleHandleA("user32.dll"), name);
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(proc));
}

} // namespace

UINT DpiOf(HWND window) {
    static const auto getDpiForWindow = User32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    if (getDpiForWindow) {
        if (const UINT dpi = getDpiForWindow(window))
            return dpi;
    }
    // Also reached when the window's own query returns 0, as for an invalid handle.
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

SIZE WindowSizeFor(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi) {
    static const auto adjustForDpi =
        User32<BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
    RECT frame{0, 0, clientWidth, clientHeight};
    if (!adjustForDpi || !adjustForDpi(&frame, style, FALSE, exStyle, dpi))
        ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    // The frame grows outwards from the origin, so left and top can be negative: -8 to 108 is 116
    // wide.
    return {frame.right - frame.left, frame.bottom - frame.top};
}

} // namespace ui::win32
