#include "RecordingBar.h"
#include "TempFolder.h"

#include "installer/InstallRecord.h"
#include "installer/IoError.h"
#include "installer/MissionInstall.h"
#include "installer/MissionRecord.h"
#include "installer/State.h"
#include "installer/platform/Copies.h"
#include "installer/platform/Faults.h"
#include "installer/platform/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace tamarvell::test {
namespace {

using installer::MissionPatchOffset;
using installer::State;
namespace faults = installer::platform::faults;
using faults::Op;

// The entry must be one with a known mission, since the result is used without a check.
std::string RecordText(const char* entry) {
    const auto record = installer::RecordForEntry(entry);
    return {record->bytes.begin(), record->bytes.end()};
}

// The bytes are taken by value, so the fixture's template stays as it is. Exactly 26 bytes are
// replaced, and what lies around them has to come through a Make unchanged.
std::string Patched(std::string bytes, const char* entry) {
    return bytes.replace(MissionPatchOffset, 26, RecordText(entry));
}

// "text" in double quotes, as the errors name a file. Appended piece by piece: GCC 12 at -O3
// sees a false overlap in "\"" + text.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    quoted += text;
    quoted += '"';
    return quoted;
}

std::vector<int> FullRun() {
    // The braces make one element with the value 50; parentheses would make 50 zeros. With three
    // full-bar updates, a complete run would be 50, 100, 100, 100, 0.
    std::vector<int> positions{50};
    positions.insert(positions.end(), installer::kFullBarUpdates, 100);
    positions.push_back(0);
    return positions;
}

// The game is not chosen by the fixture itself: each test first lays out the files it needs and
// then calls ChooseTheGame, or leaves that out to see the work refused.
class MissionInstall : public HomeAndGame {
  protected:
    void Make(const char* entry) { installer::Make(std::string(entry), bar); }
    void Restore() { installer::Restore(bar); }

    void WithOldGameFile() { WriteBytes(gameFile(), oldGameBytes); }

    fs::path keptFile() const { return levelDir() / kKept; }

    // Everything as it was before the operation: the game file's bytes, no temporary file; a
    // kept original only as a whole copy of the game file.
    void ExpectGameUntouched(const std::optional<std::string>& before) {
        // No value means that there was no game file before, and then the folder must be empty.
        if (before) {
            EXPECT_EQ(ReadBytes(gameFile()), *before);
            std::vector<std::string> names = Listing(levelDir());
            // A failure after the keeping step may leave the kept original. It is compared and
            // taken out of the names, so that anything else in the folder still fails the check.
            if (fs::exists(keptFile())) {
                EXPECT_EQ(ReadBytes(keptFile()), *before);
                names.erase(std::find(names.begin(), names.end(), kKept));
            }
            EXPECT_EQ(names, std::vector<std::string>{"mission.lvl"});
        } else {
            EXPECT_EQ(Listing(levelDir()), std::vector<std::string>{});
        }
    }

    static constexpr const char* kKept = "mission.lvl.before-tamarvell";

    // The positions add up over several operations, so a test that checks more than one run clears
    // them in between.
    RecordingBar bar;
};

TEST_F(MissionInstall, MakeWritesTheRecordAndInstallsTheTemplate) {
    WithOldGameFile();
    ChooseTheGame();
    Make("coruscant");

    const std::string patched = ReadBytes(templateFile());
    // The map's full name and the short "cor" must lead to the same record.
    EXPECT_EQ(patched, Patched(templateBytes, "cor"));
    // This spells the record out, independently of the code that builds it: 12 bytes of path, 6
    // single bytes and 8 of name make 26. The length is given because of the zero bytes. The
    // literal is split before "cor1_ctf" because the escape in front would take the "c" as another
    // hex digit.
    EXPECT_EQ(patched.substr(MissionPatchOffset, 26),
              std::string("cor\\cor1.lvl\x00\x04\x09\x00\x00\x00"
                          "cor1_ctf",
                          26));
    // The first byte after the record is still the template's.
    EXPECT_EQ(patched[MissionPatchOffset + 26], templateBytes[MissionPatchOffset + 26]);
    EXPECT_EQ(ReadBytes(gameFile()), patched);
    EXPECT_EQ(Listing(levelDir()), (std::vector<std::string>{"mission.lvl", kKept}));
    EXPECT_EQ(ReadBytes(keptFile()), oldGameBytes);
    EXPECT_EQ(bar.positions, FullRun());
}

TEST_F(MissionInstall, ASecondMakeLeavesNoTraceOfTheFirst) {
    ChooseTheGame();
    Make("jabba's palace");
    EXPECT_EQ(ReadBytes(gameFile()), Patched(templateBytes, "jab"));
    // The template already carries the first record here. Comparing with a freshly patched
    // template shows that none of it remains.
    Make("kashyyyk");
    EXPECT_EQ(ReadBytes(templateFile()), Patched(templateBytes, "kas"));
    EXPECT_EQ(ReadBytes(gameFile()), Patched(templateBytes, "kas"));
}

