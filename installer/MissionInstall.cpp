#include "MissionInstall.h"

#include "InstallRecord.h"
#include "IoError.h"
#include "MissionRecord.h"
#include "State.h"
#include "platform/Copies.h"
#include "platform/Faults.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ShownText.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace installer {

namespace {

using platform::Kind;
using platform::Summary;

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.find_last_of("\\/"));
}

// Runs step on a file of the game's or the record; a failure names the file.
template <class Step> decltype(auto) On(TFileRole role, const std::string& path, Step&& step) {
    return Concerning(role, platform::ShownPath(path), std::forward<Step>(step));
}

// The game file and its kept original as they are, against the record.
struct TLook {
    std::string gameFile;
    std::string keptPath; // where the kept original is or would be
    platform::Entry kept; // what is there
    bool known = false;   // the record holds this game
    // No game file, or one that Tamarvell installed and is not the game's own: nothing to keep.
    bool gameOurs = false;
    // The kept name holds a file that Tamarvell kept; and it holds the game file's bytes.
    bool keptOurs = false;
    bool keptIsGame = false;
};

// Whether a regular file of entry's size at path is in the record as role; hashed only where the
// record holds a file of that size.
bool InRecord(const TInstallRecord& record, TRecordRole role, const std::string& gameFile,
              const std::string& path, const platform::Entry& entry,
              std::optional<Summary>& summary) {
    if (entry.kind != Kind::File)
        return false;
    for (const TRecordEntry& noted : record.entries) {
        if (noted.role == role && noted.gameFile == gameFile && noted.summary.size == entry.size) {
            if (!summary)
                summary = platform::SummaryOf(path);
            return Holds(record, role, gameFile, *summary);
        }
    }
    return false;
}

TLook Look(const std::string& gameFile, const TInstallRecord& record) {
    TLook look;
    look.gameFile = gameFile;
    // The kept original as spelled, else in whatever case it is there.
    const std::vector<std::string> spellings = platform::Spellings(gameFile + kKeptSuffix);
    look.keptPath = spellings.empty() ? gameFile + kKeptSuffix : spellings.front();
    look.kept =
        On(TFileRole::KeptFile, look.keptPath, [&] { return platform::Inspect(look.keptPath); });
    const platform::Entry game =
        On(TFileRole::GameFile, gameFile, [&] { return platform::Inspect(gameFile); });
    // A link to nothing is no mission file: nothing to keep.
    const bool hasGame = game.kind != Kind::None && game.kind != Kind::LinkToNothing;
    look.known = Knows(record, gameFile);
    if (!look.known) {
        // As before the record: a regular file with something in it at the kept name is the
        // kept original, and the game file beside it Tamarvell's.
        look.keptOurs = look.kept.kind == Kind::File && look.kept.size > 0;
        look.gameOurs = !hasGame || look.keptOurs;
        return look;
    }
    std::optional<Summary> gameSummary, keptSummary;
    On(TFileRole::GameFile, gameFile, [&] {
        // The game's own file that Restore brought back from the kept original is the game's
        // again.
        look.gameOurs =
            !hasGame ||
            (InRecord(record, TRecordRole::Installed, gameFile, gameFile, game, gameSummary) &&
             !InRecord(record, TRecordRole::Kept, gameFile, gameFile, game, gameSummary));
    });
    look.keptOurs = On(TFileRole::KeptFile, look.keptPath, [&] {
        return InRecord(record, TRecordRole::Kept, gameFile, look.keptPath, look.kept, keptSummary);
    });
    if (look.keptOurs && game.kind == Kind::File && game.size == look.kept.size) {
        if (!gameSummary)
            gameSummary =
                On(TFileRole::GameFile, gameFile, [&] { return platform::SummaryOf(gameFile); });
        look.keptIsGame = *gameSummary == *keptSummary;
    }
    return look;
}

enum class TKeep { Nothing, New, Replace };

// What keeping the game file takes before it is replaced. Something at the kept name that
// Tamarvell did not put there, beside a game file it did not install, stops the operation: the
// game file is never replaced unkept, and the player's file is not Tamarvell's to overwrite.
TKeep KeepingFor(const TLook& look) {
    if (look.gameOurs)
        return TKeep::Nothing;
    if (look.kept.kind == Kind::None)
        return TKeep::New;
    if (look.keptOurs)
        return look.keptIsGame ? TKeep::Nothing : TKeep::Replace;
    throw InstallError(Quoted(look.keptPath) + " is " + platform::Described(look.kept) +
                       " that Tamarvell did not put there, where it keeps the game's own mission "
                       "file " +
                       Quoted(look.gameFile) + " before replacing it; move it away first");
}

