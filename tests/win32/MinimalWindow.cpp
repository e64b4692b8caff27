// The size that Tamarvell.exe is held against: a C++ window with the same resources, flags and
// static runtime, whose errors are exceptions shown in a message box as Tamarvell's main does.
// The win32 tests compare the two files (tests/win32/exe-size.cmake).

#include "resource.h"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    try {
        const std::wstring name = L"MinimalWindow";
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = instance;
        windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(IDI_TAMARVELL));
        windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
        windowClass.lpszClassName = name.c_str();
        if (!::RegisterClassW(&windowClass))
            throw std::runtime_error("The window class could not be registered");
        const HWND window =
            ::CreateWindowW(name.c_str(), L"Minimal window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                            CW_USEDEFAULT, 400, 300, nullptr, nullptr, instance, nullptr);
        if (!window)
            throw std::runtime_error("The window could not be made");
        ::ShowWindow(window, show);
        MSG message;
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        return static_cast<int>(message.wParam);
    } catch (const std::exception& error) {
        ::MessageBoxA(nullptr, error.what(), "Minimal window", MB_ICONERROR | MB_OK);
        return 1;
    }
}
