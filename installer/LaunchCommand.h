#pragma once

// Which command starts which copy of the game: a choice from the copy and what the system has,
// apart from the start itself.

#include "finding/FoundCopy.h"
#include "platform/Launch.h"

namespace installer {

// The command that starts copy, given facts about its executable. On Windows the shell starts
// the executable in its folder. Elsewhere a copy below steamapps/common/ (in any case) is
// started by Steam, which sets up Proton and the game's account: the Steam that lists its
// library where that one is there, else the first Steam there is, else xdg-open with Steam's
// link; a copy that Heroic, Lutris or Bottles installed by that launcher (the one whose files
// named it, native or Flatpak, where it is there; Heroic else through xdg-open); a Windows
// program by Wine, in the Wine prefix that holds it; any other program by itself. Always in the
// executable's own folder. Throws InstallError naming the executable and what is missing when
// nothing can.
platform::TLaunchCommand LaunchCommandOf(const TFoundCopy& copy,
                                         const platform::TLaunchFacts& facts);

} // namespace installer
