#pragma once

#include <QIcon>
#include <QPixmap>

namespace ui::qt {

// The banner from the resources, or an empty picture when it cannot be read.
QPixmap Banner();

// The window's icon from the resources, or none when it cannot be read.
QIcon WindowIcon();

} // namespace ui::qt
