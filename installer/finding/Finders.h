#pragma once

// Every finder of the game's copies, run against a deadline: the folders they read may lie on
// a disk that does not answer.

#include "FoundCopy.h"

#include <chrono>
#include <string>
#include <vector>

namespace installer {

// The copies every finder finds within limit, each once, each source's in its own stable order,
// the sources in a fixed one: Steam's (in the user's home, and the Steam the registry names),
// then those GOG's installer recorded, then the disc's (Windows), then Heroic's, Lutris',
// Bottles' and those in plain Wine prefixes (Linux, WineLaunchers.h); a copy two of them know
// is the first one's. The finding runs on workers: a library on a disk that does not answer
// holds up only its own, and is left out alone.
std::vector<TFoundCopy> FindCopiesWithin(std::chrono::milliseconds limit);

// The copy executable is, as the finders know it within limit: a Chosen one when none knows it
// or the answer takes longer.
TFoundCopy CopyOf(const std::string& executable, std::chrono::milliseconds limit);

} // namespace installer
