#include "Unit1.h"

#include <QApplication>

int main(int, char** argv) {
    // Tamarvell takes no command-line arguments, not even Qt's own.
    int argc = 1;
    QApplication application(argc, argv);
    TForm1 Form1;
    Form1.show();
    return application.exec();
}
