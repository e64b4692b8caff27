#include "Unit1.h"

#include "Dpi.h"
#include "ProgressBarAdapter.h"
#include "WindowClass.h"
#include "installer/IoError.h"
#include "installer/Launch.h"
#include "installer/MapList.h"
#include "installer/MissionInstall.h"
#include "installer/State.h"
#include "installer/finding/Finders.h"
#include "installer/platform/Paths.h"
#include "installer/platform/ShownText.h"
#include "installer/platform/WideText.h"
#include "resource.h"
#include "ui/common/Layout.h"
#include "ui/common/WindowRules.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>

using installer::platform::win32::Utf16;
using installer::platform::win32::Utf8Shown;
using ui::win32::kExStyle;
using ui::win32::kStyle;
using ui::win32::kWindowClass;

TForm1::TForm1() {
    // Description and pattern, each ended by a NUL; c_str() adds the list's closing one.
    D1.filter = std::string(ui::kFilterDescription) + '\0' + ui::kFilterPattern + '\0';
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    ui::win32::RegisterWindowClass(instance, &TForm1::WindowProc);
    ::CreateWindowExW(kExStyle, kWindowClass, Utf16(ui::kWindowCaption).c_str(), kStyle,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                      instance, this);
    if (!handle_)
        throw std::runtime_error("Tamarvell could not create its window");
}

TForm1::~TForm1() {
    if (handle_)
        ::DestroyWindow(handle_);
    if (font_)
        ::DeleteObject(font_);
    if (launchFont_)
        ::DeleteObject(launchFont_);
    if (banner_)
        ::DeleteObject(banner_);
}

void TForm1::Show() {
    ::ShowWindow(handle_, SW_SHOW);
    ::UpdateWindow(handle_);
    // Where showing did not activate the window, the first activation is this one.
    if (ActivateOnce())
        ::SetFocus(new_);
}

// Event handlers

void TForm1::B1Click() {
    const auto selected = static_cast<int>(::SendMessageA(C1, CB_GETCURSEL, 0, 0));
    ui::win32::TProgressBarAdapter bar(PB);
    installer::Make(ui::SelectedEntry(entries_, selected), bar);
}

void TForm1::LClick() {
    installer::Launch(ui::LaunchPath(TextOf(new_), chosenShown_, chosen_), handle_);
}

void TForm1::Button1Click() {
    ui::win32::OpenDialogRequest request = D1;
    // Found afresh at each Browse (a game may have been installed meanwhile), and only until a
    // file is chosen: afterwards the dialog starts with that one.
    if (!installer::State().GameChosen) {
        if (const auto start =
                ui::FoundCopyStart(installer::FindCopiesWithin(ui::kCopySearchLimit), false)) {
            request.initialDir = start->folder;
            request.fileName = start->fileName;
        }
    }
    const std::optional<std::string> chosen = ui::win32::ShowOpenDialog(handle_, request);
    if (!chosen)
        return;
    // The installer takes the path first: if it refuses it, the window stays as it was.
    installer::ChooseGame(*chosen);
    D1.fileName = *chosen;
    ::SetWindowTextW(new_, Utf16(*chosen).c_str());
    chosen_ = *chosen;
    chosenShown_ = TextOf(new_);
    ::SendMessageA(C1, CB_SETCURSEL, static_cast<WPARAM>(ui::FirstEntry(entries_.size())), 0);
    for (const std::string_view name : ui::kEnabledByBrowse)
        ::EnableWindow(ui::ControlNamed(Controls(), name), TRUE);
}

void TForm1::FormCreate() {
    installer::LoadMapList([this](const std::string& entry) {
        // Shown as the system's code page reads it; Make takes the entry's own bytes.
        std::string shown = installer::platform::ShownText(entry);
        const LRESULT added =
            ::SendMessageW(C1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf16(shown).c_str()));
        if (added == CB_ERR || added == CB_ERRSPACE)
            throw installer::InstallError("The map list is too long to show");
        entries_.push_back(entry);
        shown_.push_back(std::move(shown));
    });
}

void TForm1::FormActivate() {
    // The prompt first: where the reset fails, the window still asks for the game.
    ::SetWindowTextW(new_, Utf16(ui::kPathPrompt).c_str());
    installer::ActivationReset();
    D1.initialDir = installer::State().HomeDir;
}

void TForm1::Button2Click() {
    ui::win32::TProgressBarAdapter bar(PB1);
    installer::Restore(bar);
}

void TForm1::C1KeyDown() {
    GuardC1();
}

void TForm1::C1KeyPress() {
    GuardC1();
}

