#include "WineHome.h"

#include "SteamHome.h"

#include <algorithm>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace tamarvell::test {

using installer::CopySource;

// Creating the windows folder creates prefix and drive_c on the way, and create_directories
// accepts folders that already exist. So a prefix can be made before or after other files are put
// into the same folder, as the bottles below do.
void MakeWinePrefix(const fs::path& prefix) {
    fs::create_directories(prefix / "drive_c" / "windows");
    WriteBytes(prefix / "system.reg", "WINE REGISTRY Version 2\n");
}

// The executable is written before canonical runs, because canonical throws on a path that does
// not exist. The returned path has its links resolved, so it can be compared as text with a found
// folder even when the test's root is reached through a link.
fs::path AddGame(const fs::path& folder) {
    WriteBytes(folder / "GameData" / "BattlefrontII.exe", "MZ stand-in");
    return fs::canonical(folder);
}

// Creates the table, inserts the rows in the order given and then runs the extra SQL; a failing
// step throws std::runtime_error. The file must not hold a table games yet, since CREATE TABLE
// would fail on it: a test that replaces a database removes the old file first.
void WriteLutrisDatabase(const fs::path& path, const std::vector<LutrisRow>& rows,
                         const std::string& afterwards) {
    fs::create_directories(path.parent_path());
    sqlite3* opened = nullptr;
    // SQLite may hand back a handle even when opening fails, and that handle still has to be
    // closed. Closing a null handle does nothing, so this one path covers both outcomes.
    if (sqlite3_open(path.c_str(), &opened) != SQLITE_OK) {
        sqlite3_close(opened);
        throw std::runtime_error("cannot write " + path.string());
    }
    // The handle is closed on the throwing paths below too. sqlite3_close refuses while a
    // statement is still open, which is why the loop finalizes its statement before it looks at
    // the result.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(opened, sqlite3_close);
    // sqlite3_exec takes several statements separated by semicolons, so one call can drop the
    // table and create a view in its place. The error text is read at once, before another call on
    // the connection replaces it.
    auto run = [&](const std::string& sql) {
        if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db.get()));
    };
    // One row with a text id turns the whole column into TEXT. SQLite's INTEGER PRIMARY KEY would
    // refuse an id such as "7/Other config", while a TEXT column takes it unchanged and stores the
    // number of a row without a text id as text.
    const bool textIds = std::any_of(rows.begin(), rows.end(),
                                     [](const LutrisRow& row) { return !row.textId.empty(); });
    // Lutris' own columns, in its order, the ones read among them.
    run(std::string("CREATE TABLE games (id ") + (textIds ? "TEXT" : "INTEGER") +
        " PRIMARY KEY, name TEXT, slug TEXT, installer_slug TEXT, "
        "parent_slug TEXT, platform TEXT, runner TEXT, executable TEXT, directory TEXT, "
        "updated DATETIME, lastplayed INTEGER, installed INTEGER, installed_at INTEGER, "
        "year INTEGER, configpath TEXT, has_custom_banner INTEGER, playtime REAL)");
    // Without an open transaction SQLite would commit each INSERT by itself, which is slow for the
    // test that fills the table past the row limit.
    run("BEGIN");
    for (const LutrisRow& row : rows) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db.get(),
                               "INSERT INTO games (id, name, slug, runner, directory, installed, "
                               "configpath) VALUES (?, 'A game', 'a-game', 'wine', ?, ?, ?)",
                               -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db.get()));
        // A non-empty textId wins and the row's id is then ignored, which is why WineLayouts can
        // give 0 as the id of four rows without a clash of primary keys.
        if (row.textId.empty())
            sqlite3_bind_int(statement, 1, row.id);
        else
            sqlite3_bind_text(statement, 1, row.textId.c_str(), -1, SQLITE_TRANSIENT);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text. An empty directory is
        // stored as an empty string and not as NULL, because c_str() never returns a null pointer.
        sqlite3_bind_text(statement, 2, row.directory.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 3, row.installed);
        sqlite3_bind_text(statement, 4, row.configPath.c_str(), -1, SQLITE_TRANSIENT);
        // The result is kept in a variable so that the statement is finalized on success and
        // failure alike. An INSERT that worked ends in SQLITE_DONE; a second row with the same id
        // ends in a constraint error and so throws.
        const int stepped = sqlite3_step(statement);
        sqlite3_finalize(statement);
        if (stepped != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db.get()));
    }
    run("COMMIT");
    // This runs after the commit, on a finished table, so the SQL may also drop or replace what
    // was just written.
    if (!afterwards.empty())
        run(afterwards);
}

