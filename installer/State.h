#pragma once

#include "IoError.h"

#include <string>
#include <string_view>

namespace installer {

// The installer's state for one run. The window is its only writer, through the functions
// below; tests start each case from a fresh value.
struct TInstallerState {
    // The user has confirmed a file in the open dialog at least once.
    bool GameChosen = false;
    // The game's level folder; ends with a separator once set.
    std::string LevelDir;
    // The working directory read at the activation reset.
    std::string HomeDir;
};

TInstallerState& State();

// The game's level folder for the chosen executable: its folder plus "data\_lvl_pc\".
std::string LevelFolderOf(std::string_view executable);

// Empties LevelDir and sets HomeDir to the current directory; GameChosen is kept. Throws
// InstallError, changing nothing, when the system cannot use the directory's name as the
// installer's paths spell it (on POSIX: a backslash in it).
void ActivationReset();
// Sets GameChosen and derives LevelDir from the chosen executable. Throws InstallError,
// changing nothing, when the system cannot use the path (on POSIX: a backslash in it).
void ChooseGame(std::string_view executable);

// The three files of Make and Restore, built afresh from the state on each call.
std::string GameMissionFile();
std::string TemplateFile();
std::string DefaultMissionFile();
// Tamarvell's record of what it installed into games and kept of theirs, in its own folder.
std::string RecordFile();
// The folder that holds those files and the map list.
std::string DataFolder();

// Tamarvell's data folder and the folders of its template and default copy, as the system
// spells them, for the words of a failure: below HomeDir, or before the activation reset below
// the current directory, from which the map list is read.
struct TDataFolders {
    std::string data;
    std::string templates;
    std::string defaults;
};
TDataFolders ShownDataFolders() noexcept;

// Names error's file: path, one of Tamarvell's files in dataFolder, whose is role; where it is
// missing because the data folder is, the data folder. Installer paths, shown as the system
// spells them.
void ConcernsDataFile(FileError& error, TFileRole role, const std::string& path,
                      const std::string& dataFolder);

// Runs step on one of Tamarvell's files, as ConcernsDataFile names it on a failure.
template <class Step>
decltype(auto) OnDataFile(TFileRole role, const std::string& path, const std::string& dataFolder,
                          Step&& step) {
    try {
        return step();
    } catch (FileError& error) {
        ConcernsDataFile(error, role, path, dataFolder);
        throw;
    }
}

} // namespace installer
