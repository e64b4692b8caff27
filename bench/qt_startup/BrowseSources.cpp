// Times a click on "Browse" to the open dialog, in the real window, with every place the game is
// found holding copies (Steam's three libraries and the Snap's and the older Flatpak root's,
// Heroic and its Flatpak with their default prefix, Lutris and its Flatpak, one database moved
// by lutris.conf, Bottles and its Flatpak with a bottle kept elsewhere and a bottle's program,
// $WINEPREFIX and ~/.wine), each beside other games, against a home with none of them (the
// floor, same run).
//
// usage: qt_browse_sources [CLICKS]   (offscreen unless QT_QPA_PLATFORM says otherwise)

#include "BrowseTiming.h"
#include "installer/finding/Finders.h"
#include "ui/qt/Unit1.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench::Median;
using bench::Report;
using bench::TimeBrowse;
using bench::Write;

// Two bytes are enough to stand for the program: the folder counts as a copy through the path
// GameData/BattlefrontII.exe below it.
void Game(const fs::path& folder) {
    Write(folder / "GameData/BattlefrontII.exe", "MZ");
}

// Lays out a Wine prefix with otherApps programs that are not the game, so a search has folders to
// pass over. A copy of the game, where wanted, is added by the caller afterwards with Game.
void Prefix(const fs::path& prefix, int otherApps) {
    Write(prefix / "system.reg", "WINE REGISTRY Version 2\n");
    for (int i = 0; i < otherApps; ++i)
        Write(prefix / "drive_c/Program Files" / ("App " + std::to_string(i)) / "bin/app.exe",
              "MZ");
    fs::create_directories(prefix / "drive_c/windows/system32");
}

// Puts the path between quotes without escaping it, so it must hold no quote or backslash; spaces,
// as in "By hand", are fine.
std::string Json(const fs::path& path) {
    std::string quoted = "\"";
    quoted += path.string();
    return quoted += '"';
}

// A failed statement ends the program before any timing starts, so no run is measured against half
// a database.
void Sql(sqlite3* db, const std::string& sql) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        std::exit(1);
}

void LutrisDatabase(const fs::path& path, const std::vector<std::string>& directories) {
    // SQLite creates the database file but not the folders above it.
    fs::create_directories(path.parent_path());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        std::exit(1);
    // BEGIN goes with the table's creation so that the inserts share one transaction, ended by
    // COMMIT below; otherwise each row would be a transaction with its own write to disk.
    Sql(db, "CREATE TABLE games (id INTEGER PRIMARY KEY, name TEXT, slug TEXT, runner TEXT, "
            "directory TEXT, installed INTEGER, configpath TEXT); BEGIN");
    for (std::size_t i = 0; i < directories.size(); ++i)
        Sql(db, "INSERT INTO games VALUES (" + std::to_string(i + 1) + ", 'g', 'g', 'wine', '" +
                    directories[i] + "', 1, 'game-" + std::to_string(i + 1) + "')");
    Sql(db, "COMMIT");
    sqlite3_close(db);
}

