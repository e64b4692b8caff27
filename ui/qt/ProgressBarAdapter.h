#pragma once

#include "installer/ProgressBar.h"
#include "ui/common/FullBarHold.h"

class QProgressBar;

namespace ui::qt {

// Drives a Qt progress bar for Make and Restore. Qt draws only from its event loop and skips
// unchanged values, and the installer yields to no event loop, so each new value is painted at
// once, and a full bar is held (ui::TFullBarHold) before it goes back; nothing else is processed.
class TProgressBarAdapter final : public installer::ProgressBar {
  public:
    explicit TProgressBarAdapter(QProgressBar& bar) : bar_(bar), hold_(ui::SteadyHoldClock()) {}
    void SetPosition(int position) override;

  private:
    QProgressBar& bar_;
    ui::TFullBarHold hold_;
};

} // namespace ui::qt
