#pragma once

#include "installer/ProgressBar.h"

#include <chrono>

class QProgressBar;

namespace ui::qt {

// How long a full bar stays on screen before it drops back, so that a person can see it.
inline constexpr std::chrono::milliseconds kFullBarHold{200};

// Drives a Qt progress bar for Make and Restore. Qt draws only from its event loop and skips
// unchanged values, and the installer yields to no event loop, so each new value is painted at
// once and a full bar is held for kFullBarHold before it goes back; nothing else is processed.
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
