#include "Dialogs.h"

#include <QFileDialog>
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

std::optional<QString> ShowOpenDialog(QWidget* owner, const OpenDialogRequest& request) {
    if (OpenDialogSeam())
        return OpenDialogSeam()(owner, request);
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The chosen file need not exist, and a typed name need not match the filter.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(request.filter);
    dialog.setDirectory(request.initialDir);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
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
