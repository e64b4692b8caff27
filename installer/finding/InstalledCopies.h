#pragma once

// The game's copies that Windows installers record: GOG's in the registry, the disc's in its
// usual folder below each Program Files folder. On POSIX there are none.

#include "Deadline.h"
#include "FoundCopy.h"
#include "SteamLibraries.h"

#include <memory>
#include <vector>

namespace installer {

// A search for the installed copies, started at once: each candidate folder is checked on a
// worker of its own, so one on a disk that does not answer is left out alone.
class TInstalledSearch {
  public:
    TInstalledSearch();
    ~TInstalledSearch();
    TInstalledSearch(const TInstalledSearch&) = delete;
    TInstalledSearch& operator=(const TInstalledSearch&) = delete;

    // The copies whose GameData\BattlefrontII.exe exists, once by real path, in a stable order:
    // GOG's (by key name; in a key its exe, then path + exeFile, then path + GameData), then
    // the disc's (in the order of the Program Files folders); what has not answered by deadline
    // is left out.
    // Each copy's executable and folder are real paths.
    std::vector<TFoundCopy> Copies(const Deadline& deadline);

  private:
    struct TState;
    std::unique_ptr<TState> state_;
};

} // namespace installer
