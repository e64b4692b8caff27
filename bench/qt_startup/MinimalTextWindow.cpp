// The floor for Tamarvell's start-up: a window of Tamarvell's size, kind and placement with one
// text button. With its size set, nothing measures text before the window is shown, as in
// Tamarvell; the button's caption needs the system's fonts for the first drawing.

#include <QApplication>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowCloseButtonHint);
    window.setWindowTitle("Minimal with text");
    window.setFixedSize(501, 213);
    QPushButton button("Make", &window);
    button.setGeometry(200, 104, 193, 25);
    window.move(389, 405);
    window.show();
    return application.exec();
}
