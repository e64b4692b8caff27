#pragma once

// A user's home where Linux's launchers of Windows games keep the game: Heroic (GOG and added
// by hand, native and Flatpak), Lutris (native and Flatpak), Bottles (native and Flatpak) and
// plain Wine prefixes, on real folders, for the tests of finding and starting those copies.

#include "SteamHome.h"
#include "TestFiles.h"
#include "installer/finding/FoundCopy.h"

#include <optional>
#include <string>
#include <vector>

namespace tamarvell::test {

// A Wine prefix at prefix: drive_c and system.reg.
void MakeWinePrefix(const fs::path& prefix);
// The game's folder at folder: GameData/BattlefrontII.exe, starting with "MZ".
fs::path AddGame(const fs::path& folder);

// Lutris' pga.db at path, written with SQLite, holding these rows of table games; then
// afterwards run on it.
struct LutrisRow {
    int id;
    std::string directory;
    int installed;
    std::string configPath;
    // An id of text instead, as a database written by another hand may hold: then the table's
    // id column is TEXT.
    std::string textId = {};
};
void WriteLutrisDatabase(const fs::path& path, const std::vector<LutrisRow>& rows,
                         const std::string& afterwards = "");

struct WineCopy {
    fs::path folder; // real path
    installer::CopySource source;
    std::string launcherId;
    bool flatpak;
    std::string program = {}; // a bottle's program that starts it
};

// Below root/home, with XDG_CONFIG_HOME at home/xdg-config and XDG_DATA_HOME at home/xdg-data
// (the environment the test gives) and WINEPREFIX naming a bottle:
// - Heroic: a GOG copy, another GOG game, an entry without a path, a game added by hand whose
//   executable is the game's own; the GOG copy's settings name a prefix that holds a copy.
// - Flatpak Heroic: a GOG copy of its own.
// - Lutris: a game whose YAML names the executable inside its prefix, one without YAML whose
//   root holds the game two levels down, another game, and an uninstalled copy.
// - Flatpak Lutris: the Heroic GOG copy again (found twice: Heroic's).
// - Bottles: a bottle with the game (named otherwise than its folder in its bottle.yml) and an
//   empty one; Flatpak Bottles: a bottle with the game and no bottle.yml.
// - ~/.wine: a copy in Program Files, one too deep to look for.
struct WineHome {
    explicit WineHome(const fs::path& root);

    fs::path home, configHome, dataHome, winePrefix;
    fs::path heroicConfig, flatpakHeroicConfig, lutrisData, flatpakLutrisData, bottles,
        flatpakBottles;
    // What the finders find, in their order.
    std::vector<WineCopy> copies;
};

// Below root/home, without XDG variables (so in ~/.config and ~/.local/share), the layouts each
// launcher writes beyond the usual ones, as it writes them:
// - Heroic: config.json's defaultSettings name a prefix with "~"; one game's settings name one
//   with "~/" and another's with "~" not before a "/" (Heroic makes the first "~" the home
//   wherever it stands), a third's settings name none (the default's). The Flatpak Heroic's
//   config.json names none: its game runs in ~/Games/Heroic/Prefixes/shared.
// - Lutris: lutris.conf (in ~/.config/lutris) moves the database out of ~/.local/share/lutris,
//   whose own pga.db is no longer read; a game's directory, prefix and exe with "~/", an exe
//   with "~" and an unknown user (left as it is: relative to the game's directory), and games
//   whose ids are no numbers.
// - Bottles: a custom-path bottle by its placeholder.yml (found after the bottles in Bottles'
//   folder), a placeholder without a Path, a bottle
//   named "--help" whose programs (External_Programs) name the game by Windows paths in another
//   case and by a Unix path, two of one name, and bottles named as options, with quotes, spaces,
//   ";", "$(" and a newline; a bottle and a program named "--".
struct WineLayouts {
    explicit WineLayouts(const fs::path& root);

    fs::path home;
    fs::path movedDatabase; // the database lutris.conf names
    // What the finders find, in their order.
    std::vector<WineCopy> copies;
    // Copies that are not offered: in the database lutris.conf moved away from, with an id that
    // is no number, in a bottle whose name bottles-cli would read otherwise, in a bottle whose
    // placeholder names no folder.
    std::vector<fs::path> leftOut;
};

} // namespace tamarvell::test
