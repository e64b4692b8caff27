#include "MissionInstall.h"

#include "IoError.h"
#include "MissionRecord.h"
#include "State.h"
#include "platform/Copies.h"
#include "platform/Faults.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <string_view>

namespace installer {

namespace {

// The game file that Make and Restore replace, once the checks they share have passed;
// nothing is changed by them.
std::string ReplaceableGameFile() {
    // An empty HomeDir would put the data files at the file system's root.
    if (State().HomeDir.empty())
        throw InstallError(
            "Tamarvell's own folder is not known, so its data files cannot be found");
    std::string gameFile = platform::GamePath(GameMissionFile());
    platform::CheckReplaceable(gameFile);
    return gameFile;
}

void ShowDone(ProgressBar& bar) {
    for (int i = 0; i < kFullBarUpdates; ++i)
        bar.SetPosition(100);
    bar.SetPosition(0);
}

// The kept original of gameFile: one that is there already, in whatever case, or else the
// game file's own name with the suffix.
std::string KeptFileFor(const std::string& gameFile) {
    const std::string present = platform::GamePath(GameMissionFile() + kKeptSuffix);
    return platform::Exists(present) ? present : gameFile + kKeptSuffix;
}

// Replaces gameFile with a copy of source (from its current position), keeping the game's
// own file first the first time.
void Install(platform::File& source, const std::string& gameFile,
             const platform::Overlay& overlay) {
    platform::RemoveLeftovers(gameFile);
    if (platform::Exists(gameFile)) {
        const std::string kept = KeptFileFor(gameFile);
        if (!platform::Exists(kept))
            platform::CopyUnlessPresent(gameFile, kept);
    }
    platform::ReplaceWithCopy(source, gameFile, overlay);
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
    const std::string gameFile = ReplaceableGameFile();
    const std::optional<TMissionRecord> record =
        selectedEntry ? RecordForEntry(*selectedEntry) : std::nullopt;
    if (!record) {
        throw InstallError(selectedEntry ? "No mission is known for the map \"" +
                                               platform::ShownText(*selectedEntry) + "\""
                                         : std::string("No map is selected"));
    }
    bar.SetPosition(50);
    const std::string templateFile = TemplateFile();
    Patch(templateFile, *record);
    TAMARVELL_PAUSE_POINT();
    // The template as it is now, with this Make's record: another Make may have patched it
    // since.
    platform::File source = platform::OpenExisting(templateFile, platform::Access::Read);
    const std::string_view recordBytes(reinterpret_cast<const char*>(record->bytes.data()),
                                       record->bytes.size());
    Install(source, gameFile, {MissionPatchOffset, recordBytes});
    ShowDone(bar);
}

void Restore(ProgressBar& bar) {
    if (!State().GameChosen)
        return;
    const std::string gameFile = ReplaceableGameFile();
    // The default copy; only where there is none, the game's kept original.
    std::string source = DefaultMissionFile();
    if (!platform::Exists(source)) {
        if (const std::string kept = KeptFileFor(gameFile); platform::Exists(kept))
            source = kept;
    }
    platform::File from = platform::OpenExisting(source, platform::Access::Read);
    if (platform::FileSize(from) < MissionPatchOffset + TMissionRecord::kSize)
        throw InstallError("The mission file \"" + source +
                           "\" is too short to be a whole mission file");
    bar.SetPosition(50);
    Install(from, gameFile, {});
    ShowDone(bar);
}

} // namespace installer
