#pragma once

#include "finding/FoundCopy.h"

#include <string>

namespace installer {

// Starts copy with the command LaunchCommandOf chooses for it on this system, detached from
// Tamarvell; owner is the main window's native handle, or null. Throws InstallError naming the
// executable when nothing could start it.
void StartCopy(const TFoundCopy& copy, void* owner);

// Starts the chosen executable as StartCopy does, as the copy the finders know it for (a copy
// in a Steam library through the Steam that lists that library, one that Heroic, Lutris or
// Bottles installed through that launcher). Does nothing before a game is chosen.
void Launch(const std::string& executable, void* owner);

} // namespace installer
