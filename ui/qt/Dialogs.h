#pragma once

// The window's two modal dialogs, each behind a seam: a test answers the dialog itself while
// its answer lives, so no modal loop runs; the program never answers them.

#include "installer/finding/FoundCopy.h"
#include "ui/common/Seam.h"

#include <QFileDialog>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace ui::qt {

// What the open dialog is asked to show.
struct OpenDialogRequest {
    QString filter;     // Qt's form: "Description (pattern)"
    QString initialDir; // the folder it starts in
    QString fileName;   // the previously chosen path, or empty
    QList<QUrl> places; // folders added to the side bar's places, or none
};

struct ErrorBoxContent {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
};

using OpenDialogHook = std::function<std::optional<QString>(QWidget*, const OpenDialogRequest&)>;
using ErrorBoxHook = std::function<void(QWidget*, const ErrorBoxContent&)>;

// Unanswered in the program: the real dialogs are shown.
ui::TSeam<OpenDialogHook>& OpenDialogSeam();
ui::TSeam<ErrorBoxHook>& ErrorBoxSeam();

// The open dialog as request asks for it. With places it is Qt's own dialog, whose side bar
// shows them after its usual places; without, the desktop's own dialog where there is one.
class TOpenDialog final : public QFileDialog {
  public:
    TOpenDialog(QWidget* owner, const OpenDialogRequest& request);
    // Qt's own dialog keeps its side bar in the user's Qt settings as it goes: the places it
    // was given go first, so that nothing of Tamarvell's stays behind.
    ~TOpenDialog() override;

    // Closes the dialog with nothing of it left on screen.
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QList<QUrl> added_;
    // The side bar's and the folder view's widths before the side bar was widened, or none.
    QList<int> usualWidths_;
};

// The folders of the copies found, in their order, as the side bar's places take them; a folder
// whose name Qt cannot hold is left out, since it would lead elsewhere.
QList<QUrl> PlacesOf(const std::vector<installer::TFoundCopy>& copies);

// The chosen file's full path, or none when the user cancelled.
std::optional<QString> ShowOpenDialog(QWidget* owner, const OpenDialogRequest& request);
// A modal box with an OK button.
void ShowErrorBox(QWidget* owner, const ErrorBoxContent& content);

} // namespace ui::qt
