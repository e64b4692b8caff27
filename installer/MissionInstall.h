#pragma once

#include "ProgressBar.h"

#include <optional>
#include <string>

namespace installer {

// How often the bar is told it is full before it goes back to 0.
inline constexpr int kFullBarUpdates = 35000;

// Added to the game file's name for the copy of it that the first replacement keeps.
inline constexpr const char* kKeptSuffix = ".before-tamarvell";

// Installs the map of the selected list entry (none: nothing selected) as the game's mission
// file: patches the template, then replaces the game file with a copy in one step that holds
// this record whatever another Make wrote into the template meanwhile. Nothing is changed
// until every check has passed; a failure leaves the game file as it was. The first
// replacement of a game file keeps a copy of it beside it (kKeptSuffix), never touched again;
// anything at that name but a whole mission file stops Make and Restore before anything changes.
// A game file that is a link to nothing is no mission file: the link is replaced, nothing kept.
// Does nothing before a game is chosen.
void Make(const std::optional<std::string>& selectedEntry, ProgressBar& bar);

// Puts the default mission file back as the game's mission file, in one step; without a
// default copy, the game's kept original. Does nothing before a game is chosen.
void Restore(ProgressBar& bar);

} // namespace installer
