/*
 * Builds on disk the home that the tests search, and the list of copies a search of it must give.
 * Two helpers lay down the smallest folders that count as a prefix or as the game, a third writes
 * a Lutris database through SQLite, and the constructor calls them while it writes the launchers'
 * JSON and YAML. Folders come first, because the launchers' files hold the real paths that AddGame
 * returns. The expected copies come last, from those same paths, so the files and the list cannot
 * disagree. Several entries are decoys or name a folder twice, and the list leaves these out.
 */
#include "WineHome.h"

#include "SteamHome.h"

#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace tamarvell::test {

using installer::CopySource;

// Adds to what is at prefix rather than replacing it, as create_directories accepts folders that
// exist. A game may be added below drive_c afterwards.
void MakeWinePrefix(const fs::path& prefix) {
    fs::create_directories(prefix / "drive_c" / "windows");
    WriteBytes(prefix / "system.reg", "WINE REGISTRY Version 2\n");
}

// The file is written before the path is resolved, because fs::canonical throws on a path that
// does not exist. Callers compare the result with what the finders report, so it must hold no
// links.
fs::path AddGame(const fs::path& folder) {
    WriteBytes(folder / "GameData" / "BattlefrontII.exe", "MZ stand-in");
    return fs::canonical(folder);
}

// Creates the table, inserts the rows in one transaction and runs afterwards once they are
// committed. Any SQLite error ends it with a runtime_error. The file must not hold a table games
// yet, or CREATE TABLE fails.
void WriteLutrisDatabase(const fs::path& path, const std::vector<LutrisRow>& rows,
                         const std::string& afterwards) {
    // SQLite creates the database file but not the folders above it.
    fs::create_directories(path.parent_path());
    sqlite3* opened = nullptr;
    // Even a failed sqlite3_open usually hands back a handle, which has to be closed before
    // throwing.
    if (sqlite3_open(path.c_str(), &opened) != SQLITE_OK) {
        sqlite3_close(opened);
        throw std::runtime_error("cannot write " + path.string());
    }
    // From here on the handle is closed on each way out, the throws below included.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(opened, sqlite3_close);
    auto run = [&](const std::string& sql) {
        if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db.get()));
    };
    // Lutris' own columns, in its order, the ones read among them.
    run("CREATE TABLE games (id INTEGER PRIMARY KEY, name TEXT, slug TEXT, installer_slug TEXT, "
        "parent_slug TEXT, platform TEXT, runner TEXT, executable TEXT, directory TEXT, "
        "updated DATETIME, lastplayed INTEGER, installed INTEGER, installed_at INTEGER, "
        "year INTEGER, configpath TEXT, has_custom_banner INTEGER, playtime REAL)");
    // One transaction for all the rows: without it each INSERT would commit, and sync to disk, by
    // itself, which is slow for the test that writes more rows than the reader's cap.
    run("BEGIN");
    for (const LutrisRow& row : rows) {
        sqlite3_stmt* statement = nullptr;
        // Columns not named here stay NULL. Only the question marks are numbered, from 1, so
        // directory is parameter 2 although it is the fifth column listed.
        if (sqlite3_prepare_v2(db.get(),
                               "INSERT INTO games (id, name, slug, runner, directory, installed, "
                               "configpath) VALUES (?, 'A game', 'a-game', 'wine', ?, ?, ?)",
                               -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db.get()));
        sqlite3_bind_int(statement, 1, row.id);
        // The length -1 makes SQLite read up to the terminating NUL, and SQLITE_TRANSIENT makes it
        // take its own copy.
        sqlite3_bind_text(statement, 2, row.directory.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 3, row.installed);
        sqlite3_bind_text(statement, 4, row.configPath.c_str(), -1, SQLITE_TRANSIENT);
        // The result is kept so that the statement is finalized before a throw: sqlite3_close
        // refuses to close a connection that still has statements.
        const int stepped = sqlite3_step(statement);
        sqlite3_finalize(statement);
        if (stepped != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db.get()));
    }
    run("COMMIT");
    // May hold several statements separated by semicolons, and may even drop the table just
    // filled.
    if (!afterwards.empty())
        run(afterwards);
}

