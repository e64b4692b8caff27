// A second reference: a minimal window that shows one line of text, so it loads the system's
// fonts before it is shown, as any window with captions must.

#include <QApplication>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("Minimal with text");
    QPushButton button("Make", &window);
    window.show();
    return application.exec();
}
