#include "Finders.h"

#include "SteamLibraries.h"
#include "installer/platform/Folders.h"

#include <optional>

namespace installer {

std::vector<TFoundCopy> FindCopiesWithin(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const std::string home = platform::HomeFolder();
    if (home.empty())
        return {};
    return FindSteamGames(home, deadline);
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
