/*
 * Passes each changed position through the hold, the bar and an immediate repaint, in that order.
 */
#include "ProgressBarAdapter.h"

#include <QProgressBar>

namespace ui::qt {

void TProgressBarAdapter::SetPosition(int position) {
    if (position == bar_.value())
        return;
    hold_.BeforeChange();
    bar_.setValue(position);
    bar_.repaint();
    hold_.Shown(position, bar_.maximum());
}

} // namespace ui::qt
