// Times a click on "Browse" to the open dialog, in the real window, with three Steam libraries
// holding ten copies of the game against a home without Steam (the floor, same run); and with
// the library on the other disk, the first one listed, not answering: that costs the search's
// deadline, and the copies in the other libraries are still offered.
//
// usage: qt_browse_click [CLICKS]            (offscreen unless QT_QPA_PLATFORM says otherwise)
//        qt_browse_click --make-home FOLDER   (only lays out the home, for the start-up harness)

#include "BrowseTiming.h"
#include "installer/finding/Finders.h"
#include "installer/platform/Faults.h"
#include "ui/qt/Unit1.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench::Median;
using bench::Report;
using bench::TimeBrowse;
using bench::Write;

// Libraries in ~/.local/share/Steam, on another disk (first in the native Steam's list), and in
// the Flatpak Steam; each with copies of the game and other games beside them.
void MakeHome(const fs::path& home, const fs::path& disk) {
    const fs::path native = home / ".local/share/Steam";
    const fs::path flatpak = home / ".var/app/com.valvesoftware.Steam/.local/share/Steam";
    int copy = 0;
    for (const auto& [library, copies] : {std::pair{native, 4}, {disk, 3}, {flatpak, 3}}) {
        for (int i = 0; i < copies; ++i)
            Write(library / "steamapps/common" / ("Battlefront II " + std::to_string(++copy)) /
                      "GameData/BattlefrontII.exe",
                  "MZ");
        for (int i = 0; i < 20; ++i)
            Write(library / "steamapps/common" / ("Other Game " + std::to_string(i)) / "game.bin",
                  "");
    }
    fs::create_directories(home / ".steam");
    fs::create_directory_symlink("../.local/share/Steam", home / ".steam/steam");
    Write(native / "config/libraryfolders.vdf",
          "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + disk.string() +
              "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + native.string() + "\"\n\t}\n}\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--make-home") == 0) {
        MakeHome(fs::path(argv[2]) / "home", fs::path(argv[2]) / "other disk/SteamLibrary");
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int clicks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const fs::path root =
        fs::temp_directory_path() / ("tamarvell-browse-" + std::to_string(::getpid()));
    const fs::path disk = root / "other disk/SteamLibrary";
    MakeHome(root / "home", disk);
    fs::create_directories(root / "no steam");
    Write(root / "run/data/list.bft", "coruscant#kashyyyk#");
    fs::current_path(root / "run");
    // Qt's dialog keeps settings of its own: not in the user's.
    qputenv("XDG_CONFIG_HOME",
            QFile::encodeName(QString::fromStdString((root / "config").string())));

    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    TForm1 form;
    form.show();
    QApplication::processEvents();

    qputenv("HOME", QFile::encodeName(QString::fromStdString((root / "no steam").string())));
    TimeBrowse(form, 1);
    const std::vector<double> floor = TimeBrowse(form, clicks);
    qputenv("HOME", QFile::encodeName(QString::fromStdString((root / "home").string())));
    const std::vector<double> found = TimeBrowse(form, clicks);
    std::vector<double> finding;
    for (int i = 0; i < clicks; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (installer::FindCopiesWithin(std::chrono::seconds(1)).size() != 10)
            return 1;
        finding.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    installer::platform::faults::Stall(disk.string());
    const std::vector<double> stalled = TimeBrowse(form, std::min(clicks, 3));
    const std::size_t offered = installer::FindCopiesWithin(std::chrono::seconds(1)).size();
    installer::platform::faults::Unstall();

    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
    std::printf("Browse to its dialog, %d clicks each:\n", clicks);
    Report("no Steam (floor)", floor);
    Report("3 libraries, 10 copies", found);
    Report("of which finding them, alone", finding);
    Report("the other disk not answering", stalled);
    std::printf("ratio 3 libraries / floor: %.2f\n", Median(found) / Median(floor));
    std::printf("copies offered beside the disk not answering: %zu of 7\n", offered);
    std::printf("ratio not answering / floor: %.2f\n", Median(stalled) / Median(floor));
    return 0;
}
