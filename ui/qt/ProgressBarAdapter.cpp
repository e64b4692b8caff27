#include "ProgressBarAdapter.h"

#include <QProgressBar>

#include <thread>

namespace ui::qt {

void TProgressBarAdapter::SetPosition(int position) {
    if (position == bar_.value())
        return;
    if (full_) {
        std::this_thread::sleep_until(fullSince_ + ui::kFullBarHold);
        full_ = false;
    }
    bar_.setValue(position);
    bar_.repaint();
    if (position == bar_.maximum()) {
        full_ = true;
        fullSince_ = std::chrono::steady_clock::now();
    }
}

} // namespace ui::qt
