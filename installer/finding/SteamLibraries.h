#pragma once

// The game's copies in Steam's libraries, on the Steams of this user (native and Flatpak).

#include "FoundCopy.h"

#include <cstddef>
#include <functional>
#include <optional>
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
    SteamClient client;
};

// The existing libraries of the Steam roots in home, each once (by real path), in a stable
// order: the native roots, then the Flatpak one; each root's own library before those it lists.
// A listed path that is not absolute or holds a backslash is skipped.
std::vector<TSteamLibrary> SteamLibraries(const std::string& home);

// Hands found each copy in a folder below a library's steamapps/common/ whose
// GameData/BattlefrontII.exe exists (in any case), once per real folder, in the libraries' order
// and by name within one. The copy's folder lies in its library's real path.
void FindSteamGames(const std::string& home, const std::function<void(const TFoundCopy&)>& found);

// The Steam copy executable is, when a library of a Steam in home holds it (the first library
// that does); its folder is the one below steamapps/common/, in the library's real path.
std::optional<TFoundCopy> SteamCopyOf(const std::string& home, const std::string& executable);

} // namespace installer
