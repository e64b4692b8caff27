#pragma once

#include <QPlainTextEdit>

namespace ui::qt {

// The path box shows whole lines only, one of them: the rest of a long path wraps onto lines
// below the visible one. The spare height is split above and below that line.
class TOneLineBox final : public QPlainTextEdit {
  public:
    using QPlainTextEdit::QPlainTextEdit;
    // Call once the box has its size and its document margin.
    void ShowOneLine();
};

} // namespace ui::qt
