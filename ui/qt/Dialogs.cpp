#include "Dialogs.h"

#include <QStringList>

namespace ui::qt {

OpenDialogHook& OpenDialogSeam() {
    static OpenDialogHook hook;
    return hook;
}

ErrorBoxHook& ErrorBoxSeam() {
    static ErrorBoxHook hook;
    return hook;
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
    box.exec();
}

} // namespace ui::qt