TInstallRecord ReadRecordFile() {
    const std::string recordFile = RecordFile();
    return On(TFileRole::Record, recordFile, [&] { return ReadRecord(recordFile); });
}

void WriteRecordFile(const TInstallRecord& record) {
    const std::string recordFile = RecordFile();
    On(TFileRole::Record, recordFile, [&] { WriteRecord(recordFile, record); });
}

// The game file that Make and Restore replace, once the checks they share have passed, and how
// it looks; nothing is changed by them.
TLook ReplaceableGameFile() {
    // An empty HomeDir would put the data files at the file system's root.
    if (State().HomeDir.empty())
        throw InstallError(
            "Tamarvell's own folder is not known, so its data files cannot be found");
    const std::string gameFile = platform::GamePath(GameMissionFile());
    // The folder first: a file chosen outside any game has none, and one that may not be written
    // stops Make before its bar moves.
    const std::string levelFolder = FolderOf(gameFile);
    On(TFileRole::LevelFolder, levelFolder, [&] { platform::CheckFolderWritable(levelFolder); });
    On(TFileRole::GameFile, gameFile, [&] { platform::CheckReplaceable(gameFile); });
    // The record and the files as one moment of another Tamarvell's work shows them.
    const platform::TFolderLock lock(State().HomeDir);
    TLook look = Look(gameFile, ReadRecordFile());
    KeepingFor(look);
    return look;
}

void ShowDone(ProgressBar& bar) {
    for (int i = 0; i < kFullBarUpdates; ++i)
        bar.SetPosition(100);
    bar.SetPosition(0);
}

// What is installed: an open file from its current position, with an overlay.
struct TSource {
    platform::File file;
    platform::Overlay overlay;
};

// Replaces gameFile with the source that open gives, told whether the kept name then holds the
// kept original. With the folder's lock held, so that another Tamarvell's record and steps
// wait: the game's own file is kept first, and the record learns of each file before it takes
// its name, so that a kill at any moment leaves a record that knows what is there.
void Install(const std::string& gameFile,
             const std::function<TSource(const std::string& kept, bool keptOurs)>& open) {
    const platform::TFolderLock lock(State().HomeDir);
    const std::string recordFile = RecordFile();
    On(TFileRole::Record, recordFile, [&] { platform::RemoveLeftovers(recordFile); });
    On(TFileRole::GameFile, gameFile, [&] { platform::RemoveLeftovers(gameFile); });
    TInstallRecord record = ReadRecordFile();
    // Looked at again: another Tamarvell, or the player, may have changed something since.
    TLook look = Look(gameFile, record);
    On(TFileRole::KeptFile, look.keptPath, [&] { platform::RemoveLeftovers(look.keptPath); });
    const auto noteKept = [&](const Summary& summary) {
        Note(record, TRecordRole::Kept, gameFile, summary);
        WriteRecordFile(record);
    };
    bool keptOurs = look.keptOurs;
    for (int looks = 1;; ++looks) {
        const TKeep keep = KeepingFor(look);
        if (keep == TKeep::Nothing)
            break;
        const bool kept = On(TFileRole::KeptFile, look.keptPath, [&] {
            if (keep == TKeep::New)
                return platform::CopyUnlessPresent(gameFile, look.keptPath, noteKept);
            platform::ReplaceWithCopy(gameFile, look.keptPath, noteKept);
            return true;
        });
        if (!kept) {
            // Something came at the kept name meanwhile: looked at again.
            if (looks == 3)
                throw InstallError("Something keeps coming at " + Quoted(look.keptPath) +
                                   " while Tamarvell keeps the game's own mission file there; "
                                   "try again once nothing else changes the game's files");
            look = Look(gameFile, record);
            keptOurs = look.keptOurs;
            continue;
        }
        keptOurs = true;
        break;
    }
    // A game from before the record: it starts with the kept original there and the game file
    // as Tamarvell's, so that a kill before the new file is in place leaves both as they count.
    if (!look.known && look.keptOurs) {
        Note(record, TRecordRole::Kept, gameFile, On(TFileRole::KeptFile, look.keptPath, [&] {
                 return platform::SummaryOf(look.keptPath);
             }));
        On(TFileRole::GameFile, gameFile, [&] {
            if (platform::Inspect(gameFile).kind == Kind::File)
                Note(record, TRecordRole::Installed, gameFile, platform::SummaryOf(gameFile));
        });
    }
    TSource source = open(look.keptPath, keptOurs);
    On(TFileRole::GameFile, gameFile, [&] {
        platform::ReplaceWithCopy(source.file, gameFile, source.overlay,
                                  [&](const Summary& summary) {
                                      Note(record, TRecordRole::Installed, gameFile, summary);
                                      WriteRecordFile(record);
                                  });
    });
}

