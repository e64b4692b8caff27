#include "Dialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QSplitter>
#include <QStringList>
#include <QStyle>

#include <algorithm>

namespace ui::qt {

ui::TSeam<OpenDialogHook>& OpenDialogSeam() {
    static ui::TSeam<OpenDialogHook> seam;
    return seam;
}

ui::TSeam<ErrorBoxHook>& ErrorBoxSeam() {
    static ui::TSeam<ErrorBoxHook> seam;
    return seam;
}

TOpenDialog::TOpenDialog(QWidget* owner, const OpenDialogRequest& request) : QFileDialog(owner) {
    // The desktops' dialogs (GTK, the portal) drop the side bar's places; Qt's own keeps them.
    if (!request.places.isEmpty())
        setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    // The chosen file need not exist, and a typed name need not match the filter.
    setFileMode(QFileDialog::AnyFile);
    setNameFilter(request.filter);
    setDirectory(request.initialDir);
    if (!request.fileName.isEmpty())
        selectFile(request.fileName);
    if (request.places.isEmpty())
        return;
    QList<QUrl> places = sidebarUrls();
    for (const QUrl& place : request.places) {
        if (!places.contains(place)) {
            places.push_back(place);
            added_.push_back(place);
        }
    }
    setSidebarUrls(places);
}

TOpenDialog::~TOpenDialog() {
    if (added_.isEmpty())
        return;
    // The user's own changes to the side bar stay.
    QList<QUrl> places = sidebarUrls();
    places.removeIf([this](const QUrl& place) { return added_.contains(place); });
    setSidebarUrls(places);
    if (auto* splitter = findChild<QSplitter*>("splitter"); splitter && !usualWidths_.isEmpty())
        splitter->setSizes(usualWidths_);
}

void TOpenDialog::done(int result) {
    // The file-name field's list of completions is a window of its own, and the field's
    // completer shows it again whenever the folder typed has been read: Return may come before
    // that, and the list would then open over the window after the dialog, taking its next
    // click. The field lets the completer go first, so nothing shows the list again.
    if (auto* name = findChild<QLineEdit*>("fileNameEdit")) {
        if (QCompleter* completer = name->completer()) {
            name->setCompleter(nullptr);
            if (completer->popup())
                completer->popup()->hide();
        }
    }
    QFileDialog::done(result);
}

void TOpenDialog::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    if (added_.isEmpty() || !usualWidths_.isEmpty())
        return;
    // The side bar shows a place by its folder's name, and the whole name tells the game's
    // copies apart: it gets the width of the longest, up to half the dialog's.
    auto* splitter = findChild<QSplitter*>("splitter");
    auto* sideBar = findChild<QListView*>("sidebar");
    if (!splitter || !sideBar || splitter->count() != 2)
        return;
    const QList<int> widths = splitter->sizes();
    const int total = widths.value(0) + widths.value(1);
    const int wanted = std::min(sideBar->sizeHintForColumn(0) + 2 * sideBar->frameWidth() +
                                    sideBar->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                                total / 2);
    if (wanted <= widths.value(0))
        return;
    usualWidths_ = widths;
    splitter->setSizes({wanted, total - wanted});
}

QList<QUrl> PlacesOf(const std::vector<installer::TFoundCopy>& copies) {
    QList<QUrl> places;
    for (const installer::TFoundCopy& copy : copies) {
        const QString folder = QFile::decodeName(QByteArray::fromStdString(copy.folder));
        if (!copy.folder.empty() && QFile::encodeName(folder).toStdString() == copy.folder)
            places.push_back(QUrl::fromLocalFile(folder));
    }
    return places;
}

std::optional<QString> ShowOpenDialog(QWidget* owner, const OpenDialogRequest& request) {
    if (OpenDialogSeam())
        return OpenDialogSeam()(owner, request);
    TOpenDialog dialog(owner, request);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.first();
}

void ShowErrorBox(QWidget* owner, const ErrorBoxContent& content) {
    if (ErrorBoxSeam())
        return ErrorBoxSeam()(owner, content);
    QMessageBox box(content.icon, content.caption, content.text, QMessageBox::Ok, owner);
    // The message names paths, which are not Qt's markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace ui::qt
