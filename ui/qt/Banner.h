#pragma once

#include <QPixmap>

namespace ui::qt {

// The banner from the resources, or an empty picture when it cannot be read.
QPixmap Banner();

} // namespace ui::qt
