#include "ProgressBarAdapter.h"

#include "HoldClock.h"

#include <commctrl.h>

namespace ui::win32 {

ui::TSeam<BarShownHook>& BarShownSeam() {
    static ui::TSeam<BarShownHook> seam;
    return seam;
}

TProgressBarAdapter::TProgressBarAdapter(HWND bar)
    : bar_(bar), shown_(static_cast<int>(::SendMessageA(bar, PBM_GETPOS, 0, 0))),
      hold_(PreciseHoldClock()) {}

void TProgressBarAdapter::SetPosition(int position) {
    if (position == shown_) {
        ::SendMessageA(bar_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
        return;
    }
    hold_.BeforeChange();
    const auto top = static_cast<int>(::SendMessageA(bar_, PBM_GETRANGE, FALSE, 0));
    if (position > shown_) {
        // A themed bar glides forward through an animation that only the event loop runs, but
        // jumps back at once: step past the position (one above the top needs a wider range),
        // then back. PBM_DELTAPOS keeps the position messages to one per update.
        const bool atTop = position >= top;
        if (atTop)
            ::SendMessageA(bar_, PBM_SETRANGE32, 0, top + 1);
        ::SendMessageA(bar_, PBM_DELTAPOS, static_cast<WPARAM>(position + 1 - shown_), 0);
        if (atTop)
            ::SendMessageA(bar_, PBM_SETRANGE32, 0, top);
    }
    ::SendMessageA(bar_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    shown_ = position;
    ShowNow();
    hold_.Shown(position, top);
}

void TProgressBarAdapter::ShowNow() {
    ::RedrawWindow(bar_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ::GdiFlush();
    // Wine hands a window's drawing to the X server when its thread waits: a wait of no time
    // that wakes for no input does that, and handles nothing.
    ::MsgWaitForMultipleObjectsEx(0, nullptr, 0, 0, 0);
    if (BarShownSeam())
        BarShownSeam()(bar_);
}

} // namespace ui::win32