namespace {

// Makes a JSON string of a path, with a backslash put before each backslash and double quote: a"b
// becomes "a\"b". Control characters are copied as they are, so a path given here must hold none
// if the file is to stay valid JSON.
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

// Members are initialised in the order the header declares them, so home, configHome and dataHome
// have to stay declared ahead of the launcher folders built from them. winePrefix starts empty and
// is set in the body, once its bottle exists.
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
    // A game that is not the one looked for: its folder has no GameData/BattlefrontII.exe.
    // Heroic's list and row 2 of the Lutris database both name it, and neither mention may lead to
    // a result.
    WriteBytes(home / "Games" / "Heroic" / "Other Game" / "bin" / "other.exe", "MZ other");
    // Four entries, of which one should give a copy. The second is the other game, the third has
    // no install_path, and the fourth names the right folder but has a number as its appName. The
    // expected list holds this folder once, under the id 1421404701.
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
    // No launcher lists the copy in this prefix as a game. The way to it leads from the appName in
    // installed.json to the settings file of that name and on to its winePrefix, so the copy is
    // expected as a plain prefix's, without a launcher id.
    const fs::path heroicPrefix = home / "Games" / "Heroic" / "Prefixes" / "default" / "SWBF2";
    MakeWinePrefix(heroicPrefix);
    const fs::path inHeroicPrefix =
        AddGame(heroicPrefix / "drive_c" / "GOG Games" / "Star Wars Battlefront II (prefix)");
    // The appName appears twice, as the file's name and as the key inside it, and both have to
    // match the entry in installed.json.
    WriteBytes(heroicConfig / "GamesConfig" / "1421404701.json",
               "{\"1421404701\": {\"wineVersion\": {\"name\": \"Wine-GE\"}, \"winePrefix\": " +
                   Quoted(heroicPrefix) + "}, \"version\": \"v0\"}\n");
    const fs::path sideload = AddGame(home / "Games" / "BF2 by hand");
    // An entry added by hand carries the path of the executable under install, where the GOG list
    // has install_path. The expected folder is therefore two levels above that file, past
    // GameData. NoInstall has nothing to start from and gives no copy.
    WriteBytes(heroicConfig / "sideload_apps" / "library.json",
               "{\"games\": [{\"runner\": \"sideload\", \"app_name\": \"Xy9kLm2\", \"title\": "
               "\"Star Wars Battlefront II\", \"install\": {\"executable\": " +
                   Quoted(sideload / "GameData" / "BattlefrontII.exe") +
                   ", \"platform\": \"windows\"}, \"folder_name\": " + Quoted(sideload) +
                   "}, {\"app_name\": \"NoInstall\"}]}\n");

    // The appName is the same as in the native Heroic's list, so these two copies differ by their
    // folder and the flatpak flag, not by their id.
    const fs::path flatpakGog = AddGame(home / "Games" / "Heroic Flatpak" / "SWBF2");
    WriteBytes(flatpakHeroicConfig / "gog_store" / "installed.json",
               "{\"installed\": [{\"appName\": \"1421404701\", \"install_path\": " +
                   Quoted(flatpakGog) + "}]}");

