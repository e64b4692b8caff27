#include "State.h"

#include "platform/Platform.h"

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
    State().LevelDir.clear();
    State().HomeDir = platform::CurrentDirectory();
}

void ChooseGame(std::string_view executable) {
    State().GameChosen = true;
    State().LevelDir = LevelFolderOf(executable);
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

} // namespace installer
