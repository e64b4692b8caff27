#pragma once

// The game's copies in Steam's libraries, on the Steams of this user (native and Flatpak).

#include "platform/Launch.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

// The most of a library list that is read; the rest of a larger file is ignored.
inline constexpr std::size_t kLibraryListLimit = 4 * 1024 * 1024;

// The library folders a libraryfolders.vdf lists, in file order, in Steam's old form
// ("1" "/path") and its new one ("1" { "path" "/path" }). Outside input: yields the complete
// paths it holds before any break, and never a path with a byte 0.
std::vector<std::string> LibraryPathsOf(std::string_view vdf);

struct TSteamLibrary {
    std::string path; // real path
    platform::SteamClient client;
};

struct TSteamGame {
    std::string folder; // the game's folder below steamapps/common/, in its library's real path
    platform::SteamClient client;
};

// The existing libraries of the Steam roots in home, each once (by real path), in a stable
// order: the native roots, then the Flatpak one; each root's own library before those it lists.
// A listed path that is not absolute or holds a backslash is skipped.
std::vector<TSteamLibrary> SteamLibraries(const std::string& home);

// Hands found each folder below a library's steamapps/common/ whose GameData/BattlefrontII.exe
// exists (in any case), once per real folder, in the libraries' order and by name within one.
void FindSteamGames(const std::string& home, const std::function<void(const TSteamGame&)>& found);

// The games of the user's home found within limit. The finding runs on a worker: a library on a
// disk that does not answer holds up only the worker, and the games found before it are kept.
std::vector<TSteamGame> FindSteamGamesWithin(std::chrono::milliseconds limit);

// The Steam whose library holds executable, asked within limit; Unknown when none does or the
// answer takes longer.
platform::SteamClient SteamClientOf(const std::string& executable, std::chrono::milliseconds limit);

} // namespace installer