void TForm1::C1KeyUp() {
    GuardC1();
}

// The drop-down's guard: an entry is selected when there is one, and the field shows it.
void TForm1::GuardC1() {
    const auto selected = static_cast<int>(::SendMessageA(C1, CB_GETCURSEL, 0, 0));
    const ui::GuardOutcome outcome = ui::GuardDropDown(shown_, selected, TextOf(C1Field));
    if (!outcome.replaceField) {
        if (outcome.select != selected) {
            // The field shows the entry already: its caret and highlight stay.
            DWORD start = 0, end = 0;
            ::SendMessageA(C1Field, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                           reinterpret_cast<LPARAM>(&end));
            ::SendMessageA(C1, CB_SETCURSEL, static_cast<WPARAM>(outcome.select), 0);
            ::SendMessageA(C1Field, EM_SETSEL, start, static_cast<LPARAM>(end));
        }
        return;
    }
    // Selecting shows the entry's text; an edit of the field would drop the selection again.
    ::SendMessageA(C1, CB_SETCURSEL, static_cast<WPARAM>(outcome.select), 0);
    if (TextOf(C1Field) != *outcome.replaceField) {
        ::SetWindowTextW(C1Field, Utf16(*outcome.replaceField).c_str());
        ::SendMessageA(C1, CB_SETCURSEL, static_cast<WPARAM>(outcome.select), 0);
    }
}

// After an edit of the field no entry is selected, and the field keeps its text and caret. The
// combo box tracks edits itself, but not reliably (after an arrow key it keeps the entry), so
// this is said to its list directly, which leaves the field alone.
void TForm1::DeselectC1() {
    ::SendMessageA(C1List, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// The drop-down's auto-complete: a typed character that begins some entry selects the first
// such entry, highlights its rest and is consumed. The rules count the shown text's UTF-8
// bytes; the field counts UTF-16 units.
void TForm1::AutoCompleteC1(wchar_t& key) {
    // Half of a surrogate pair begins no entry: the code page's characters all have one unit.
    if (!ui::Completes(key))
        return;
    DWORD start = 0, end = 0;
    ::SendMessageW(C1Field, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    const std::wstring field = WideTextOf(C1Field);
    start = std::min<DWORD>(start, static_cast<DWORD>(field.size()));
    end = std::max(start, std::min<DWORD>(end, static_cast<DWORD>(field.size())));
    const std::optional<ui::Completion> completion = ui::AutoComplete(
        shown_, Utf8Shown(field), Utf8Shown(field.substr(0, start)).size(),
        Utf8Shown(field.substr(start, end - start)).size(), Utf8Shown(std::wstring_view(&key, 1)));
    if (!completion)
        return;
    const std::string& entry = shown_[static_cast<std::size_t>(completion->select)];
    const std::size_t typedUpTo = Utf16(entry.substr(0, completion->typedUpTo)).size();
    ::SendMessageW(C1, CB_SETCURSEL, static_cast<WPARAM>(completion->select), 0);
    ::SendMessageW(C1Field, EM_SETSEL, typedUpTo, -1);
    key = 0;
}

// The window

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TForm1* self = nullptr;
    if (message == WM_NCCREATE) {
        self = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->handle_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    if (!self)
        return ::DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->handle_ = nullptr;
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        if (!CreateControls())
            return -1;
        ApplyDpi(ui::win32::DpiOf(handle_));
        Layout();
        CentreOnDesktop();
        Dispatch([this] { FormCreate(); });
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case IDC_B1:
                Dispatch([this] { B1Click(); });
                return 0;
            case IDC_L:
                Dispatch([this] { LClick(); });
                return 0;
            case IDC_BUTTON1:
                Dispatch([this] { Button1Click(); });
                return 0;
            case IDC_BUTTON2:
                Dispatch([this] { Button2Click(); });
                return 0;
            }
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = ::GetFocus();
            if (focus && ::IsChild(handle_, focus))
                lastFocus_ = focus;
            return 0;
        }
        ActivateOnce();
        ::SetFocus(lastFocus_ && ::IsWindow(lastFocus_) ? lastFocus_ : new_);
        return 0;
    case WM_CTLCOLORSTATIC:
        // The read-only path box keeps the white of a text box.
        if (reinterpret_cast<HWND>(lParam) == new_) {
            const HDC dc = reinterpret_cast<HDC>(wParam);
            ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
            ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
        }
        break;
    case WM_DPICHANGED: {
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        ApplyDpi(HIWORD(wParam));
        ::SetWindowPos(handle_, nullptr, suggested->left, suggested->top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Layout();
        return 0;
    }
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(handle_, message, wParam, lParam);
}

LRESULT CALLBACK TForm1::FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR self) {
    TForm1& form = *reinterpret_cast<TForm1*>(self);
    switch (message) {
    case WM_KEYDOWN: {
        form.Dispatch([&] { form.C1KeyDown(); });
        // Delete, and Shift with Delete or Insert (cut, paste), edit the field on key down.
        if (wParam != VK_DELETE && wParam != VK_INSERT)
            break;
        const std::string before = form.TextOf(field);
        const LRESULT result = ::DefSubclassProc(field, message, wParam, lParam);
        if (ui::EditDeselects(before, form.TextOf(field), false))
            form.DeselectC1();
        return result;
    }
    case WM_CHAR: {
        auto key = static_cast<wchar_t>(wParam);
        form.Dispatch([&] {
            form.C1KeyPress();
            form.AutoCompleteC1(key);
        });
        if (key == 0)
            return 0;
        const std::string before = form.TextOf(field);
        const LRESULT result = ::DefSubclassProc(field, message, key, lParam);
        // A letter that begins no entry, Backspace, Ctrl+X, Ctrl+V.
        if (ui::EditDeselects(before, form.TextOf(field), key == L'\b'))
            form.DeselectC1();
        return result;
    }
    case WM_KEYUP:
        form.Dispatch([&] { form.C1KeyUp(); });
        break;
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(field, &TForm1::FieldProc, id);
        break;
    }
    return ::DefSubclassProc(field, message, wParam, lParam);
}

LRESULT CALLBACK TForm1::MemoProc(HWND memo, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR id, DWORD_PTR) {
    if (message == WM_GETDLGCODE) {
        // A multi-line box wants every key, Tab included; this one is read-only, so Tab
        // moves on as in the rest of the window.
        return ::DefSubclassProc(memo, message, wParam, lParam) &
               ~(DLGC_WANTALLKEYS | DLGC_WANTTAB);
    }
    if (message == WM_NCDESTROY)
        ::RemoveWindowSubclass(memo, &TForm1::MemoProc, id);
    return ::DefSubclassProc(memo, message, wParam, lParam);
}

bool TForm1::ActivateOnce() {
    // Returning from a dialog or another program activates the window again; the reset is
    // for the start only.
    if (activated_)
        return false;
    activated_ = true;
    Dispatch([this] { FormActivate(); });
    return true;
}

template <typename Handler> void TForm1::Dispatch(Handler&& handler) {
    ui::RunHandler(handler, [this](const std::string& what) { ShowError(what); });
}

void TForm1::ShowError(const std::string& what) {
    std::wstring module(32768, L'\0');
    module.resize(::GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size())));
    ui::win32::ShowErrorBox(handle_,
                            {ui::ApplicationTitle(Utf8Shown(module)), what, MB_ICONERROR | MB_OK});
}

