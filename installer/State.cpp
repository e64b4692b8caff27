#include "State.h"

#include "IoError.h"
#include "MissionInstall.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <utility>

namespace installer {

TInstallerState& State() {
    static TInstallerState state;
    return state;
}

std::string LevelFolderOf(std::string_view executable) {
    // The whole file name goes, whatever its length; both separators count, so a POSIX path
    // from a file dialog works too.
    const std::size_t separator = executable.find_last_of("\\/");
    const std::size_t keep = separator == std::string_view::npos ? 0 : separator + 1;
    return std::string(executable.substr(0, keep)) + "data\\_lvl_pc\\";
}

void ActivationReset() {
    std::string home = platform::CurrentDirectory();
    // Checked before the state changes, so a refused folder leaves no HomeDir to build on.
    if (!platform::IsUsablePath(home))
        throw InstallError("Tamarvell's folder \"" + home +
                           "\" holds a backslash in a name, which Tamarvell cannot use on this "
                           "system; start Tamarvell from a folder without one");
    State().LevelDir.clear();
    State().HomeDir = std::move(home);
}

void ChooseGame(std::string_view executable) {
    if (!platform::IsUsablePath(executable))
        throw InstallError("The path \"" + std::string(executable) +
                           "\" holds a backslash in a name, which no folder of the game holds; "
                           "choose a BattlefrontII.exe whose path has none");
    State().GameChosen = true;
    State().LevelDir = LevelFolderOf(executable);
    // What a killed run left goes now, not only at the next Make, which may never come.
    SweepLevelFolder();
}

std::string GameMissionFile() {
    return State().LevelDir + "mission.lvl";
}
std::string TemplateFile() {
    return State().HomeDir + "\\data\\new\\mission.lvl";
}
std::string DefaultMissionFile() {
    return State().HomeDir + "\\data\\old\\mission.lvl";
}
std::string RecordFile() {
    return State().HomeDir + "\\data\\installed-and-kept.txt";
}
std::string DataFolder() {
    return State().HomeDir + "\\data";
}

TDataFolders ShownDataFolders() noexcept {
    try {
        const std::string home =
            State().HomeDir.empty() ? platform::CurrentDirectory() : State().HomeDir;
        return {platform::ShownPath(home + "\\data"), platform::ShownPath(home + "\\data\\new"),
                platform::ShownPath(home + "\\data\\old")};
    } catch (const std::exception&) {
        // Named as the seed names them, relative to Tamarvell's folder.
        return {platform::ShownPath("data"), platform::ShownPath("data\\new"),
                platform::ShownPath("data\\old")};
    }
}

void ConcernsDataFile(FileError& error, TFileRole role, const std::string& path,
                      const std::string& dataFolder) {
    const auto* io = dynamic_cast<const IoError*>(&error);
    if (io && (io->code() == 2 || io->code() == 3) && error.role() == TFileRole::Unknown) {
        bool folderThere = true;
        try {
            folderThere = platform::Exists(dataFolder);
        } catch (const std::exception&) {
        }
        if (!folderThere)
            return error.Concerns(TFileRole::DataFolder, platform::ShownPath(dataFolder));
    }
    error.Concerns(role, platform::ShownPath(path));
}

} // namespace installer
