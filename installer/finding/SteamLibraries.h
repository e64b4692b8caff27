#pragma once

// The game's copies in Steam's libraries, on the Steams of this user (native and Flatpak) and
// on the one the registry names (Windows).

#include "Deadline.h"
#include "FoundCopy.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

// The most of a library list that is read; the rest of a larger file is ignored.
inline constexpr std::size_t kLibraryListLimit = 4 * 1024 * 1024;

// The threads that read the roots and libraries while they answer, and the most there are with
// those that wait on disks that do not answer.
inline constexpr std::size_t kSteamThreads = 8;
inline constexpr std::size_t kMostSteamThreads = 64;

// The library folders a libraryfolders.vdf lists, in file order, in Steam's old form
// ("1" "/path") and its new one ("1" { "path" "/path" }). Outside input: yields the complete
// paths it holds before any break, and never a path with a byte 0.
std::vector<std::string> LibraryPathsOf(std::string_view vdf);

struct TSteamLibrary {
    std::string path; // real path
    SteamClient client;
};

// The existing libraries of the Steam roots in home and of those the registry names (HKCU's
// SteamPath, then HKLM's InstallPath), each once (by real path), in a stable order: the native
// roots, then the Flatpak one, then the registry's; each root's own library before those it
// lists.
// A listed path that is not absolute (or on POSIX holds a backslash) is skipped.
std::vector<TSteamLibrary> SteamLibraries(const std::string& home);

// The copies in folders below the libraries' steamapps/common/ whose GameData/BattlefrontII.exe
// exists (in any case), once per real folder, in the libraries' order and by name within one;
// each copy's folder lies in its library's real path. The roots and libraries are read in the
// lists' order by kSteamThreads threads, each library alone: one on a disk that does not answer
// by deadline is left out alone, with what was found in it before, and the others are still
// found, with a thread started beside each that waits, up to kMostSteamThreads in all. The
// registry's roots and the listed libraries are read as Windows reads another program's path
// (platform::RecordedPath).
std::vector<TFoundCopy> FindSteamGames(const std::string& home, const Deadline& deadline = {});

// The Steam copy executable is, when a library of a Steam in home holds it (the first library
// that does); its folder is the one below steamapps/common/, in the library's real path. A
// library that does not answer by deadline is left out alone.
std::optional<TFoundCopy> SteamCopyOf(const std::string& home, const std::string& executable,
                                      const Deadline& deadline = {});

} // namespace installer