    // Lutris: a prefix whose YAML names the game, a root without YAML searched below.
    const fs::path lutrisPrefix = home / "Games" / "star-wars-battlefront-ii";
    MakeWinePrefix(lutrisPrefix);
    const fs::path inLutrisPrefix = AddGame(lutrisPrefix / "drive_c" / "Program Files (x86)" /
                                            "LucasArts" / "Star Wars Battlefront II");
    // The file's name is the configpath of row 1 plus ".yml". The exe is relative here, and since
    // the row's directory and the YAML's prefix are the same folder, both lead to the same
    // executable.
    WriteBytes(lutrisData / "games" / "star-wars-battlefront-ii-1700000000.yml",
               "game:\n  arch: win64\n  exe: drive_c/Program Files (x86)/LucasArts/Star Wars "
               "Battlefront II/GameData/BattlefrontII.exe\n  prefix: " +
                   lutrisPrefix.string() +
                   "\ngame_slug: star-wars-battlefront-ii\nname: Star Wars Battlefront II\n"
                   "requires: null\nslug: star-wars-battlefront-ii\nsystem: {}\n"
                   "wine:\n  version: lutris-GE-Proton8-26-x86_64\n");
    // Row 3 names a configuration that does not exist, so there is no exe to go by and the game
    // has to be found by searching down from this folder, through swbf2 to the game's own.
    const fs::path lutrisRoot = home / "Games" / "lutris-root";
    const fs::path belowRoot = AddGame(lutrisRoot / "swbf2" / "Star Wars Battlefront II");
    AddGame(home / "Games" / "uninstalled");
    // The rows are deliberately out of order: ids 3, 1, 2, 4 go in, while the expected list has 1
    // before 3, so results must follow the id and not the insertion. Row 2 is the other game, and
    // row 4 has a real copy but is marked as not installed.
    WriteLutrisDatabase(lutrisData / "pga.db",
                        {{3, lutrisRoot.string(), 1, "no-such-config"},
                         {1, lutrisPrefix.string(), 1, "star-wars-battlefront-ii-1700000000"},
                         {2, (home / "Games" / "Heroic" / "Other Game").string(), 1, "other"},
                         {4, (home / "Games" / "uninstalled").string(), 0, ""}});
    // Points at the folder Heroic already lists. It yields nothing extra while Heroic's list can
    // be read; once it cannot, the tests expect this copy under Lutris with the id 9 and the
    // flatpak flag.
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
    // This bottle gets no bottle.yml, so its expected id, GOG, can come from nothing but the
    // folder's name.
    MakeWinePrefix(flatpakBottles / "GOG");
    const fs::path inFlatpakBottle =
        AddGame(flatpakBottles / "GOG" / "drive_c" / "GOG Games" / "Star Wars Battlefront II");
    // WINEPREFIX names a bottle whose copy Bottles already reports, so the variable must not add
    // the same folder a second time as a plain prefix.
    winePrefix = bottles / "Gaming";

    // ~/.wine: a copy where installers put it, one deeper than is looked.
    MakeWinePrefix(home / ".wine");
    const fs::path inWine =
        AddGame(home / ".wine" / "drive_c" / "Program Files" / "Star Wars Battlefront II");
    AddGame(home / ".wine" / "drive_c" / "Program Files" / "a" / "b" / "c" / "Too deep");

