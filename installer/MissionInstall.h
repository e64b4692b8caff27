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
// until every check has passed; a failure leaves the game file as it was.
//
// Before the game's own file is first replaced, it is kept beside it (kKeptSuffix). What is
// Tamarvell's is told by its record (RecordFile()): the files it installed and kept, by length
// and hash. A game file it did not install is kept, over a kept original of its own where the
// game has since rewritten its file; anything at the kept name that Tamarvell did not put there,
// beside such a game file, stops Make and Restore before anything changes. A game the record
// does not know goes as before the record: a file with something in it at the kept name is the
// kept original, and the game file Tamarvell's. A game file that is a link to nothing is no
// mission file: the link is replaced, nothing kept. Does nothing before a game is chosen.
void Make(const std::optional<std::string>& selectedEntry, ProgressBar& bar);

// Puts the default mission file back as the game's mission file, in one step; without a
// default copy, the game's kept original. An empty default copy is refused: there is nothing to
// restore. Does nothing before a game is chosen.
void Restore(ProgressBar& bar);

// Removes what a killed Make or Restore left in the chosen game's level folder, and puts back a
// game file it left aside; quietly, as the next Make or Restore tells what fails.
void SweepLevelFolder();

} // namespace installer