// Every source, each with copies of the game and other games beside them.
void MakeHome(const fs::path& home, const fs::path& disk) {
    const fs::path native = home / ".local/share/Steam";
    const fs::path flatpak = home / ".var/app/com.valvesoftware.Steam/.local/share/Steam";
    int copy = 0;
    for (const auto& [library, copies] : {std::pair{native, 4}, {disk, 3}, {flatpak, 3}}) {
        for (int i = 0; i < copies; ++i)
            Game(library / "steamapps/common" / ("Battlefront II " + std::to_string(++copy)));
        for (int i = 0; i < 20; ++i)
            Write(library / "steamapps/common" / ("Other Game " + std::to_string(i)) / "game.bin",
                  "");
    }
    // The Snap's Steam and the Flatpak's older root: a library each.
    for (const fs::path& library : {home / "snap/steam/common/.local/share/Steam",
                                    home / ".var/app/com.valvesoftware.Steam/data/Steam"}) {
        Game(library / "steamapps/common/Battlefront II");
        for (int i = 0; i < 20; ++i)
            Write(library / "steamapps/common" / ("Other Game " + std::to_string(i)) / "game.bin",
                  "");
    }
    Write(native / "config/libraryfolders.vdf",
          "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + disk.string() +
              "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + native.string() + "\"\n\t}\n}\n");

    // Heroic: a GOG copy among 30 games, one added by hand; each game with a prefix of its own.
    const fs::path games = home / "Games";
    for (const auto& [config, name] :
         {std::pair{home / ".config/heroic", std::string("Heroic")},
          {home / ".var/app/com.heroicgameslauncher.hgl/config/heroic", "Heroic Flatpak"}}) {
        std::string installed = "{\"installed\": [";
        for (int i = 0; i < 30; ++i) {
            const fs::path folder = games / name / ("Game " + std::to_string(i));
            if (i == 7)
                Game(folder);
            else
                Write(folder / "game.exe", "MZ");
            if (i > 0)
                installed += ",";
            installed += "{\"appName\": \"" + std::to_string(1000 + i) + "\", \"install_path\": ";
            installed += Json(folder) + ", \"platform\": \"windows\"}";
            const fs::path prefix = games / name / "Prefixes" / ("Game " + std::to_string(i));
            Prefix(prefix, 2);
            Write(config / "GamesConfig" / (std::to_string(1000 + i) + ".json"),
                  "{\"" + std::to_string(1000 + i) + "\": {\"winePrefix\": " + Json(prefix) + "}}");
        }
        // Ten more without settings of their own: they run in config.json's default prefix.
        for (int i = 30; i < 40; ++i) {
            installed += ",{\"appName\": \"" + std::to_string(1000 + i) + "\", \"install_path\": " +
                         Json(games / name / ("Game " + std::to_string(i))) + "}";
            Write(games / name / ("Game " + std::to_string(i)) / "game.exe", "MZ");
        }
        const fs::path shared = games / name / "Prefixes/default";
        Prefix(shared, 2);
        Game(shared / "drive_c/GOG Games/Star Wars Battlefront II");
        Write(config / "config.json",
              "{\"defaultSettings\": {\"winePrefix\": \"~/Games/" + name +
                  "/Prefixes/default\", \"wineVersion\": {\"bin\": \"/usr/bin/wine\"}}, "
                  "\"version\": \"v0\"}");
        Write(config / "gog_store/installed.json", installed + "]}");
        Game(games / name / "By hand");
        Write(config / "sideload_apps/library.json",
              "{\"games\": [{\"app_name\": \"abc\", \"install\": {\"executable\": " +
                  Json(games / name / "By hand/GameData/BattlefrontII.exe") + "}}]}");
    }

    // Lutris: 40 games in prefixes of their own, one of them the game.
    for (const auto& [data, name] :
         {std::pair{home / ".local/share/lutris", std::string("lutris")},
          {home / ".var/app/net.lutris.Lutris/data/lutris", "lutris-flatpak"}}) {
        std::vector<std::string> directories;
        for (int i = 0; i < 40; ++i) {
            const fs::path prefix = games / name / ("game-" + std::to_string(i));
            Prefix(prefix, 1);
            if (i == 12)
                Game(prefix / "drive_c/GOG Games/Star Wars Battlefront II");
            directories.push_back(prefix.string());
            Write(data / "games" / ("game-" + std::to_string(i + 1) + ".yml"),
                  i == 12 ? "game:\n  exe: drive_c/GOG Games/Star Wars Battlefront "
                            "II/GameData/BattlefrontII.exe\n  prefix: " +
                                prefix.string() + "\n"
                          : "game:\n  exe: drive_c/Program Files/App 0/bin/app.exe\n");
        }
        // The Flatpak's database moved where its lutris.conf says.
        const bool moved = name == "lutris-flatpak";
        const fs::path database = moved ? games / name / "moved/pga.db" : data / "pga.db";
        if (moved)
            Write(home / ".var/app/net.lutris.Lutris/config/lutris/lutris.conf",
                  "[lutris]\nwidth = 800\npga_path = " + database.string() +
                      "\nlibrary_ignores = \n\n[services]\nlutris = True\n");
        LutrisDatabase(database, directories);
    }

    // Bottles: five bottles each, one with the game.
    for (const fs::path& bottles :
         {home / ".local/share/bottles/bottles",
          home / ".var/app/com.usebottles.bottles/data/bottles/bottles"}) {
        for (int i = 0; i < 5; ++i) {
            const fs::path bottle = bottles / ("Bottle " + std::to_string(i));
            Prefix(bottle, 10);
            if (i == 3)
                Game(bottle / "drive_c/Program Files (x86)/LucasArts/Star Wars Battlefront II");
        }
    }
    // A bottle kept elsewhere, whose program is the game: Bottles' placeholder and bottle.yml.
    const fs::path elsewhere = home / "other disk/Bottles/Games";
    Prefix(elsewhere, 10);
    Game(elsewhere / "drive_c/Games/Battlefront II");
    Write(home / ".local/share/bottles/bottles/Games/placeholder.yml",
          "Path: " + elsewhere.string() + "\n");
    Write(elsewhere / "bottle.yml",
          "Arch: win64\nEnvironment: Gaming\nExternal_Programs:\n"
          "  0b5e7c0a-1f4e-4d7e-9e3a-3c1d2f5b6a7c:\n    executable: BattlefrontII.exe\n"
          "    folder: C:\\Games\\Battlefront II\\GameData\n"
          "    id: 0b5e7c0a-1f4e-4d7e-9e3a-3c1d2f5b6a7c\n    name: Battlefront II\n"
          "    path: C:\\Games\\Battlefront II\\GameData\\BattlefrontII.exe\n"
          "Name: Games\nPath: " +
              elsewhere.string() + "\nRunner: soda-7.0-9\nVersioning: false\n");
    // ~/.wine and $WINEPREFIX.
    Prefix(home / ".wine", 20);
    Game(home / ".wine/drive_c/Program Files/Star Wars Battlefront II");
    Prefix(home / "other-prefix", 20);
    Game(home / "other-prefix/drive_c/GOG Games/Star Wars Battlefront II");
}