    // The tests address these entries by number: 0 is the GOG copy, 3 and 4 are Lutris', 5 is the
    // native bottle, 8 the copy in the prefix Heroic names. An entry inserted or moved here shifts
    // the indexes written in the tests. The empty id of a plain prefix means that no launcher
    // knows the copy.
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

namespace {

// bottle.yml as Bottles writes it (PyYAML's dump: keys sorted, four spaces), with name and
// programs, which are already YAML.
std::string BottleYml(const std::string& name, const std::string& path, bool customPath,
                      const std::string& programs) {
    // The values are pasted in as they are, so a caller quotes a name that YAML would otherwise
    // read differently. With no programs the mapping is written as {} on the key's own line;
    // otherwise the entries start on the next line and must each end in a newline, as
    // BottleProgram's do.
    return "Arch: win64\nCreation_Date: '2026-11-02 18:20:11.512000'\nCustom_Path: " +
           std::string(customPath ? "true" : "false") +
           "\nD7VK: d7vk-1.2\nDLL_Overrides: {}\nDXVK: dxvk-2.5.3\nEnvironment: Gaming\n"
           "Environment_Variables: {}\nExternal_Programs:" +
           (programs.empty() ? " {}\n" : "\n" + programs) +
           "Inherited_Environment_Variables: []\nInstalled_Dependencies:\n- vcredist2019\n"
           "- d3dx9\nLanguage: sys\nLatencyFleX: latencyflex-v0.1.1\nLimit_System_Environment: "
           "false\nNVAPI: dxvk-nvapi-v0.8.0\nName: " +
           name +
           "\nParameters:\n    d7vk: false\n    dxvk: true\n    dxvk_nvapi: false\n"
           "    gamemode: false\n    mangohud: false\n    sync: fsync\n"
           "    virtual_desktop: false\n    vkd3d: true\nPath: " +
           path +
           "\nRegistry_Rules: []\nRunner: soda-9.0-1\nSandbox:\n    share_net: true\n"
           "    share_sound: true\nState: 0\nUninstallers: {}\nUpdate_Date: '2026-11-02 "
           "18:20:11.512000'\nVKD3D: vkd3d-proton-2.14.1\nVersioning: false\n"
           "Versioning_Exclusion_Patterns: []\nWindows: win10\nWinebridge: false\n"
           "WorkingDir: ''\nrun_in_terminal: false\nsession_arguments: ''\n";
}

// One External_Programs entry as Bottles' "Add Shortcuts…" writes it; name and path already
// YAML.
std::string BottleProgram(const std::string& id, const std::string& executable,
                          const std::string& name, const std::string& path) {
    // The four and eight spaces place the entry below External_Programs in BottleYml, so entries
    // can simply be joined with +. The id is written twice, as the key and as a field.
    return "    " + id + ":\n        arguments: ''\n        executable: " + executable +
           "\n        folder: ''\n        id: " + id + "\n        name: " + name +
           "\n        path: " + path + "\n";
}

// Heroic's GamesConfig/<appName>.json for a game, with its prefix (none: the key left out).
std::string HeroicGameConfig(const std::string& appName, const std::string& winePrefix) {
    // The prefix is inserted without escaping and without expanding a "~", because the tests need
    // the tilde to reach the reader exactly as written.
    return "{\n  \"" + appName +
           "\": {\n    \"autoInstallDxvk\": true,\n    \"enableEsync\": true,\n"
           "    \"language\": \"\",\n    \"showFps\": false,\n" +
           (winePrefix.empty() ? "" : "    \"winePrefix\": \"" + winePrefix + "\",\n") +
           "    \"wineVersion\": {\n      \"bin\": \"/usr/bin/wine\",\n      \"name\": \"Wine "
           "Default - wine-9.0\",\n      \"type\": \"wine\"\n    }\n  },\n  \"version\": "
           "\"v0\",\n  \"explicit\": true\n}\n";
}

// Heroic's config.json, its defaultSettings naming winePrefix (none: the key left out).
std::string HeroicConfig(const fs::path& home, const std::string& winePrefix) {
    // defaultWinePrefixDir is written in both cases, so leaving out winePrefix takes away the
    // default prefix itself but not the folder that holds prefixes.
    return "{\n  \"defaultSettings\": {\n    \"checkUpdatesInterval\": 10,\n"
           "    \"enableUpdates\": false,\n    \"addDesktopShortcuts\": false,\n"
           "    \"defaultInstallPath\": \"" +
           (home / "Games" / "Heroic").string() + "\",\n    \"defaultWinePrefixDir\": \"" +
           (home / "Games" / "Heroic" / "Prefixes").string() +
           "\",\n    \"language\": \"en\",\n    \"maxWorkers\": 0,\n" +
           (winePrefix.empty() ? "" : "    \"winePrefix\": \"" + winePrefix + "\",\n") +
           "    \"wineCrossoverBottle\": \"Heroic\",\n    \"wineVersion\": {\n"
           "      \"bin\": \"/usr/bin/wine\",\n      \"name\": \"Wine Default - wine-9.0\",\n"
           "      \"type\": \"wine\"\n    }\n  },\n  \"version\": \"v0\"\n}\n";
}

// The last character tells whether an entry came before: the opening text ends in "[", and each
// entry ends in "}", so a comma is put before the second entry and later ones. An empty list still
// gives valid JSON.
std::string GogInstalled(const std::vector<std::pair<std::string, fs::path>>& games) {
    std::string json = "{\"installed\": [";
    for (const auto& [appName, path] : games) {
        json += (json.back() == '[' ? "" : ",\n") +
                std::string("{\"platform\": \"windows\", \"executable\": \"\", "
                            "\"install_path\": ") +
                Quoted(path) + ", \"appName\": \"" + appName + "\", \"language\": \"en-US\"}";
    }
    return json + "]}\n";
}

} // namespace

WineLayouts::WineLayouts(const fs::path& root) : home(root / "home") {
    const fs::path games = home / "Games";
    // Heroic: the games are elsewhere; their prefixes hold the copies.
    const fs::path heroic = home / ".config" / "heroic";
    WriteBytes(heroic / "config.json", HeroicConfig(home, "~/Games/Heroic/Prefixes/everyone"));
    // None of the three install paths is created on disk, so these entries are useful just for
    // their ids, which lead to the settings files and through them to the prefixes.
    WriteBytes(heroic / "gog_store" / "installed.json",
               GogInstalled({{"1111", games / "Heroic" / "One"},
                             {"2222", games / "Heroic" / "Two"},
                             {"5555", games / "Heroic" / "Five"}}));
    WriteBytes(heroic / "GamesConfig" / "1111.json", HeroicGameConfig("1111", "~/Prefixes/tilde"));
    // With no prefix of its own, game 2222 falls back to the one config.json names, which is where
    // the copy called everyone lies.
    WriteBytes(heroic / "GamesConfig" / "2222.json", HeroicGameConfig("2222", ""));
    WriteBytes(heroic / "GamesConfig" / "5555.json", HeroicGameConfig("5555", "~Prefixes/odd"));
    const auto inPrefix = [](const fs::path& prefix, const std::string& below) {
        MakeWinePrefix(prefix);
        return AddGame(prefix / "drive_c" / below);
    };
    const fs::path tilde = inPrefix(home / "Prefixes" / "tilde", "GOG Games/SWBF2 tilde");
    const fs::path everyone = inPrefix(games / "Heroic" / "Prefixes" / "everyone",
                                       "Program Files (x86)/GOG Galaxy/Games/SWBF2");
    // Replacing the "~" of "~Prefixes/odd" with the home as plain text joins the two names:
    // <root>/home and Prefixes/odd become <root>/homePrefixes/odd. The prefix therefore lies
    // beside the home and not in it.
    const fs::path odd = inPrefix(root / "homePrefixes" / "odd", "GOG Games/SWBF2 odd");
    const fs::path flatpakHeroic =
        home / ".var" / "app" / "com.heroicgameslauncher.hgl" / "config" / "heroic";
    // Neither this file nor a settings file names a prefix for game 3333, so its copy is expected
    // in the folder shared below Prefixes.
    WriteBytes(flatpakHeroic / "config.json", HeroicConfig(home, ""));
    WriteBytes(flatpakHeroic / "gog_store" / "installed.json",
               GogInstalled({{"3333", games / "Heroic" / "Three"}}));
    const fs::path shared =
        inPrefix(games / "Heroic" / "Prefixes" / "shared", "GOG Games/SWBF2 shared");

    // Lutris: lutris.conf as its SettingsIO writes it, the database moved.
    movedDatabase = root / "Lutris Library" / "pga.db";
    const fs::path lutrisConfig = home / ".config" / "lutris";
    WriteBytes(lutrisConfig / "lutris.conf",
               "[lutris]\nwidth = 1200\nheight = 800\nlibrary_ignores = \npga_path = " +
                   movedDatabase.string() +
                   "\nshow_advanced_options = False\n\n[services]\nlutris = True\ngog = True\n\n");
    // A complete copy, marked as installed, in the database at the usual place. Its absence from
    // the results shows that the moved database replaces this one and is not read in addition to
    // it.
    const fs::path notRead = AddGame(games / "not-read");
    WriteLutrisDatabase(home / ".local" / "share" / "lutris" / "pga.db",
                        {{5, notRead.string(), 1, ""}});
    const fs::path inLutrisPrefix =
        inPrefix(games / "lutris-prefix", "GOG Games/Star Wars Battlefront II");
    // In WineHome the YAML lies below the data folder, here below the configuration folder, so
    // both places have to be looked in. The value needs no quotes: YAML reads "~" alone as null,
    // but "~/Games" as text.
    WriteBytes(lutrisConfig / "games" / "swbf2-tilde.yml",
               "game:\n  exe: ~/Games/lutris-prefix/drive_c/GOG Games/Star Wars Battlefront "
               "II/GameData/BattlefrontII.exe\n  prefix: ~/Games/lutris-prefix\n"
               "game_slug: star-wars-battlefront-ii\nname: Star Wars Battlefront II\n"
               "runner: wine\nslug: star-wars-battlefront-ii\nsystem: {}\nwine:\n"
               "  version: lutris-GE-Proton8-26-x86_64\n");
    // The folder's name really begins with "~". With no such user the exe stays relative, and
    // joined to the row's directory, home/Games/lutris-relative, it arrives exactly here.
    const fs::path unknownUser = AddGame(games / "lutris-relative" / "~nosuchuser-tamarvell");
    WriteBytes(lutrisConfig / "games" / "swbf2-unknown-user.yml",
               "game:\n  exe: ~nosuchuser-tamarvell/GameData/BattlefrontII.exe\n"
               "name: Star Wars Battlefront II\nrunner: wine\n");
    // Both copies are real and installed, so their ids are the one reason to leave them out. Each
    // id begins with a 7, which would slip through a reader that stops at the first character that
    // is no digit.
    const fs::path withPath = AddGame(games / "lutris-path-id");
    const fs::path withQuery = AddGame(games / "lutris-query-id");
    WriteLutrisDatabase(movedDatabase,
                        {{0, "~/Games/lutris-prefix", 1, "swbf2-tilde", "11"},
                         {0, "~/Games/lutris-relative", 1, "swbf2-unknown-user", "12"},
                         {0, withPath.string(), 1, "", "7/Other config"},
                         {0, withQuery.string(), 1, "", "7?revision=2#x"}});

    // Bottles.
    const fs::path bottles = home / ".local" / "share" / "bottles" / "bottles";
    // Outside the home, so the single way to this bottle is the placeholder.yml in Bottles' own
    // folder. Its files lie at the custom path, and its bottle.yml repeats that path.
    const fs::path customPath = root / "Other Disk" / "Bottles" / "Custom-Bottle";
    WriteBytes(bottles / "Custom-Bottle" / "placeholder.yml",
               "Path: " + customPath.string() + "\n");
    MakeWinePrefix(customPath);
    WriteBytes(customPath / "bottle.yml",
               BottleYml("Custom Bottle", customPath.string(), true, ""));
    const fs::path inCustom =
        AddGame(customPath / "drive_c" / "Program Files" / "LucasArts" / "SWBF2");
    // Bottles drops a placeholder that names no folder, and what is beside it.
    WriteBytes(bottles / "Broken-Placeholder" / "placeholder.yml", "{}\n");
    MakeWinePrefix(bottles / "Broken-Placeholder");
    const fs::path inBroken =
        AddGame(bottles / "Broken-Placeholder" / "drive_c" / "Program Files" / "SWBF2");

    const fs::path programs = bottles / "Games";
    MakeWinePrefix(programs);
    // The program's path is C:\GAMES\swbf2\gamedata\BATTLEFRONTII.EXE, so it matches this folder
    // only if drive_c stands for C: and upper and lower case count as equal.
    const fs::path byWindowsPath = AddGame(programs / "drive_c" / "Games" / "SWBF2");
    const fs::path sameName = AddGame(programs / "drive_c" / "Games" / "Second");
    // This folder lies outside the bottle's drive, so searching drive_c cannot reach it; the path
    // in External_Programs is what leads here.
    const fs::path byUnixPath = AddGame(root / "Unix Games" / "SWBF2");
    WriteBytes(programs / "drive_c" / "windows" / "notepad.exe", "MZ notepad");
    // The value as it should come out of the YAML below. There a doubled single quote stands for
    // one, and the empty line inside the quoted text folds into a single newline. The two
    // spellings have to be changed together.
    const std::string hostileProgram = "Star Wars; $(xterm)\n'quoted' \"double\"";
    WriteBytes(
        programs / "bottle.yml",
        BottleYml("--help", "Games", false,
                  BottleProgram("0a1b2c3d-0000-4000-8000-000000000001", "battlefrontii.exe", "-v",
                                "C:\\GAMES\\swbf2\\gamedata\\BATTLEFRONTII.EXE") +
                      BottleProgram("3c4d5e6f-0000-4000-8000-000000000002", "BattlefrontII.exe",
                                    "-v", "C:\\Games\\Second\\GameData\\BattlefrontII.exe") +
                      BottleProgram("5e6f7a8b-0000-4000-8000-000000000003", "notepad.exe",
                                    "notepad", "C:\\windows\\notepad.exe") +
                      BottleProgram("7f8a9b0c-0000-4000-8000-000000000004", "BattlefrontII.exe",
                                    "'Star Wars; $(xterm)\n\n            ''quoted'' \"double\"'",
                                    (byUnixPath / "GameData" / "BattlefrontII.exe").string())));
    // Bottles named as bottles-cli would not read them, and as it would.
    const auto bottleWithGame = [&](const std::string& folder, const std::string& yamlName) {
        MakeWinePrefix(bottles / folder);
        WriteBytes(bottles / folder / "bottle.yml", BottleYml(yamlName, folder, false, ""));
        return AddGame(bottles / folder / "drive_c" / "Program Files" / "SWBF2");
    };
    // The YAML quotes are taken off first, which leaves "half with one double quote at the start.
    // Such a name is kept, while the names below that are wrapped in a full pair of quotes, double
    // or single, are expected to be left out.
    const fs::path halfQuoted = bottleWithGame("Half-quoted", "'\"half'");
    const fs::path asOption = bottleWithGame("Hostile", "--executable=/usr/bin/xterm");
    const fs::path quoted = bottleWithGame("Quoted", "'\"quoted\"'");
    const fs::path singleQuoted = bottleWithGame("Single-quoted", "'''single'''");
    const fs::path spaces = bottleWithGame("Spaces", "'a b \"c\" ''d''; $(e)\n\n  f'");
    // argparse drops a value that is "--" alone: such a bottle is left out, such a program
    // started by its executable.
    const fs::path dashes = bottleWithGame("Dashes", "'--'");
    MakeWinePrefix(bottles / "Tail");
    const fs::path dashesProgram = AddGame(bottles / "Tail" / "drive_c" / "Games" / "SWBF2");
    WriteBytes(bottles / "Tail" / "bottle.yml",
               BottleYml("Tail", "Tail", false,
                         BottleProgram("1d2e3f4a-0000-4000-8000-000000000005", "BattlefrontII.exe",
                                       "'--'", "C:\\Games\\SWBF2\\GameData\\BattlefrontII.exe")));

    // Bottles come in the order of their folders' names, Games, Half-quoted, Hostile, Spaces,
    // Tail, with the custom-path one after them; the prefixes follow the order of Heroic's games.
    // Second has no program although its entry is named "-v": an earlier entry has that name
    // already. Tests rely on the positions, among them 9 for the custom-path bottle.
    copies = {
        {inLutrisPrefix, CopySource::Lutris, "11", false},
        {unknownUser, CopySource::Lutris, "12", false},
        {byWindowsPath, CopySource::Bottles, "--help", false, "-v"},
        {sameName, CopySource::Bottles, "--help", false},
        {byUnixPath, CopySource::Bottles, "--help", false, hostileProgram},
        {halfQuoted, CopySource::Bottles, "\"half", false},
        {asOption, CopySource::Bottles, "--executable=/usr/bin/xterm", false},
        {spaces, CopySource::Bottles, "a b \"c\" 'd'; $(e)\nf", false},
        {dashesProgram, CopySource::Bottles, "Tail", false},
        {inCustom, CopySource::Bottles, "Custom Bottle", false},
        {tilde, CopySource::WinePrefix, "", false},
        {everyone, CopySource::WinePrefix, "", false},
        {odd, CopySource::WinePrefix, "", false},
        {shared, CopySource::WinePrefix, "", false},
    };
    // notRead has to stay first: the tests take leftOut[0] as the copy that appears when
    // lutris.conf no longer moves the database.
    leftOut = {notRead, withPath, withQuery, inBroken, quoted, singleQuoted, dashes};
}

} // namespace tamarvell::test
