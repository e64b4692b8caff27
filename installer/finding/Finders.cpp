/*
 * Merges what the Steam, installed-copy and Wine searches return into one list, or matches a
 * single executable against Steam's and Wine's. Both entry points turn the limit into one deadline
 * at the start, so their waits share it instead of adding up. The Wine search is started before
 * Steam's is waited for and collected last.
 */
#include "Finders.h"

#include "InstalledCopies.h"
#include "SteamLibraries.h"
#include "WineLaunchers.h"
#include "installer/platform/Folders.h"
#include "installer/platform/Paths.h"

#include <algorithm>
#include <optional>
#include <set>

namespace installer {

namespace {

// The copies of wine that those found before do not hold, after them: a copy two sources know
// keeps the first one's launch.
void AppendNew(std::vector<TFoundCopy>& copies, std::vector<TFoundCopy> wine) {
    // Inserting while appending also drops a folder that wine itself holds twice.
    std::set<std::string> seen;
    for (const TFoundCopy& copy : copies)
        seen.insert(copy.folder);
    for (TFoundCopy& copy : wine) {
        if (seen.insert(copy.folder).second)
            copies.push_back(std::move(copy));
    }
}

// Whether path lies in folder or below it.
bool Below(const std::string& path, const std::string& folder) {
    // The byte after the prefix must be a separator: /g/a holds /g/a/x but not /g/ab.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

} // namespace

std::vector<TFoundCopy> FindCopiesWithin(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Every search runs meanwhile, each against the one deadline.
    TInstalledSearch installed;
    const auto wine = StartWineSearch(WineHomesOfEnvironment());
    std::vector<TFoundCopy> copies = FindSteamGames(platform::HomeFolder(), deadline);
    for (TFoundCopy& copy : installed.Copies(deadline)) {
        if (std::none_of(copies.begin(), copies.end(), [&](const TFoundCopy& found) {
                return found.executable == copy.executable;
            }))
            copies.push_back(std::move(copy));
    }
    AppendNew(copies, FinishWineSearch(*wine, deadline));
    return copies;
}

TFoundCopy CopyOf(const std::string& executable, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    TFoundCopy chosen;
    chosen.executable = executable;
    const std::string home = platform::HomeFolder();
    // Without a home no search starts, and the copy keeps its Chosen source.
    if (home.empty())
        return chosen;
    const auto wine = StartWineSearch(WineHomesOfEnvironment());
    if (std::optional<TFoundCopy> steam = SteamCopyOf(home, executable, deadline))
        return *steam;
    const std::vector<TFoundCopy> others = FinishWineSearch(*wine, deadline);
    if (others.empty())
        return chosen;
    const std::optional<std::string> real = platform::RealPath(platform::GamePath(executable));
    if (!real)
        return chosen;
    for (TFoundCopy copy : others) {
        if (Below(*real, copy.folder)) {
            // The first copy in the list that holds the file wins; its folder and launch data
            // stay, but the executable keeps the caller's spelling.
            copy.executable = executable;
            return copy;
        }
    }
    return chosen;
}

} // namespace installer