namespace {

// A path as a JSON string: a"b becomes "a\"b". Control characters are not escaped, so the path
// must hold none.
std::string Quoted(const fs::path& path) {
    std::string quoted = "\"";
    for (char c : path.string()) {
        if (c == '\\' || c == '"')
            quoted.push_back('\\');
        quoted.push_back(c);
    }
    return quoted + "\"";
}

} // namespace

// Members are initialised in the order the header declares them, not in the order written here:
// home has to stay first, then configHome and dataHome, since the others are built from them.
// winePrefix is set in the body.
WineHome::WineHome(const fs::path& root)
    : home(root / "home"), configHome(home / "xdg-config"), dataHome(home / "xdg-data"),
      heroicConfig(configHome / "heroic"),
      flatpakHeroicConfig(home / ".var" / "app" / "com.heroicgameslauncher.hgl" / "config" /
                          "heroic"),
      lutrisData(dataHome / "lutris"),
      flatpakLutrisData(home / ".var" / "app" / "net.lutris.Lutris" / "data" / "lutris"),
      bottles(dataHome / "bottles" / "bottles"),
      flatpakBottles(home / ".var" / "app" / "com.usebottles.bottles" / "data" / "bottles" /
                     "bottles") {
    // Heroic installs GOG games outside any prefix, and keeps each game's prefix apart.
    const fs::path gog = AddGame(home / "Games" / "Heroic" / "Star Wars Battlefront II");
    // Holds no GameData/BattlefrontII.exe, so neither Heroic's entry nor Lutris' row 2 for this
    // folder may give a copy.
    WriteBytes(home / "Games" / "Heroic" / "Other Game" / "bin" / "other.exe", "MZ other");
    // Only the first of the four entries gives a copy. The last repeats its folder with a number
    // as appName, and the folder is still expected once, as 1421404701.
    WriteBytes(heroicConfig / "gog_store" / "installed.json",
               "{\"installed\": [{\"platform\": \"windows\", \"executable\": \"\", "
               "\"install_path\": " +
                   Quoted(gog) +
                   ", \"install_size\": \"9 GiB\", \"is_dlc\": false, \"version\": \"1.1\", "
                   "\"appName\": \"1421404701\", \"language\": \"en-US\"},\n"
                   "{\"platform\": \"windows\", \"install_path\": " +
                   Quoted(home / "Games" / "Heroic" / "Other Game") +
                   ", \"appName\": \"1207658924\"},\n{\"appName\": \"1\"},\n"
                   "{\"appName\": 2, \"install_path\": " +
                   Quoted(gog) + "}]}\n");
    const fs::path heroicPrefix = home / "Games" / "Heroic" / "Prefixes" / "default" / "SWBF2";
    MakeWinePrefix(heroicPrefix);
    const fs::path inHeroicPrefix =
        AddGame(heroicPrefix / "drive_c" / "GOG Games" / "Star Wars Battlefront II (prefix)");
    // The file's name and its outer key are both the GOG copy's appName, which ties this prefix to
    // that game. Nothing else leads to the prefix.
    WriteBytes(heroicConfig / "GamesConfig" / "1421404701.json",
               "{\"1421404701\": {\"wineVersion\": {\"name\": \"Wine-GE\"}, \"winePrefix\": " +
                   Quoted(heroicPrefix) + "}, \"version\": \"v0\"}\n");
    const fs::path sideload = AddGame(home / "Games" / "BF2 by hand");
    WriteBytes(heroicConfig / "sideload_apps" / "library.json",
               "{\"games\": [{\"runner\": \"sideload\", \"app_name\": \"Xy9kLm2\", \"title\": "
               "\"Star Wars Battlefront II\", \"install\": {\"executable\": " +
                   Quoted(sideload / "GameData" / "BattlefrontII.exe") +
                   ", \"platform\": \"windows\"}, \"folder_name\": " + Quoted(sideload) +
                   "}, {\"app_name\": \"NoInstall\"}]}\n");

    const fs::path flatpakGog = AddGame(home / "Games" / "Heroic Flatpak" / "SWBF2");
    WriteBytes(flatpakHeroicConfig / "gog_store" / "installed.json",
               "{\"installed\": [{\"appName\": \"1421404701\", \"install_path\": " +
                   Quoted(flatpakGog) + "}]}");

    // Lutris: a prefix whose YAML names the game, a root without YAML searched below.
    const fs::path lutrisPrefix = home / "Games" / "star-wars-battlefront-ii";
    MakeWinePrefix(lutrisPrefix);
    const fs::path inLutrisPrefix = AddGame(lutrisPrefix / "drive_c" / "Program Files (x86)" /
                                            "LucasArts" / "Star Wars Battlefront II");
    // The file's name is row 1's configpath with .yml added, and exe is relative to the prefix.
    WriteBytes(lutrisData / "games" / "star-wars-battlefront-ii-1700000000.yml",
               "game:\n  arch: win64\n  exe: drive_c/Program Files (x86)/LucasArts/Star Wars "
               "Battlefront II/GameData/BattlefrontII.exe\n  prefix: " +
                   lutrisPrefix.string() +
                   "\ngame_slug: star-wars-battlefront-ii\nname: Star Wars Battlefront II\n"
                   "requires: null\nslug: star-wars-battlefront-ii\nsystem: {}\n"
                   "wine:\n  version: lutris-GE-Proton8-26-x86_64\n");
    const fs::path lutrisRoot = home / "Games" / "lutris-root";
    const fs::path belowRoot = AddGame(lutrisRoot / "swbf2" / "Star Wars Battlefront II");
    // A complete copy of the game, so only installed being 0 keeps it out.
    AddGame(home / "Games" / "uninstalled");
    // Written out of id order on purpose: the copies below expect game 1 before game 3.
    WriteLutrisDatabase(lutrisData / "pga.db",
                        {{3, lutrisRoot.string(), 1, "no-such-config"},
                         {1, lutrisPrefix.string(), 1, "star-wars-battlefront-ii-1700000000"},
                         {2, (home / "Games" / "Heroic" / "Other Game").string(), 1, "other"},
                         {4, (home / "Games" / "uninstalled").string(), 0, ""}});
    WriteLutrisDatabase(flatpakLutrisData / "pga.db", {{9, gog.string(), 1, ""}});

    // Bottles: one bottle with the game, an empty one; the Flatpak's, one with the game.
    MakeWinePrefix(bottles / "Empty");
    MakeWinePrefix(bottles / "Gaming");
    // bottles-cli knows it by the name in its bottle.yml, not by its folder's.
    WriteBytes(bottles / "Gaming" / "bottle.yml",
               "Arch: win64\nEnvironment: Gaming\nName: Gaming Rig\nPath: Gaming\n"
               "Parameters:\n  dxvk: true\n  Name: not this\nRunner: caffe-7.20\n");
    const fs::path inBottle = AddGame(bottles / "Gaming" / "drive_c" / "Program Files" /
                                      "LucasArts" / "Star Wars Battlefront II");
    MakeWinePrefix(flatpakBottles / "GOG");
    const fs::path inFlatpakBottle =
        AddGame(flatpakBottles / "GOG" / "drive_c" / "GOG Games" / "Star Wars Battlefront II");
    // The Bottles finder reports this bottle too, so it must not appear again as a plain prefix.
    winePrefix = bottles / "Gaming";

    // ~/.wine: a copy where installers put it, one deeper than is looked.
    MakeWinePrefix(home / ".wine");
    const fs::path inWine =
        AddGame(home / ".wine" / "drive_c" / "Program Files" / "Star Wars Battlefront II");
    AddGame(home / ".wine" / "drive_c" / "Program Files" / "a" / "b" / "c" / "Too deep");

    // The tests pick copies by their index here, so a new entry or another order changes what
    // those numbers mean. Index 5 carries the top-level Name of bottle.yml, index 6 its folder's
    // name.
    copies = {
        {gog, CopySource::HeroicGog, "1421404701", false},
        {sideload, CopySource::HeroicSideload, "Xy9kLm2", false},
        {flatpakGog, CopySource::HeroicGog, "1421404701", true},
        {inLutrisPrefix, CopySource::Lutris, "1", false},
        {belowRoot, CopySource::Lutris, "3", false},
        {inBottle, CopySource::Bottles, "Gaming Rig", false},
        {inFlatpakBottle, CopySource::Bottles, "GOG", true},
        {inWine, CopySource::WinePrefix, "", false},
        {inHeroicPrefix, CopySource::WinePrefix, "", false},
    };
}

} // namespace tamarvell::test
