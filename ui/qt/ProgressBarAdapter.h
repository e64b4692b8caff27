#pragma once

#include "installer/ProgressBar.h"
#include "ui/common/WindowRules.h"

#include <chrono>

class QProgressBar;

namespace ui::qt {

// Drives a Qt progress bar for Make and Restore. Qt draws only from its event loop and skips
// unchanged values, and the installer yields to no event loop, so each new value is painted at
// once and a full bar is held for ui::kFullBarHold before it goes back; nothing else is processed.
class TProgressBarAdapter final : public installer::ProgressBar {
  public:
    explicit TProgressBarAdapter(QProgressBar& bar) : bar_(bar) {}
    void SetPosition(int position) override;

  private:
    QProgressBar& bar_;
    bool full_ = false;
    std::chrono::steady_clock::time_point fullSince_;
};

} // namespace ui::qt
