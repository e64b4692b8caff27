#pragma once

// The main window's class and frame.

#include <windows.h>

namespace ui::win32 {

inline constexpr const wchar_t* kWindowClass = L"TForm1";
inline constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// A taskbar button despite the tool-window frame, so the window can always be found again.
inline constexpr DWORD kExStyle = WS_EX_TOOLWINDOW | WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

// Registers kWindowClass with the program's icon, once per process.
void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure);

} // namespace ui::win32