// Making the window

bool TForm1::CreateControls() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    const auto make = [&](DWORD exStyle, const wchar_t* windowClass, const char* text, DWORD style,
                          int id) {
        return ::CreateWindowExW(
            exStyle, windowClass, Utf16(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
            handle_, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), instance, nullptr);
    };
    // Created in tab order, which is the order the keyboard moves through them.
    B1 = make(0, L"BUTTON", ui::kMakeCaption, WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, IDC_B1);
    new_ = make(WS_EX_CLIENTEDGE, L"EDIT", "", WS_TABSTOP | ES_MULTILINE | ES_READONLY, IDC_NEW);
    Button1 = make(0, L"BUTTON", ui::kBrowseCaption, WS_TABSTOP | BS_PUSHBUTTON, IDC_BUTTON1);
    L = make(0, L"BUTTON", ui::kLaunchCaption, WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, IDC_L);
    C1 = make(0, L"COMBOBOX", "",
              WS_TABSTOP | WS_DISABLED | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, IDC_C1);
    Button2 = make(0, L"BUTTON", ui::kRestoreCaption, WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON,
                   IDC_BUTTON2);
    PB = make(0, PROGRESS_CLASSW, "", 0, IDC_PB);
    PB1 = make(0, PROGRESS_CLASSW, "", 0, IDC_PB1);
    I = make(0, L"STATIC", "", SS_BITMAP, IDC_I);
    for (HWND control : {B1, new_, Button1, L, C1, Button2, PB, PB1, I}) {
        if (!control)
            return false;
    }
    for (HWND bar : {PB, PB1}) {
        ::SendMessageA(bar, PBM_SETRANGE32, 0, 100);
        ::SendMessageA(bar, PBM_SETPOS, 0, 0);
    }
    ::SendMessageA(C1, CB_SETMINVISIBLE, ui::kDropDownRows, 0);
    COMBOBOXINFO combo{};
    combo.cbSize = sizeof combo;
    if (!::GetComboBoxInfo(C1, &combo) || !combo.hwndItem || !combo.hwndList)
        return false;
    C1Field = combo.hwndItem;
    C1List = combo.hwndList;
    if (!::SetWindowSubclass(C1Field, &TForm1::FieldProc, 1, reinterpret_cast<DWORD_PTR>(this)) ||
        !::SetWindowSubclass(new_, &TForm1::MemoProc, 1, reinterpret_cast<DWORD_PTR>(this)))
        return false;
    banner_ = static_cast<HBITMAP>(
        ::LoadImageW(instance, MAKEINTRESOURCEW(IDB_BANNER), IMAGE_BITMAP, 0, 0, 0));
    if (banner_)
        ::SendMessageA(I, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(banner_));
    return true;
}

