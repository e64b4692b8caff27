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
