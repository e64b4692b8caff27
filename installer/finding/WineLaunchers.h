#pragma once

// The game's copies that Linux's launchers of Windows games installed: Heroic's GOG library and
// its games added by hand, Lutris, Bottles, and plain Wine prefixes; each launcher's Flatpak
// too. Windows has none of them: there these find nothing.

#include "FoundCopy.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace installer {

// Where the launchers keep their files: the user's home and the XDG folders, and the prefix
// WINEPREFIX names; each taken from the environment.
struct TWineHomes {
    std::string home;
    std::string configHome; // $XDG_CONFIG_HOME, else ~/.config
    std::string dataHome;   // $XDG_DATA_HOME, else ~/.local/share
    std::optional<std::string> winePrefix;
};

// The folders of this process's environment; an empty home when it names none.
TWineHomes WineHomesOfEnvironment();

struct TWineSearch; // a search under way

// Starts finding the copies of homes, each launcher's files and each prefix on a worker of its
// own, so that one on a disk that does not answer is left out alone.
std::shared_ptr<TWineSearch> StartWineSearch(const TWineHomes& homes);

// The copies search found by deadline: Heroic's (GOG, then added by hand; the native one's files
// before the Flatpak's), Lutris' (the same), Bottles' (by bottle, those kept elsewhere last), then
// those in plain Wine prefixes ($WINEPREFIX, ~/.wine, then those Heroic and Lutris name). Each once
// by its folder's real path, which is the copy's folder: a copy two of them know keeps the first
// one's launch.
std::vector<TFoundCopy> FinishWineSearch(TWineSearch& search,
                                         std::chrono::steady_clock::time_point deadline);

} // namespace installer
