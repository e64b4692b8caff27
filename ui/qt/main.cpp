#include "Unit1.h"
#include "installer/platform/Files.h"

#include <QApplication>

int main(int, char** argv) {
    // Tamarvell takes no command-line arguments, not even Qt's own.
    int argc = 1;
#ifdef TAMARVELL_PREFER_X11
    // The portable folder's Qt tries X11 first, where the window can place itself, then
    // Wayland; a player's QT_QPA_PLATFORM wins. Handed to Qt as an argument, not through the
    // environment, so the games Launch starts never inherit it.
    char platformOption[] = "-platform";
    char platforms[] = "xcb;wayland";
    char* arguments[] = {argv[0], platformOption, platforms, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        argc = 3;
        argv = arguments;
    }
#endif
    // A file size limit then fails the write ("Disk full") instead of killing Tamarvell.
    installer::platform::IgnoreFileSizeSignal();
    QApplication application(argc, argv);
    TForm1 Form1;
    Form1.show();
    return application.exec();
}
