#include "PathBox.h"

#include <QPalette>
#include <QTextDocument>

#include <algorithm>

namespace ui::qt {

void TOneLineBox::ShowOneLine() {
    // A text line is as high as the font; the document's margin lies above the first.
    const int line = fontMetrics().height() + static_cast<int>(document()->documentMargin());
    const int spare = std::max(0, contentsRect().height() - line);
    setViewportMargins(0, spare / 2, 0, spare - spare / 2);
    // The margins are the box's own area: paint them as the text's background.
    QPalette colours = palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        colours.setColor(group, QPalette::Window, colours.color(group, QPalette::Base));
    setPalette(colours);
    setAutoFillBackground(true);
}

} // namespace ui::qt
