/*
 * Finds installed copies of the game on disk by looking for its executable inside a GameData
 * folder, whatever the case of the names. One path tests a single folder or derives it from an
 * executable's path; the other walks down from a folder or a prefix's drive_c, bounded by depth
 * and by a budget of listed folders. Both give the copy's folder as a real path, and an unusable
 * starting path or a search without a match gives an empty result.
 */
#include "WinePrefixes.h"

#include "FoundCopy.h"
#include "LauncherPaths.h"
#include "installer/CaseInsensitive.h"

#include "installer/platform/Folders.h"
#include "installer/platform/Paths.h"

#include <algorithm>
#include <optional>
#include <set>

namespace installer {

namespace {

// The game's executable in folder/name when name is GameData in any case, else empty.
std::string ExecutableIn(const std::string& folder, const std::string& name) {
    if (!EqualsIgnoringCase(name, kGameDataFolder))
        return {};
    const std::string executable = platform::GamePath(folder + "/" + name + "/" + kExecutableName);
    return platform::IsRegularFile(executable) ? executable : std::string();
}

// Appends the game's folders at or below folder, to depth, while budget lasts. Each folder is
// listed once: its GameData is found in that listing, not looked up from the root again.
void Collect(const std::string& folder, int depth, int& budget, std::vector<std::string>& found) {
    // The budget is shared by the whole recursion and counts listings: entered with 1, this call
    // still lists its folder but leaves 0, so no child is visited.
    if (--budget < 0)
        return;
    const std::vector<std::string> names = platform::SubFolders(folder);
    for (const std::string& name : names) {
        if (!ExecutableIn(folder, name).empty()) {
            if (std::optional<std::string> real = platform::RealPath(folder))
                found.push_back(std::move(*real));
            // Nothing below a game folder is searched, even when its real path could not be had.
            return;
        }
    }
    if (depth <= 0)
        return;
    for (const std::string& name : names) {
        if (budget <= 0)
            return;
        if (platform::IsUsablePath(name))
            Collect(folder + "/" + name, depth - 1, budget, found);
    }
}

// Symbolic links can lead two walked paths to one real folder; the first occurrence keeps its
// place.
std::vector<std::string> Once(const std::vector<std::string>& folders) {
    std::vector<std::string> unique;
    std::set<std::string> seen;
    for (const std::string& folder : folders) {
        if (seen.insert(folder).second)
            unique.push_back(folder);
    }
    return unique;
}

} // namespace

std::string GameFolderAt(const std::string& folder) {
    if (!IsUsableAbsolutePath(folder))
        return {};
    const std::string executable = platform::GamePath(folder + "/" + kExecutableInCopy);
    if (!platform::IsRegularFile(executable))
        return {};
    return platform::RealPath(folder).value_or("");
}

// For /g/GameData/BattlefrontII.exe this tests /g first; for another program, such as
// /g/Start.exe, it tests the folder holding it.
std::string GameFolderOfExecutable(const std::string& executable) {
    if (!IsUsableAbsolutePath(executable) || executable.back() == '/')
        return {};
    const std::string folder = ParentOf(executable);
    if (EqualsIgnoringCase(NameOf(executable), kExecutableName) &&
        EqualsIgnoringCase(NameOf(folder), kGameDataFolder) && folder != "/") {
        if (std::string game = GameFolderAt(ParentOf(folder)); !game.empty())
            return game;
    }
    return GameFolderAt(folder);
}

bool HasDriveC(const std::string& prefix) {
    if (!IsUsableAbsolutePath(prefix))
        return false;
    const std::vector<std::string> names = platform::SubFolders(prefix);
    return std::find(names.begin(), names.end(), "drive_c") != names.end();
}

std::vector<std::string> GameFoldersInPrefix(const std::string& prefix) {
    std::vector<std::string> found;
    if (!IsUsableAbsolutePath(prefix))
        return found;
    const std::string driveC = prefix + "/drive_c";
    // One budget serves all the matching folders of the drive, so a large one listed early leaves
    // less for those after it.
    int budget = kFolderBudget;
    for (const std::string& name : platform::SubFolders(driveC)) {
        const std::string lower = LowerCase(name);
        // Matching only the start also takes in "Program Files (x86)". In "GOG Games", depth 1
        // covers that folder and its direct children.
        if (lower.rfind("program files", 0) == 0)
            Collect(driveC + "/" + name, kInstallDepth, budget, found);
        else if (lower == "gog games")
            Collect(driveC + "/" + name, 1, budget, found);
    }
    return Once(found);
}

std::vector<std::string> GameFoldersBelow(const std::string& folder, int depth) {
    std::vector<std::string> found;
    int budget = kFolderBudget;
    if (IsUsableAbsolutePath(folder))
        Collect(folder, depth, budget, found);
    return Once(found);
}

} // namespace installer
