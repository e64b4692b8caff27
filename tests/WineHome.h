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
};
void WriteLutrisDatabase(const fs::path& path, const std::vector<LutrisRow>& rows,
                         const std::string& afterwards = "");

struct WineCopy {
    fs::path folder; // real path
    installer::CopySource source;
    std::string launcherId;
    bool flatpak;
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

} // namespace tamarvell::test