TEST_F(MissionInstall, RestoreCopiesTheDefaultWithOrWithoutAGameFile) {
    ChooseTheGame();
    Restore();
    EXPECT_EQ(ReadBytes(gameFile()), defaultBytes);
    EXPECT_EQ(bar.positions, FullRun());

    WithOldGameFile();
    // The recorder still holds the first run, which would make the comparison below fail.
    bar.positions.clear();
    Restore();
    EXPECT_EQ(ReadBytes(gameFile()), defaultBytes);
    // The first Restore found no game file, so only the second one kept it.
    EXPECT_EQ(Listing(levelDir()), (std::vector<std::string>{"mission.lvl", kKept}));
    EXPECT_EQ(ReadBytes(keptFile()), oldGameBytes);
    EXPECT_EQ(bar.positions, FullRun());
    // Restore reads the default copy and has no business with the template.
    EXPECT_EQ(ReadBytes(templateFile()), templateBytes);
}

TEST_F(MissionInstall, NothingHappensBeforeAGameIsChosen) {
    WithOldGameFile();
    installer::ActivationReset();
    // The paths would all resolve; only the missing choice stops the work.
    State().LevelDir = installer::LevelFolderOf((root / "game" / "BattlefrontII.exe").string());
    // Without a chosen game both calls return quietly: no error is expected, unlike for a missing
    // map.
    Make("coruscant");
    Restore();
    EXPECT_TRUE(bar.positions.empty());
    EXPECT_EQ(ReadBytes(templateFile()), templateBytes);
    ExpectGameUntouched(oldGameBytes);
}