// Times the search without the window. A count other than expected ends the program, so a search
// that misses copies or counts one twice cannot pass for a fast one.
std::vector<double> TimeFinding(int times, std::size_t expected) {
    std::vector<double> finding;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (installer::FindCopiesWithin(std::chrono::seconds(1)).size() != expected)
            std::exit(1);
        finding.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    return finding;
}

// Switches the process itself to another home. XDG_DATA_HOME is cleared so that data folders fall
// back to .local/share under HOME, and WINEPREFIX is cleared for the floor so that the caller's
// own prefix does not add copies.
void UseHome(const fs::path& home, bool sources) {
    qputenv("HOME", QFile::encodeName(QString::fromStdString(home.string())));
    qunsetenv("XDG_DATA_HOME");
    if (sources)
        qputenv("WINEPREFIX",
                QFile::encodeName(QString::fromStdString((home / "other-prefix").string())));
    else
        qunsetenv("WINEPREFIX");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int clicks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const fs::path root =
        fs::temp_directory_path() / ("tamarvell-browse-sources-" + std::to_string(::getpid()));
    MakeHome(root / "home", root / "other disk/SteamLibrary");
    fs::create_directories(root / "no sources");
    Write(root / "run/data/list.bft", "coruscant#kashyyyk#");
    fs::current_path(root / "run");
    // Qt's dialog keeps settings of its own, and Heroic's native files lie in ~/.config.
    qunsetenv("XDG_CONFIG_HOME");

    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    TForm1 form;
    form.show();
    QApplication::processEvents();

    // Each home once before it is timed: the first dialog loads Qt's plugins.
    UseHome(root / "no sources", false);
    TimeBrowse(form, 1);
    const std::vector<double> floor = TimeBrowse(form, clicks);
    const std::vector<double> floorFinding = TimeFinding(clicks, 0);
    UseHome(root / "home", true);
    // 12 in Steam, 2 + 2 in Heroic's, 1 + 1 in Lutris', 1 + 1 + 1 in Bottles', 1 + 1 in
    // prefixes, 1 + 1 in Heroic's default prefixes.
    constexpr std::size_t kCopies = 25;
    TimeBrowse(form, 1);
    const std::vector<double> found = TimeBrowse(form, clicks);
    const std::vector<double> finding = TimeFinding(clicks, kCopies);

    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
    std::printf("Browse to its dialog, %d clicks each:\n", clicks);
    Report("no source (floor)", floor);
    Report("every source, 25 copies", found);
    Report("finding alone, no source", floorFinding);
    Report("finding alone, every source", finding);
    std::printf("ratio every source / floor: %.2f\n", Median(found) / Median(floor));
    return 0;
}