// Runs step on one of Tamarvell's own files; a failure names it, or the missing data folder.
template <class Step> decltype(auto) OnOwn(TFileRole role, const std::string& path, Step&& step) {
    return OnDataFile(role, path, DataFolder(), std::forward<Step>(step));
}

void Patch(const std::string& templateFile, const TMissionRecord& record) {
    OnOwn(TFileRole::Template, templateFile, [&] {
        platform::File file = platform::OpenExisting(templateFile, platform::Access::ReadWrite);
        if (platform::FileSize(file) < MissionPatchOffset + TMissionRecord::kSize)
            throw InstallError("The mission template " + Quoted(platform::ShownPath(templateFile)) +
                                   " is too short to hold a mission record",
                               TProblem::TooShort);
        platform::Seek(file, MissionPatchOffset);
        platform::Write(file, record.bytes.data(), record.bytes.size());
        platform::Close(file);
    });
}

} // namespace

void Make(const std::optional<std::string>& selectedEntry, ProgressBar& bar) {
    if (!State().GameChosen)
        return;
    const std::string gameFile = ReplaceableGameFile().gameFile;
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
    platform::File source = OnOwn(TFileRole::Template, templateFile, [&] {
        return platform::OpenExisting(templateFile, platform::Access::Read);
    });
    const std::string_view recordBytes(reinterpret_cast<const char*>(record->bytes.data()),
                                       record->bytes.size());
    Install(gameFile, [&](const std::string&, bool) {
        return TSource{std::move(source), {MissionPatchOffset, recordBytes}};
    });
    ShowDone(bar);
}

void Restore(ProgressBar& bar) {
    if (!State().GameChosen)
        return;
    const TLook look = ReplaceableGameFile();
    // The default copy; only where there is none, the game's kept original.
    const std::string defaultFile = DefaultMissionFile();
    std::optional<platform::File> from;
    OnOwn(TFileRole::DefaultCopy, defaultFile, [&] {
        if (platform::Exists(defaultFile)) {
            from = platform::OpenExisting(defaultFile, platform::Access::Read);
            if (platform::FileSize(*from) == 0)
                throw InstallError("The default mission file " +
                                       Quoted(platform::ShownPath(defaultFile)) +
                                       " is empty, so there is nothing to restore",
                                   TProblem::Empty);
        } else if (!look.keptOurs) {
            // Neither: told as the missing default copy.
            platform::OpenExisting(defaultFile, platform::Access::Read);
        }
    });
    bar.SetPosition(50);
    Install(look.gameFile, [&](const std::string& kept, bool keptOurs) {
        if (from)
            return TSource{std::move(*from), {}};
        if (keptOurs) {
            return TSource{On(TFileRole::KeptFile, kept,
                              [&] { return platform::OpenExisting(kept, platform::Access::Read); }),
                           {}};
        }
        return TSource{
            OnOwn(TFileRole::DefaultCopy, defaultFile,
                  [&] { return platform::OpenExisting(defaultFile, platform::Access::Read); }),
            {}};
    });
    ShowDone(bar);
}

void SweepLevelFolder() {
    // Quiet: the next Make or Restore does the same and tells what fails.
    try {
        const std::string gameFile = platform::GamePath(GameMissionFile());
        platform::RemoveLeftovers(gameFile);
        platform::RemoveLeftovers(gameFile + kKeptSuffix);
    } catch (const std::exception&) {
    }
}

} // namespace installer
