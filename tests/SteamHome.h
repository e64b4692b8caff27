#pragma once

// A user's home with Steam in it, on real folders, for the tests of finding and starting the
// game's Steam copies.

#include "TestFiles.h"
#include "installer/finding/FoundCopy.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tamarvell::test {

// Sets (or with none, unsets) an environment variable while it lives; the old value comes back.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value);
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment();

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

// HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and WINEPREFIX set (or with none, unset) while it lives.
class ScopedHome {
  public:
    explicit ScopedHome(const fs::path& home, const std::optional<std::string>& configHome = {},
                        const std::optional<std::string>& dataHome = {},
                        const std::optional<std::string>& winePrefix = {});
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;
    ~ScopedHome();

  private:
    std::deque<ScopedEnvironment> variables_;
};

// A game folder in library's steamapps/common/ with its executable at executable (relative).
fs::path AddSteamGame(const fs::path& library, const std::string& name,
                      const std::string& executable = "GameData/BattlefrontII.exe");

// libraryfolders.vdf as newer Steams write it, listing these libraries.
std::string LibraryFoldersVdf(const std::vector<std::string>& libraries);

struct FoundGame {
    fs::path folder;
    installer::SteamClient client;
};

// Below root: a home with a native Steam (~/.local/share/Steam, reached also through the links
// ~/.steam/steam and ~/.steam/root) and a Flatpak one, and a library on another disk. The native
// Steam lists itself through ~/.steam/steam, the other disk, a library that is gone and one
// whose path holds a backslash; the Flatpak one lists the other disk again. Beside the games,
// folders below steamapps/common/ without the executable and a link to a game found already.
struct SteamHome {
    explicit SteamHome(const fs::path& root);

    fs::path home;
    fs::path native;  // ~/.local/share/Steam
    fs::path flatpak; // the Flatpak Steam's root
    fs::path disk;    // the library on another disk
    // What the finder finds, in its order: real paths.
    std::vector<FoundGame> games;
};

} // namespace tamarvell::test
