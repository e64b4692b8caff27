#include "MissionInstall.h"

#include "IoError.h"
#include "MissionRecord.h"
#include "State.h"
#include "platform/Platform.h"

namespace installer {

namespace {

void RequireHomeDir() {
    // An empty HomeDir would put the data files at the file system's root.
    if (State().HomeDir.empty())
        throw InstallError(
            "Tamarvell's own folder is not known, so its data files cannot be found");
}

void ShowDone(ProgressBar& bar) {
    for (int i = 0; i < kFullBarUpdates; ++i)
        bar.SetPosition(100);
    bar.SetPosition(0);
}

void Patch(const std::string& templateFile, const TMissionRecord& record) {
    platform::File file = platform::OpenExisting(templateFile, platform::Access::ReadWrite);
    if (platform::FileSize(file) < MissionPatchOffset + TMissionRecord::kSize)
        throw InstallError("The mission template \"" + templateFile +
                           "\" is too short to hold a mission record");
    platform::Seek(file, MissionPatchOffset);
    platform::Write(file, record.bytes.data(), record.bytes.size());
    platform::Close(file);
}

} // namespace

void Make(const std::optional<std::string>& selectedEntry, ProgressBar& bar) {
    if (!State().GameChosen)
        return;
    RequireHomeDir();
    const std::string gameFile = platform::GamePath(GameMissionFile());
    platform::CheckReplaceable(gameFile);
    const std::optional<TMissionRecord> record =
        selectedEntry ? RecordForEntry(*selectedEntry) : std::nullopt;
    if (!record) {
        throw InstallError(selectedEntry
                               ? "No mission is known for the map \"" + *selectedEntry + "\""
                               : std::string("No map is selected"));
    }
    bar.SetPosition(50);
    const std::string templateFile = TemplateFile();
    Patch(templateFile, *record);
    platform::ReplaceWithCopy(templateFile, gameFile);
    ShowDone(bar);
}

void Restore(ProgressBar& bar) {
    if (!State().GameChosen)
        return;
    RequireHomeDir();
    const std::string gameFile = platform::GamePath(GameMissionFile());
    platform::CheckReplaceable(gameFile);
    bar.SetPosition(50);
    platform::ReplaceWithCopy(DefaultMissionFile(), gameFile);
    ShowDone(bar);
}

} // namespace installer
