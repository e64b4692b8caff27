#pragma once

// The main window on plain Win32: one window procedure forwarding to one TForm1.

#include "Dialogs.h"
#include "ui/common/Layout.h"

#include <windows.h>

#include <array>
#include <string>
#include <vector>

class TForm1 {
  public:
    // Creates the window and its controls and runs FormCreate; the window stays hidden.
    TForm1();
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Shows the window; FormActivate has run once this returns.
    void Show();
    HWND Handle() const { return handle_; }

    // The event handlers, in the same order in both windows.
    void B1Click();
    void LClick();
    void Button1Click();
    void FormCreate();
    void FormActivate();
    void Button2Click();
    void C1KeyDown();
    void C1KeyPress();
    void C1KeyUp();

  private:
    // The drop-down's own behaviour around the handlers.
    void GuardC1();
    void DeselectC1();
    void AutoCompleteC1(wchar_t& key);

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self);
    static LRESULT CALLBACK MemoProc(HWND memo, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
    // The window's messages, each to its handler.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Runs one handler through ui::RunHandler: an error ends it and is shown in the error box.
    template <typename Handler> void Dispatch(Handler&& handler);
    void ShowError(const std::string& what);
    // Runs FormActivate at the window's first activation only; true when it ran now.
    bool ActivateOnce();

    // The window's making, in the order WM_CREATE runs it (and ApplyDpi, Layout again on a DPI
    // change).
    bool CreateControls();
    void ApplyDpi(UINT dpi);
    void Layout();
    void CentreOnDesktop();
    // Every control with its place in the layout, in the layout's order.
    std::array<ui::Placed<HWND>, 9> Controls() const;
    int Scaled(int pixels) const;
    // A control's text, and as UTF-8.
    std::wstring WideTextOf(HWND window) const;
    std::string TextOf(HWND window) const;

    HWND handle_ = nullptr;
    HWND B1 = nullptr;
    HWND new_ = nullptr; // the path box "new"
    HWND Button1 = nullptr;
    HWND L = nullptr;
    HWND C1 = nullptr;
    HWND C1Field = nullptr; // the edit field inside C1
    HWND C1List = nullptr;  // and its list
    HWND Button2 = nullptr;
    HWND PB = nullptr;
    HWND PB1 = nullptr;
    HWND I = nullptr;

    HFONT font_ = nullptr;
    HFONT launchFont_ = nullptr;
    HBITMAP banner_ = nullptr;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    int textHeight_ = 13; // the design's, until the font is measured

    // C1's entries as read, byte for byte, in list order, and as shown (UTF-8).
    std::vector<std::string> entries_;
    std::vector<std::string> shown_;
    ui::win32::OpenDialogRequest D1;
    // The chosen file's path, and as the path box shows it: ui::LaunchPath tells them apart.
    std::string chosen_;
    std::string chosenShown_;
    bool activated_ = false;
    HWND lastFocus_ = nullptr;
};
