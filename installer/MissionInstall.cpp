#include "MissionInstall.h"

#include "IoError.h"
#include "MissionRecord.h"
#include "State.h"
#include "platform/Copies.h"
#include "platform/Faults.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace installer {

namespace {

// The shortest a mission file can be: the template's record must fit.
constexpr std::uint64_t kWholeSize = MissionPatchOffset + TMissionRecord::kSize;

// What entry is, as the error box names it; empty for a whole kept original: a regular file,
// links followed, at least as long as a mission file.
std::string NotWhole(const platform::Entry& entry) {
    std::string what;
    switch (entry.kind) {
    case platform::Kind::File:
        if (entry.size >= kWholeSize)
            return "";
        what = entry.size == 0 ? "an empty file"
                               : "a file of " + std::to_string(entry.size) +
                                     " bytes, too short to be a whole mission file";
        break;
    case platform::Kind::Folder:
        what = "a folder";
        break;
    case platform::Kind::NamedPipe:
        what = "a named pipe";
        break;
    case platform::Kind::Socket:
        what = "a socket";
        break;
    case platform::Kind::Device:
        what = "a device";
        break;
    case platform::Kind::LinkToNothing:
        return "a link to nothing";
    case platform::Kind::None:
        return "";
    }
    return entry.link ? "a link to " + what : what;
}

// The kept original of a game file, where it is or would be.
struct Kept {
    std::string path;
    bool present = false;
};

// The kept original of gameFile: the one there already, in whatever case, or else the game
// file's own name with the suffix. Anything else at that name is the player's and stays; so
// that the game file is never replaced unkept, that stops the operation, in words.
Kept KeptOriginal(const std::string& gameFile) {
    Kept kept{gameFile + kKeptSuffix, false};
    for (const std::string& path : platform::Spellings(kept.path)) {
        if (const std::string what = NotWhole(platform::Inspect(path)); !what.empty())
            throw InstallError("\"" + path + "\" is " + what +
                               ", where Tamarvell keeps the game's own mission file; move it "
                               "away first");
        if (!kept.present)
            kept = {path, true};
    }
    return kept;
}

// The game file that Make and Restore replace, once the checks they share have passed;
// nothing is changed by them.
std::string ReplaceableGameFile() {
    // An empty HomeDir would put the data files at the file system's root.
    if (State().HomeDir.empty())
        throw InstallError(
            "Tamarvell's own folder is not known, so its data files cannot be found");
    std::string gameFile = platform::GamePath(GameMissionFile());
    platform::CheckReplaceable(gameFile);
    KeptOriginal(gameFile);
    return gameFile;
}

void ShowDone(ProgressBar& bar) {
    for (int i = 0; i < kFullBarUpdates; ++i)
        bar.SetPosition(100);
    bar.SetPosition(0);
}

// Whether gameFile holds something to keep: a link to nothing is no mission file, and goes
// like one that is missing.
bool HasGameFile(const std::string& gameFile) {
    const platform::Kind kind = platform::Inspect(gameFile).kind;
    return kind != platform::Kind::None && kind != platform::Kind::LinkToNothing;
}

// Replaces gameFile with a copy of source (from its current position), keeping the game's
// own file first the first time.
void Install(platform::File& source, const std::string& gameFile,
             const platform::Overlay& overlay) {
    platform::RemoveLeftovers(gameFile);
    if (HasGameFile(gameFile)) {
        // Looked at again: another Tamarvell, or the player, may have put one there since.
        const Kept kept = KeptOriginal(gameFile);
        if (!kept.present && !platform::CopyUnlessPresent(gameFile, kept.path))
            KeptOriginal(gameFile);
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
    platform::PausePoint();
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
        if (const Kept kept = KeptOriginal(gameFile); kept.present)
            source = kept.path;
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