// The fonts for the window's DPI; the layout follows their text height.
void TForm1::ApplyDpi(UINT dpi) {
    dpi_ = dpi;
    const HFONT font = ::CreateFontW(-::MulDiv(11, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI),
                                     0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                     DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
    if (!font)
        return;
    const HDC dc = ::GetDC(handle_);
    const HGDIOBJ previous = ::SelectObject(dc, font);
    // A smaller stand-in font (Wine measures 12) must not shrink the layout below the
    // unscaled banner.
    textHeight_ = ::MulDiv(ui::kDesignTextHeight, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
    SIZE extent{};
    if (::GetTextExtentPoint32W(dc, L"0", 1, &extent) && extent.cy > textHeight_)
        textHeight_ = extent.cy;
    ::SelectObject(dc, previous);
    ::ReleaseDC(handle_, dc);
    const HFONT launchFont =
        ::CreateFontW(-Scaled(ui::kLaunchFontHeight), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                      RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH | FF_DONTCARE, L"Arial");
    for (HWND control : {B1, new_, Button1, C1, Button2, PB, PB1, I})
        ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::SendMessageA(L, WM_SETFONT, reinterpret_cast<WPARAM>(launchFont ? launchFont : font), FALSE);
    if (font_)
        ::DeleteObject(font_);
    if (launchFont_)
        ::DeleteObject(launchFont_);
    font_ = font;
    launchFont_ = launchFont;
}

int TForm1::Scaled(int pixels) const {
    return ui::Scaled(pixels, textHeight_);
}

void TForm1::Layout() {
    for (const auto& [control, place] : Controls()) {
        int left = Scaled(place.left);
        int top = Scaled(place.top);
        int height = Scaled(place.height);
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
        if (control == I) {
            // The banner keeps its own pixels and sits in the middle of its grown slot.
            flags |= SWP_NOSIZE;
            RECT banner;
            ::GetWindowRect(I, &banner);
            left += (Scaled(place.width) - (banner.right - banner.left)) / 2;
            top += (height - (banner.bottom - banner.top)) / 2;
        }
        if (control == C1)
            height += ui::kDropDownRows * Scaled(ui::kItemHeight) + 2; // with its opened list
        ::SetWindowPos(control, nullptr, left, top, Scaled(place.width), height, flags);
    }
    ::SendMessageA(C1, CB_SETITEMHEIGHT, 0, Scaled(ui::kItemHeight));
    const SIZE size = ui::win32::WindowSizeFor(Scaled(ui::kClientWidth), Scaled(ui::kClientHeight),
                                               kStyle, kExStyle, dpi_);
    ::SetWindowPos(handle_, nullptr, 0, 0, size.cx, size.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(handle_, nullptr, TRUE);
}

void TForm1::CentreOnDesktop() {
    RECT frame;
    ::GetWindowRect(handle_, &frame);
    const ui::ScreenPoint at = ui::CentredOnDesktop(
        {::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN),
         ::GetSystemMetrics(SM_CXVIRTUALSCREEN), ::GetSystemMetrics(SM_CYVIRTUALSCREEN)},
        frame.right - frame.left, frame.bottom - frame.top);
    ::SetWindowPos(handle_, nullptr, at.left, at.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::array<ui::Placed<HWND>, 9> TForm1::Controls() const {
    // In the layout's order: I, B1, new, Button1, L, C1, Button2, PB, PB1.
    return ui::PlacedControls<HWND>({I, B1, new_, Button1, L, C1, Button2, PB, PB1});
}

std::wstring TForm1::WideTextOf(HWND window) const {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string TForm1::TextOf(HWND window) const {
    return Utf8Shown(WideTextOf(window));
}
