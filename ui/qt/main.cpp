#include "Unit1.h"
#include "installer/platform/Files.h"

#include <QApplication>

int main(int, char** argv) {
    // Tamarvell takes no command-line arguments, not even Qt's own.
    int argc = 1;
    // A file size limit then fails the write ("Disk full") instead of killing Tamarvell.
    installer::platform::IgnoreFileSizeSignal();
    QApplication application(argc, argv);
    TForm1 Form1;
    Form1.show();
    return application.exec();
}
