#pragma once

#include "installer/ProgressBar.h"
#include "ui/common/FullBarHold.h"
#include "ui/common/Seam.h"

#include <windows.h>

#include <functional>

namespace ui::win32 {

// While answered, called each time Make's or Restore's bar has been put on the screen at a new
// position, before anything else happens: a test's pause point. The program never answers it.
using BarShownHook = std::function<void(HWND bar)>;
ui::TSeam<BarShownHook>& BarShownSeam();

// Drives a common-controls progress bar for Make and Restore: one position message per update.
// The installer reaches no event loop until it ends, and the window is painted only from there,
// so each new position is drawn and put on the screen at once, and a full bar is held
// (ui::TFullBarHold, on PreciseHoldClock) before it drops back. No input is handled meanwhile.
class TProgressBarAdapter final : public installer::ProgressBar {
  public:
    explicit TProgressBarAdapter(HWND bar);
    void SetPosition(int position) override;

  private:
    void ShowNow();

    HWND bar_;
    int shown_;
    ui::TFullBarHold hold_;
};

} // namespace ui::win32
