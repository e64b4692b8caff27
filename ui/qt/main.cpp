#include "Unit1.h"
#include "installer/platform/Files.h"

#include <QApplication>
#include <fontconfig/fontconfig.h>

#include <optional>
#include <system_error>
#include <thread>

int main(int, char** argv) {
    // Tamarvell takes no command-line arguments, not even Qt's own.
    int argc = 1;
#ifdef TAMARVELL_PREFER_X11
    // The portable folder's Qt tries X11 first, where the window can place itself, then
    // Wayland (first only where there is no X display); a player's QT_QPA_PLATFORM wins.
    // Handed to Qt as an argument, not through the environment, which the games that Launch
    // starts inherit.
    char platformOption[] = "-platform";
    char x11First[] = "xcb;wayland";
    char waylandFirst[] = "wayland;xcb";
    char* arguments[] = {argv[0], platformOption,
                         qEnvironmentVariableIsEmpty("DISPLAY") ? waylandFirst : x11First, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        argc = 3;
        argv = arguments;
    }
#endif
    // A file size limit then fails the write ("Disk full") instead of killing Tamarvell.
    installer::platform::IgnoreFileSizeSignal();
    // The window is sized by its text, and before it can measure any, fontconfig reads the
    // system's font settings, most of the start-up's own work: read meanwhile Qt connects to the
    // display. Qt's own call then finds them read. Without a thread Qt reads them itself.
    std::optional<std::thread> fonts;
    try {
        fonts.emplace([] { FcInit(); });
    } catch (const std::system_error&) {
    }
    QApplication application(argc, argv);
    if (fonts)
        fonts->join();
    TForm1 Form1;
    Form1.show();
    return application.exec();
}
