#pragma once

// The window's DPI where Windows knows one per window, else the screen's.

#include <windows.h>

namespace ui::win32 {

UINT DpiOf(HWND window);

// The outer size of a window with this client size, frame and DPI.
SIZE WindowSizeFor(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi);

} // namespace ui::win32
