#pragma once

// The installed program's launcher: gives each player a Tamarvell folder of their own and
// starts the program in it, so that the program's own folder is one the player may write to.

#include <stdexcept>
#include <string>

namespace launcher {

// A failure the launcher tells the player in words before it stops.
class LaunchError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The player's Tamarvell folder: $XDG_DATA_HOME/tamarvell, or $HOME/.local/share/tamarvell
// where XDG_DATA_HOME is unset, empty or not absolute. Either value may be null. Throws
// LaunchError when neither gives an absolute folder.
std::string PlayerFolder(const char* xdgDataHome, const char* home);

// Creates folder (and the folders above it) with data/new/ and data/old/ inside, and copies
// from sharedData (the package's data folder) its list.bft, and the note TAMARVELL_NOTE that
// says what goes in new/ and in old/, each only where the player has nothing of that name: a
// folder of an older release gets the notes, and nothing the player has is ever replaced.
// Throws LaunchError naming the path that failed.
void PreparePlayerFolder(const std::string& folder, const std::string& sharedData);

// Makes folder the working directory and replaces this process with program, passing argv on
// with program as its first element. Returns only by throwing LaunchError.
[[noreturn]] void StartProgram(const std::string& folder, const std::string& program, char** argv);

} // namespace launcher