TEST_F(MissionInstall, AReadOnlyGameFileStopsBothBeforeAnythingChanges) {
    WithOldGameFile();
    // On POSIX systems a rename may replace a read-only file, because it needs rights on the
    // folder only. The refusal therefore has to come from a check of the file itself.
    fs::permissions(gameFile(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ChooseTheGame();
    int code = 0;
    EXPECT_EQ(ErrorOf([&] { Make("coruscant"); }, &code), "File access denied");
    EXPECT_EQ(code, 5);
    EXPECT_EQ(ErrorOf([&] { Restore(); }, &code), "File access denied");
    // An untouched bar shows that the check comes before the first step, not halfway through.
    EXPECT_TRUE(bar.positions.empty());
    EXPECT_EQ(ReadBytes(templateFile()), templateBytes);
    ExpectGameUntouched(oldGameBytes);
}

TEST_F(MissionInstall, AnEntryWithoutAMissionIsRefusedBeforeAnythingChanges) {
    WithOldGameFile();
    ChooseTheGame();
    // No selection and an empty entry are different errors. Entries are matched as they stand, so
    // two letters or a capital are enough to be refused.
    const struct {
        std::optional<std::string> entry;
        const char* error;
    } cases[] = {
        {std::nullopt, "No map is selected"},
        {"", "No mission is known for the map \"\""},
        {"co", "No mission is known for the map \"co\""},
        {"Coruscant", "No mission is known for the map \"Coruscant\""},
        {"xyz", "No mission is known for the map \"xyz\""},
    };
    for (const auto& c : cases) {
        // This calls the installer directly, since the fixture's Make takes a C string and cannot
        // pass a missing entry.
        EXPECT_EQ(ErrorOf([&] { installer::Make(c.entry, bar); }), c.error);
        EXPECT_TRUE(bar.positions.empty());
        EXPECT_EQ(ReadBytes(templateFile()), templateBytes);
        ExpectGameUntouched(oldGameBytes);
    }
}

TEST_F(MissionInstall, MissingSourcesHaveTheirCodesAndLeaveTheGameFile) {
    WithOldGameFile();
    ChooseTheGame();
    // Make notices the missing template only after the bar has moved to 50, but before it touches
    // the game's folder.
    fs::remove(templateFile());
    int code = 0;
    EXPECT_EQ(ErrorOf([&] { Make("kas"); }, &code), "File not found");
    EXPECT_EQ(code, 2);
    EXPECT_EQ(bar.positions, std::vector<int>{50});
    // With the folder gone as well, the code changes from 2 to 3.
    fs::remove_all(root / "data" / "new");
    EXPECT_EQ(ErrorOf([&] { Make("kas"); }, &code), "Invalid filename");
    EXPECT_EQ(code, 3);
    // The failed Makes kept no original, so Restore has nothing to fall back on and reports the
    // missing default copy.
    fs::remove(defaultFile());
    EXPECT_EQ(ErrorOf([&] { Restore(); }, &code), "File not found");
    ExpectGameUntouched(oldGameBytes);
}

TEST_F(MissionInstall, AMissingLevelFolderStopsBeforeTheTemplateChanges) {
    // The template lies in the home and could still be patched. It must not be, so the game's side
    // has to be checked first.
    fs::remove_all(root / "game" / "data");
    ChooseTheGame();
    int code = 0;
    EXPECT_EQ(ErrorOf([&] { Make("kas"); }, &code), "Invalid filename");
    EXPECT_EQ(code, 3);
    EXPECT_EQ(ErrorOf([&] { Restore(); }, &code), "Invalid filename");
    EXPECT_TRUE(bar.positions.empty());
    EXPECT_EQ(ReadBytes(templateFile()), templateBytes);
}

TEST_F(MissionInstall, AShortTemplateIsNamedAndNotWritten) {
    WithOldGameFile();
    const std::string shortTemplate = templateBytes.substr(0, MissionPatchOffset + 25);
    WriteBytes(templateFile(), shortTemplate);
    ChooseTheGame();
    const std::string error = ErrorOf([&] { Make("kas"); });
    EXPECT_NE(error.find("too short"), std::string::npos) << error;
    // Named as the system spells it, not as the installer builds it.
    EXPECT_NE(error.find(templateFile().string() + "\" is too short"), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(templateFile()), shortTemplate);
    ExpectGameUntouched(oldGameBytes);
}

TEST_F(MissionInstall, AnUnknownHomeNeverBecomesTheRoot) {
    WithOldGameFile();
    ChooseTheGame();
    // Paths put together with an empty home would begin at the root of the file system. Both
    // operations must stop with the same message instead.
    State().HomeDir.clear();
    const std::string error = ErrorOf([&] { Make("kas"); });
    EXPECT_NE(error.find("not known"), std::string::npos) << error;
    EXPECT_EQ(ErrorOf([&] { Restore(); }), error);
    EXPECT_TRUE(bar.positions.empty());
    ExpectGameUntouched(oldGameBytes);
}

// The sites of the faults, by the ends of their files' paths.
constexpr const char* kTemplateSite = "new/mission.lvl";
// A site is matched by the end of its path. The template, the default copy and the game file are
// all called mission.lvl, so the folder in front tells them apart.
constexpr const char* kDefaultSite = "old/mission.lvl";
constexpr const char* kGameSite = "_lvl_pc/mission.lvl";
constexpr const char* kKeptSite = "mission.lvl.before-tamarvell";

// For an operation on the named file itself, not on a temporary one beside it.
faults::Site At(faults::Op op, const char* file) {
    return {op, file};
}
// On the temporary file that is to replace file.
faults::Site TempOf(faults::Op op, const char* file) {
    return {op, file, true};
}

struct FaultCase {
    const char* name;
    faults::Site site;
    // True runs Make, false runs Restore.
    bool make;
    std::vector<int> bar = {50}; // the positions the bar took before the failure
};

// GoogleTest finds this by the argument's type and prints the name in its messages, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class InjectedFault : public MissionInstall, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(InjectedFault, ShowsItsCodeAndLeavesTheGameFileAsItWas) {
    const FaultCase& c = GetParam();
    // The second round removes the game file, so the same fault also hits the path on which there
    // is nothing to keep.
    for (bool gameFileBefore : {true, false}) {
        // Faults after keeping leave a kept original: each round starts without one.
        fs::remove(keptFile());
        if (gameFileBefore)
            WithOldGameFile();
        else
            fs::remove(gameFile());
        ChooseTheGame();
        bar.positions.clear();
        // Armed last, so that the preparation above cannot set the fault off.
        faults::Arm(c.site, 101);
        int code = 0;
        const std::string error = ErrorOf([&] { c.make ? Make("kas") : Restore(); }, &code);
        EXPECT_EQ(error, "Disk full");
        EXPECT_EQ(code, 101);
        EXPECT_EQ(bar.positions, c.bar);
        // The template is not compared here: several of these faults strike after Make has patched
        // it.
        ExpectGameUntouched(gameFileBefore ? std::optional(oldGameBytes) : std::nullopt);
        // The next round writes and removes files again and must do so without the fault.
        faults::Clear();
    }
}

// Each case with and without a game file; where there is one, it is kept first.
INSTANTIATE_TEST_SUITE_P(
    MissionInstall, InjectedFault,
    ::testing::Values(FaultCase{"MakeOpenTemplate", At(Op::OpenToWrite, kTemplateSite), true},
                      FaultCase{"MakeTemplateSize", At(Op::Size, kTemplateSite), true},
                      FaultCase{"MakeSeek", At(Op::Seek, kTemplateSite), true},
                      FaultCase{"MakeWrite", At(Op::Write, kTemplateSite), true},
                      FaultCase{"MakeCloseTemplate", At(Op::Close, kTemplateSite), true},
                      FaultCase{"MakeOpenCopySource", At(Op::Open, kTemplateSite), true},
                      FaultCase{"MakeCreateTemp", TempOf(Op::CreateTemp, kGameSite), true},
                      FaultCase{"MakeReadSource", At(Op::Read, kTemplateSite), true},
                      FaultCase{"MakeCopyData", TempOf(Op::CopyData, kGameSite), true},
                      FaultCase{"MakeFlush", TempOf(Op::Flush, kGameSite), true},
                      FaultCase{"MakeCloseTemp", TempOf(Op::Close, kGameSite), true},
                      FaultCase{"MakeRename", TempOf(Op::Rename, kGameSite), true},
                      // Restore checks its source before the bar moves.
                      FaultCase{"RestoreOpenDefault", At(Op::Open, kDefaultSite), false, {}},
                      FaultCase{"RestoreDefaultSize", At(Op::Size, kDefaultSite), false, {}},
                      FaultCase{"RestoreCreateTemp", TempOf(Op::CreateTemp, kGameSite), false},
                      FaultCase{"RestoreReadSource", At(Op::Read, kDefaultSite), false},
                      FaultCase{"RestoreFlush", TempOf(Op::Flush, kGameSite), false},
                      FaultCase{"RestoreCloseTemp", TempOf(Op::Close, kGameSite), false},
                      FaultCase{"RestoreRename", TempOf(Op::Rename, kGameSite), false}),
    [](const auto& test) { return std::string(test.param.name); });

// From the second operation on, the game file is one that Tamarvell installed. Keeping that one
// would overwrite the only copy of the game's own file.
TEST_F(MissionInstall, TheFirstReplacementKeepsTheGameFileAndNothingChangesItAfterwards) {
    WithOldGameFile();
    ChooseTheGame();
    Make("kashyyyk");
    EXPECT_EQ(ReadBytes(keptFile()), oldGameBytes);
    Make("coruscant");
    Restore();
    EXPECT_EQ(ReadBytes(gameFile()), defaultBytes);
    EXPECT_EQ(ReadBytes(keptFile()), oldGameBytes);
    EXPECT_EQ(Listing(levelDir()), (std::vector<std::string>{"mission.lvl", kKept}));

    // A whole one that is there already is the player's: never replaced, whatever it holds.
    const std::string keptBefore = Filler(oldGameBytes.size(), 9);
    // The filler has the length of the old game file, so it passes as a whole mission file
    // although its bytes are different.
    WriteBytes(keptFile(), keptBefore);
    Make("kashyyyk");
    Restore();
    EXPECT_EQ(ReadBytes(keptFile()), keptBefore);
}

// The step that makes the kept original never replaces one that appeared meanwhile (a second
// Tamarvell, the player), whatever it is.
TEST_F(MissionInstall, KeepingNeverReplacesWhatIsThere) {
    WithOldGameFile();
    // The result tells the cases apart: true when the copy was made, false when the name was
    // already taken, whether by a file or by a folder.
    EXPECT_TRUE(installer::platform::CopyUnlessPresent(gameFile().string(), keptFile().string()));
    EXPECT_EQ(ReadBytes(keptFile()), oldGameBytes);
    WriteBytes(keptFile(), "the player's");
    EXPECT_FALSE(
        installer::platform::CopyUnlessPresent(templateFile().string(), keptFile().string()));
    EXPECT_EQ(ReadBytes(keptFile()), "the player's");
    fs::remove(keptFile());
    fs::create_directory(keptFile());
    EXPECT_FALSE(
        installer::platform::CopyUnlessPresent(templateFile().string(), keptFile().string()));
    EXPECT_TRUE(fs::is_directory(keptFile()));
    // The refused copies must not leave a temporary file behind either.
    EXPECT_EQ(Listing(levelDir()), (std::vector<std::string>{"mission.lvl", kKept}));
    EXPECT_EQ(ReadBytes(gameFile()), oldGameBytes);
}

// What Tamarvell did not put at the kept original's name is the player's: beside the game's own
// file it stays, and Make and Restore stop before anything changes, naming both files, with or
// without a default copy, so that the game file is never replaced unkept. Without a record (a
// game of the releases before it), a file with something in it is the kept original, whatever
// its length.
TEST_F(MissionInstall, WhatTamarvellDidNotKeepStopsBothBesideTheGamesOwnFile) {
    const struct {
        const char* name;
        bool known; // the record knows the game: Tamarvell kept another file before
        std::function<void(const fs::path&)> make;
        std::string what; // empty: it is the kept original, and nothing stops
    } things[] = {
        {"folder", false, [](const fs::path& at) { fs::create_directory(at); }, "a folder"},
        {"empty file", false, [](const fs::path& at) { WriteBytes(at, ""); }, "an empty file"},
        {"one byte, no record", false, [](const fs::path& at) { WriteBytes(at, "x"); }, ""},
        {"900000 bytes, no record", false,
         [&](const fs::path& at) { WriteBytes(at, Filler(900'000, 7)); }, ""},
        {"folder, known game", true, [](const fs::path& at) { fs::create_directory(at); },
         "a folder"},
        {"one byte, known game", true, [](const fs::path& at) { WriteBytes(at, "x"); },
         "a file of 1 bytes"},
        {"900000 bytes, known game", true,
         [&](const fs::path& at) { WriteBytes(at, Filler(900'000, 7)); }, "a file of 900000 bytes"},
    };
    const struct {
        const char* name;
        bool make;
        bool defaultCopy;
    } runs[] = {{"Make", true, true},
                {"Make without a default copy", true, false},
                {"Restore", false, true},
                {"Restore without a default copy", false, false}};
    for (const auto& thing : things) {
        for (const auto& run : runs) {
            SCOPED_TRACE(std::string(thing.name) + ", " + run.name);
            fs::remove(recordFile());
            WriteBytes(defaultFile(), defaultBytes);
            ChooseTheGame();
            if (thing.known) {
                // Kept once, and the player moved it away; the game has its own file again.
                WithOldGameFile();
                Make("kashyyyk");
                fs::remove(keptFile());
            }
            WithOldGameFile();
            if (!run.defaultCopy)
                fs::remove(defaultFile());
            thing.make(keptFile());
            const std::string thingBytes =
                fs::is_regular_file(keptFile()) ? ReadBytes(keptFile()) : "";
            bar.positions.clear();
            const std::string error = ErrorOf([&] { run.make ? Make("kashyyyk") : Restore(); });
            const std::string game = installer::platform::GamePath(installer::GameMissionFile());
            if (thing.what.empty()) {
                EXPECT_EQ(error, "");
                EXPECT_EQ(ReadBytes(gameFile()), run.make          ? Patched(templateBytes, "kas")
                                                 : run.defaultCopy ? defaultBytes
                                                                   : thingBytes);
            } else {
                EXPECT_EQ(error, Quoted(game + ".before-tamarvell") + " is " + thing.what +
                                     " that Tamarvell did not put there, where it keeps the "
                                     "game's own mission file " +
                                     Quoted(game) + " before replacing it; move it away first");
                EXPECT_TRUE(bar.positions.empty());
                EXPECT_EQ(ReadBytes(gameFile()), oldGameBytes);
            }
            EXPECT_EQ(Listing(levelDir()), (std::vector<std::string>{"mission.lvl", kKept}));
            if (std::string(thing.name).rfind("folder", 0) == 0)
                EXPECT_TRUE(fs::is_directory(keptFile()) && fs::is_empty(keptFile()));
            else
                EXPECT_EQ(ReadBytes(keptFile()), thingBytes);
            fs::remove(keptFile());
        }
    }
}

// Beside a game file that Tamarvell installed, nothing needs keeping: whatever the player put at
// the kept name stays, and Make and Restore go on.
TEST_F(MissionInstall, BesideItsOwnGameFileNothingAtTheKeptNameStops) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
    } things[] = {
        {"folder", [](const fs::path& at) { fs::create_directory(at); }},
        {"empty file", [](const fs::path& at) { WriteBytes(at, ""); }},
        {"another file", [](const fs::path& at) { WriteBytes(at, Filler(900'000, 7)); }},
    };
    for (const auto& thing : things) {
        SCOPED_TRACE(thing.name);
        fs::remove(recordFile());
        WithOldGameFile();
        ChooseTheGame();
        Make("coruscant");
        fs::remove(keptFile());
        thing.make(keptFile());
        const bool folder = fs::is_directory(keptFile());
        const std::string thingBytes = folder ? "" : ReadBytes(keptFile());
        Make("kashyyyk");
        EXPECT_EQ(ReadBytes(gameFile()), Patched(templateBytes, "kas"));
        Restore();
        EXPECT_EQ(ReadBytes(gameFile()), defaultBytes);
        EXPECT_EQ(folder, fs::is_directory(keptFile()));
        if (!folder) {
            EXPECT_EQ(ReadBytes(keptFile()), thingBytes);
        }
        EXPECT_EQ(Listing(levelDir()), (std::vector<std::string>{"mission.lvl", kKept}));
        fs::remove_all(keptFile());
    }
}

// The player's path: a game whose own file is shorter than the record's place, made and
// restored again and again, with another map pack between. Nothing is refused, the game's own
// file stays kept, and the level folder holds the two files only.
TEST_F(MissionInstall, MakeAndRestoreAgainAndAgainWithAnotherMapPackBetween) {
    WithOldGameFile();
    ChooseTheGame();
    const auto step = [&](const char* entry, const std::string& expected) {
        SCOPED_TRACE(entry ? entry : "Restore");
        const std::string error = ErrorOf([&] { entry ? Make(entry) : Restore(); });
        ASSERT_EQ(error, "");
        EXPECT_EQ(ReadBytes(gameFile()), expected);
        EXPECT_EQ(ReadBytes(keptFile()), oldGameBytes);
        EXPECT_EQ(Listing(levelDir()), (std::vector<std::string>{"mission.lvl", kKept}));
    };
    step("kashyyyk", Patched(templateBytes, "kas"));
    step("coruscant", Patched(templateBytes, "cor"));
    step(nullptr, defaultBytes);
    step("kashyyyk", Patched(templateBytes, "kas"));
    // Another pack: a longer template, a default copy as short as the game's own file.
    templateBytes = Filler(3u << 20, 21);
    defaultBytes = Filler(900'000, 22);
    WriteBytes(templateFile(), templateBytes);
    WriteBytes(defaultFile(), defaultBytes);
    step("mos eisley", Patched(templateBytes, "mos"));
    step(nullptr, defaultBytes);
    fs::remove(defaultFile());
    step(nullptr, oldGameBytes);
    step("geonosis", Patched(templateBytes, "geo"));
}

// A game that rewrites its own file (an update, Steam's repair) has the new file kept over the
// old one before it is replaced: the game's latest own file is the one Restore brings back.
TEST_F(MissionInstall, AFileTheGameRewroteIsKeptBeforeItIsReplaced) {
    WithOldGameFile();
    ChooseTheGame();
    Make("kashyyyk");
    // The repair puts the same file back: nothing to keep anew.
    WriteBytes(gameFile(), oldGameBytes);
    Make("coruscant");
    EXPECT_EQ(ReadBytes(keptFile()), oldGameBytes);
    const std::string updated = Filler(1'200'000, 23);
    WriteBytes(gameFile(), updated);
    Make("kashyyyk");
    EXPECT_EQ(ReadBytes(gameFile()), Patched(templateBytes, "kas"));
    EXPECT_EQ(ReadBytes(keptFile()), updated);
    fs::remove(defaultFile());
    Restore();
    EXPECT_EQ(ReadBytes(gameFile()), updated);
    // Brought back, it is the game's own again: kept, not replaced unkept, once moved away.
    fs::remove(keptFile());
    Make("coruscant");
    EXPECT_EQ(ReadBytes(keptFile()), updated);
    EXPECT_EQ(Listing(levelDir()), (std::vector<std::string>{"mission.lvl", kKept}));
}

// The record lives in Tamarvell's folder, never in the game's. A game it does not know (a
// kept file from a release before the record, or the record deleted) goes as before: the file
// at the kept name is the kept original, and the record starts from there.
TEST_F(MissionInstall, TheRecordStartsFromAKeptFileOfTheReleasesBeforeIt) {
    const std::string keptBefore = Filler(900'000, 24);
    WriteBytes(keptFile(), keptBefore);
    WriteBytes(gameFile(), Patched(templateBytes, "cor"));
    ChooseTheGame();
    Make("kashyyyk");
    EXPECT_EQ(ReadBytes(keptFile()), keptBefore);
    EXPECT_EQ(Listing(levelDir()), (std::vector<std::string>{"mission.lvl", kKept}));
    const installer::TInstallRecord record = installer::ReadRecord(recordFile().string());
    const std::string game = installer::platform::GamePath(installer::GameMissionFile());
    EXPECT_TRUE(installer::Holds(record, installer::TRecordRole::Kept, game,
                                 installer::platform::SummaryOf(keptFile().string())));
    EXPECT_TRUE(installer::Holds(record, installer::TRecordRole::Installed, game,
                                 installer::platform::SummaryOf(gameFile().string())));
    // From now on the record tells: the game's rewritten file is kept over it.
    const std::string updated = Filler(1'200'000, 25);
    WriteBytes(gameFile(), updated);
    Make("coruscant");
    EXPECT_EQ(ReadBytes(keptFile()), updated);
    // Without the record, as before it: the kept file counts, and nothing more is kept.
    fs::remove(recordFile());
    WriteBytes(gameFile(), Filler(1'000, 26));
    Make("kashyyyk");
    EXPECT_EQ(ReadBytes(keptFile()), updated);
}

// The record learns of each file before it takes its name: where writing it fails, the game
// file and the kept name stay as they were.
TEST_F(MissionInstall, ARecordThatCannotBeWrittenStopsBeforeTheGameFileChanges) {
    for (bool make : {true, false}) {
        SCOPED_TRACE(make ? "Make" : "Restore");
        fs::remove(recordFile());
        fs::remove(keptFile());
        WithOldGameFile();
        ChooseTheGame();
        faults::Arm(TempOf(Op::CreateTemp, "data/installed-and-kept.txt"), 101);
        int code = 0;
        EXPECT_EQ(ErrorOf([&] { make ? Make("kashyyyk") : Restore(); }, &code), "Disk full");
        EXPECT_EQ(code, 101);
        ExpectGameUntouched(oldGameBytes);
        EXPECT_FALSE(fs::exists(keptFile()));
        EXPECT_EQ(Listing(root / "data"), (std::vector<std::string>{"new", "old"}));
    }
}

TEST_F(MissionInstall, AGameFolderWithoutAMissionFileGetsNoKeptOriginal) {
    ChooseTheGame();
    Make("kashyyyk");
    EXPECT_EQ(Listing(levelDir()), std::vector<std::string>{"mission.lvl"});
    // The Make above installed this file. With it gone, Restore too finds nothing to keep.
    fs::remove(gameFile());
    Restore();
    EXPECT_EQ(ReadBytes(gameFile()), defaultBytes);
    EXPECT_EQ(Listing(levelDir()), std::vector<std::string>{"mission.lvl"});
}

TEST_F(MissionInstall, WithoutADefaultCopyRestoreBringsTheGamesOwnFileBack) {
    const struct {
        const char* name;
        // Removing the file alone or its whole folder leads to different codes, 2 and 3, once no
        // other source is left.
        fs::path remove;
        const char* neither; // the error once the kept original is gone too
        int code;
    } cases[] = {
        {"no default copy", defaultFile(), "File not found", 2},
        {"no folder for it", defaultFile().parent_path(), "Invalid filename", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WithOldGameFile();
        fs::remove(keptFile());
        // The round before has removed the default copy, so it is put back for the Make below.
        WriteBytes(defaultFile(), defaultBytes);
        ChooseTheGame();
        Make("kashyyyk");
        // remove_all takes a single file as well as a folder with its contents.
        fs::remove_all(c.remove);
        bar.positions.clear();
        Restore();
        EXPECT_EQ(ReadBytes(gameFile()), oldGameBytes);
        // The kept original is copied back, not moved: it is still there for the next Restore.
        EXPECT_EQ(ReadBytes(keptFile()), oldGameBytes);
        EXPECT_EQ(Listing(levelDir()), (std::vector<std::string>{"mission.lvl", kKept}));
        EXPECT_EQ(bar.positions, FullRun());

        // Neither: Restore fails as it always did, and the game file stays.
        Make("kashyyyk");
        // Now both sources are gone. The game file is the patched one from the Make just above,
        // and it has to stay.
        fs::remove(keptFile());
        bar.positions.clear();
        int code = 0;
        EXPECT_EQ(ErrorOf([&] { Restore(); }, &code), c.neither);
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(bar.positions.empty());
        EXPECT_EQ(ReadBytes(gameFile()), Patched(templateBytes, "kas"));
    }
}

// Only an empty default copy is refused: there is nothing to restore. A source of any other
// length, the default copy or the kept original, is the game's file.
TEST_F(MissionInstall, RestoreRefusesOnlyAnEmptyDefaultCopyBeforeAnythingChanges) {
    const struct {
        const char* name;
        std::string bytes;
        bool asKept; // the kept original is the source: there is no default copy
        bool refused;
    } cases[] = {
        {"empty default copy", "", false, true},
        {"one-byte default copy", "x", false, false},
        {"short default copy", Filler(900'000, 5), false, false},
        {"long default copy", Filler(3u << 20, 5), false, false},
        {"one-byte kept original", "y", true, false},
        {"short kept original", Filler(900'000, 6), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(recordFile());
        WithOldGameFile();
        ChooseTheGame();
        if (c.asKept) {
            fs::remove(defaultFile());
            WriteBytes(keptFile(), c.bytes);
        } else {
            WriteBytes(defaultFile(), c.bytes);
        }
        bar.positions.clear();
        const std::string error = ErrorOf([&] { Restore(); });
        if (c.refused) {
            EXPECT_EQ(error, "The default mission file " + Quoted(defaultFile().string()) +
                                 " is empty, so there is nothing to restore");
            EXPECT_TRUE(bar.positions.empty());
            EXPECT_EQ(ReadBytes(gameFile()), oldGameBytes);
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(ReadBytes(gameFile()), c.bytes);
            EXPECT_EQ(bar.positions, FullRun());
        }
        fs::remove(keptFile());
        EXPECT_EQ(Listing(levelDir()), std::vector<std::string>{"mission.lvl"});
    }
}

TEST_F(MissionInstall, AFolderWhereTheGameFileShouldBeIsAccessDenied) {
    // A folder at the game file's name gets the same error and code as a read-only file, and it
    // must neither be replaced nor be kept as an original.
    fs::create_directories(gameFile());
    ChooseTheGame();
    int code = 0;
    EXPECT_EQ(ErrorOf([&] { Make("kashyyyk"); }, &code), "File access denied");
    EXPECT_EQ(code, 5);
    EXPECT_EQ(ErrorOf([&] { Restore(); }, &code), "File access denied");
    EXPECT_EQ(code, 5);
    EXPECT_TRUE(bar.positions.empty());
    EXPECT_EQ(ReadBytes(templateFile()), templateBytes);
    EXPECT_TRUE(fs::is_directory(gameFile()));
    EXPECT_EQ(Listing(levelDir()), std::vector<std::string>{"mission.lvl"});
}

// A name of Tamarvell's temporary pattern, and names that only look like one.
#ifdef _WIN32
constexpr const char* kLeftover = "~tv0a1b.tmp";
constexpr const char* kHeld = "~tv2c3d.tmp";
// Each name misses the pattern by one thing: the ending, letters that are no hex digits, or a
// fifth digit.
const std::vector<std::string> kLookAlikes = {"~tv0a1b.txt", "~tvxyz1.tmp", "~tv0a1b2.tmp"};
#else
constexpr const char* kLeftover = ".tamarvell-0123abcd.tmp";
constexpr const char* kHeld = ".tamarvell-89abcdef.tmp";
// Here the differences are a further ending, capital hex digits, and four digits where the pattern
// has eight.
const std::vector<std::string> kLookAlikes = {".tamarvell-0123abcd.tmp.txt",
                                              ".tamarvell-0123ABCD.tmp", ".tamarvell-0123.tmp"};
#endif

// A temporary file that a running Tamarvell is writing: open and locked, as TempFile holds it.
class HeldFile {
  public:
    bool held() const { return held_; }
    // The constructor cannot return a failure, so the caller has to ask held() before relying on
    // the lock.
    explicit HeldFile(const fs::path& path) {
#ifdef _WIN32
        // A share mode of 0 refuses every other open while this handle exists, which on Windows
        // does the work of a lock.
        handle_ = ::CreateFileW(path.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        held_ = handle_ != INVALID_HANDLE_VALUE;
#else
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // The lock belongs to this opening of the file, not to the process. An attempt through
        // another descriptor is refused even inside the same test program, so no second process is
        // needed.
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
#endif
    }
    // Closing lets go of the file but does not delete it, so it is still in the listing
    // afterwards.
    ~HeldFile() {
#ifdef _WIN32
        ::CloseHandle(handle_);
#else
        ::close(fd_);
#endif
    }

  private:
#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
    bool held_ = false;
};

TEST_F(MissionInstall, LeftoversOfAKilledRunGoButNothingElse) {
    WithOldGameFile();
    ChooseTheGame();
    for (bool make : {true, false}) {
        SCOPED_TRACE(make ? "Make" : "Restore");
        // Nobody holds this one open, which is what marks it as left by a run that has ended.
        WriteBytes(levelDir() / kLeftover, Filler(1000, 4));
        std::vector<std::string> expected = kLookAlikes;
        for (const std::string& name : kLookAlikes)
            WriteBytes(levelDir() / name, "not ours");
        {
            // The inner block keeps the file locked for the whole operation and lets go before the
            // listing is checked.
            HeldFile held(levelDir() / kHeld);
            ASSERT_TRUE(held.held());
            make ? Make("kashyyyk") : Restore();
            EXPECT_EQ(ReadBytes(gameFile()), make ? Patched(templateBytes, "kas") : defaultBytes);
        }
        // The leftover is missing from the expected names on purpose: it must be gone, while the
        // held file, the look-alikes, the game file and the kept original stay.
        expected.insert(expected.end(), {kHeld, "mission.lvl", kKept});
        // Listing gives the names in sorted order, so the expected ones are sorted too.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Listing(levelDir()), expected);
        EXPECT_EQ(ReadBytes(keptFile()), oldGameBytes);
        for (const std::string& name : kLookAlikes)
            EXPECT_EQ(ReadBytes(levelDir() / name), "not ours") << name;
        // Let go of, the other one is a leftover too now.
        fs::remove(levelDir() / kHeld);
    }
}

// A killed run's temporary file goes when the game is chosen again, before any Make; one that
// a running Tamarvell writes stays.
TEST_F(MissionInstall, LeftoversGoWhenTheGameIsChosen) {
    WithOldGameFile();
    WriteBytes(levelDir() / kLeftover, Filler(1'300'000, 4));
    {
        HeldFile held(levelDir() / kHeld);
        ASSERT_TRUE(held.held());
        ChooseTheGame();
        std::vector<std::string> expected{kHeld, "mission.lvl"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Listing(levelDir()), expected);
    }
    fs::remove(levelDir() / kHeld);
    // A level folder that is not there yet, or a game chosen twice, is no failure.
    fs::remove_all(levelDir());
    ChooseTheGame();
    ChooseTheGame();
    EXPECT_FALSE(fs::exists(levelDir()));
}

struct KeepFaultCase {
    const char* name;
    faults::Site site;
    bool make;
    bool kept; // the fault comes after keeping: the kept original is whole
};

void PrintTo(const KeepFaultCase& c, std::ostream* out) {
    *out << c.name;
}

class FaultAroundKeeping : public MissionInstall,
                           public ::testing::WithParamInterface<KeepFaultCase> {};

// There is a game file in each case here, so the operation has two stages: keeping that file, then
// replacing it. The fault hits one of them, and the game file must have its old bytes either way.
TEST_P(FaultAroundKeeping, LeavesTheGameFileAndAKeptOriginalOnlyWhole) {
    const KeepFaultCase& c = GetParam();
    WithOldGameFile();
    ChooseTheGame();
    faults::Arm(c.site, 101);
    int code = 0;
    EXPECT_EQ(ErrorOf([&] { c.make ? Make("kas") : Restore(); }, &code), "Disk full");
    EXPECT_EQ(code, 101);
    EXPECT_EQ(ReadBytes(gameFile()), oldGameBytes);
    // Make patches the template before it starts keeping the game file, and a later failure does
    // not undo that. Restore leaves the template alone.
    EXPECT_EQ(ReadBytes(templateFile()), c.make ? Patched(templateBytes, "kas") : templateBytes);
    if (c.kept) {
        EXPECT_EQ(Listing(levelDir()), (std::vector<std::string>{"mission.lvl", kKept}));
        EXPECT_EQ(ReadBytes(keptFile()), oldGameBytes);
    } else {
        // A fault during keeping leaves neither a part of the kept original nor its temporary
        // file.
        EXPECT_EQ(Listing(levelDir()), std::vector<std::string>{"mission.lvl"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    MissionInstall, FaultAroundKeeping,
    ::testing::Values(
        KeepFaultCase{"MakeOpenGameFile", At(Op::Open, kGameSite), true, false},
        KeepFaultCase{"MakeKeepTemp", TempOf(Op::CreateTemp, kKeptSite), true, false},
        KeepFaultCase{"MakeKeepRead", At(Op::Read, kGameSite), true, false},
        KeepFaultCase{"MakeKeepCopy", TempOf(Op::CopyData, kKeptSite), true, false},
        KeepFaultCase{"MakeKeepCloseSource", At(Op::Close, kGameSite), true, false},
        KeepFaultCase{"MakeKeepFlush", TempOf(Op::Flush, kKeptSite), true, false},
        KeepFaultCase{"MakeKeepCloseTemp", TempOf(Op::Close, kKeptSite), true, false},
        KeepFaultCase{"MakeKeepRename", TempOf(Op::Rename, kKeptSite), true, false},
        KeepFaultCase{"MakeInstallTemp", TempOf(Op::CreateTemp, kGameSite), true, true},
        KeepFaultCase{"MakeInstallFlush", TempOf(Op::Flush, kGameSite), true, true},
        KeepFaultCase{"MakeInstallCloseTemp", TempOf(Op::Close, kGameSite), true, true},
        KeepFaultCase{"MakeInstallRename", TempOf(Op::Rename, kGameSite), true, true},
        KeepFaultCase{"RestoreOpenGameFile", At(Op::Open, kGameSite), false, false},
        KeepFaultCase{"RestoreKeepTemp", TempOf(Op::CreateTemp, kKeptSite), false, false},
        KeepFaultCase{"RestoreKeepRename", TempOf(Op::Rename, kKeptSite), false, false},
        KeepFaultCase{"RestoreInstallTemp", TempOf(Op::CreateTemp, kGameSite), false, true},
        KeepFaultCase{"RestoreInstallRename", TempOf(Op::Rename, kGameSite), false, true}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace tamarvell::test
