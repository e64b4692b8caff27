// Times a click on "Make" in the real window (offscreen) on demo-sized files: the whole click,
// and how long the full bar stays on screen before it drops back to 0.
//
// usage: qt_make_click [CLICKS]

#include "BenchAnswers.h"
#include "installer/MissionRecord.h"
#include "ui/qt/Dialogs.h"
#include "ui/qt/Unit1.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Makes the missing parent folders, then replaces the file with `size` bytes: `text` at the front,
// zero bytes after it. `size` must be at least the length of `text`, since the copy does not check
// it.
void Write(const fs::path& path, std::size_t size, const char* text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string bytes(size, '\0');
    std::copy(text, text + std::strlen(text), bytes.begin());
    out << bytes;
}

// Sorts its own copy, so the caller's order stays. An even count gives the upper of the two middle
// values: of 10 it takes index 5, the sixth smallest. The list must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before the QApplication, which picks its platform plugin as it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Text that is no number reads as 0 and is raised to 1, so at least one click is timed.
    const int clicks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // Qt is told of the program name alone, so CLICKS never reaches its own argument parsing.
    // QApplication keeps a reference to this count, so it must outlive the application.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);

    // The process id keeps runs at the same time out of each other's folders.
    const fs::path root =
        fs::temp_directory_path() /
        ("tamarvell-make-click-" + std::to_string(QCoreApplication::applicationPid()));
    // Long enough to hold a whole record at the patch offset, with 4096 bytes after it.
    const std::size_t size =
        installer::MissionPatchOffset + installer::TMissionRecord::kSize + 4096;
    // Makes the data folder, which the plain stream on the next line would not do.
    Write(root / "data" / "list.bft", 0, "");
    std::ofstream(root / "data" / "list.bft") << "coruscant#kashyyyk#";
    Write(root / "data" / "new" / "mission.lvl", size, "template");
    Write(root / "data" / "old" / "mission.lvl", size, "default");
    Write(root / "game" / "BattlefrontII.exe", 2, "MZ");
    fs::create_directories(root / "game" / "data" / "_lvl_pc");
    fs::current_path(root);

    const bench::TAnswers answers((root / "game" / "BattlefrontII.exe").string());
    TForm1 form;
    form.show();
    QApplication::processEvents(); // the activation the show queues
    QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    auto* bar = form.findChild<QProgressBar*>("PB");
    QElapsedTimer clock;
    qint64 fullAt = 0;
    std::vector<double> held;
    // Both stamps count from the click's start, so their difference is the hold: 100 at 5,000,000
    // ns and 0 at 45,000,000 ns record 40.0 ms.
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        if (value == 100)
            fullAt = clock.nsecsElapsed();
        else if (value == 0)
            held.push_back(static_cast<double>(clock.nsecsElapsed() - fullAt) / 1e6);
    });

    std::vector<double> whole;
    for (int i = 0; i < clicks; ++i) {
        clock.start();
        QTest::mouseClick(form.findChild<QPushButton*>("B1"), Qt::LeftButton);
        whole.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    // Steps out of the folder first, as some systems refuse to remove the current directory.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);

    std::printf("Make click, %d clicks: whole click median %.1f ms (min %.1f, max %.1f); "
                "full bar shown median %.1f ms (min %.1f, max %.1f)\n",
                clicks, Median(whole), *std::min_element(whole.begin(), whole.end()),
                *std::max_element(whole.begin(), whole.end()), Median(held),
                *std::min_element(held.begin(), held.end()),
                *std::max_element(held.begin(), held.end()));
    return 0;
}
