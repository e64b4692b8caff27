#include "Finders.h"

#include "InstalledCopies.h"
#include "SteamLibraries.h"
#include "installer/platform/Folders.h"

#include <algorithm>
#include <optional>

namespace installer {

std::vector<TFoundCopy> FindCopiesWithin(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Both searches run meanwhile, each against the one deadline.
    TInstalledSearch installed;
    std::vector<TFoundCopy> copies = FindSteamGames(platform::HomeFolder(), deadline);
    for (TFoundCopy& copy : installed.Copies(deadline)) {
        if (std::none_of(copies.begin(), copies.end(), [&](const TFoundCopy& found) {
                return found.executable == copy.executable;
            }))
            copies.push_back(std::move(copy));
    }
    return copies;
}

TFoundCopy CopyOf(const std::string& executable, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    TFoundCopy chosen;
    chosen.executable = executable;
    const std::string home = platform::HomeFolder();
    if (home.empty())
        return chosen;
    return SteamCopyOf(home, executable, deadline).value_or(chosen);
}

} // namespace installer
