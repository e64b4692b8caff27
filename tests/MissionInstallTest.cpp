#include "TempFolder.h"

#include "installer/IoError.h"
#include "installer/MissionInstall.h"
#include "installer/MissionRecord.h"
#include "installer/State.h"
#include "installer/platform/Faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace tamarvell::test {
namespace {

using installer::MissionPatchOffset;
using installer::State;
namespace faults = installer::platform::faults;

std::string RecordText(const char* entry) {
    const auto record = installer::RecordForEntry(entry);
    return {record->bytes.begin(), record->bytes.end()};
}

std::string Patched(std::string bytes, const char* entry) {
    return bytes.replace(MissionPatchOffset, 26, RecordText(entry));
}

std::vector<int> FullRun() {
    std::vector<int> positions{50};
    positions.insert(positions.end(), installer::kFullBarUpdates, 100);
    positions.push_back(0);
    return positions;
}

// The error's text as the error box would show it; empty when nothing was thrown.
std::string ErrorOf(const std::function<void()>& run, int* code = nullptr) {
    try {
        run();
    } catch (const installer::IoError& error) {
        if (code)
            *code = error.code();
        return error.what();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

class MakeAndRestore : public HomeAndGame {
  protected:
    void Make(const char* entry) { installer::Make(std::string(entry), bar); }
    void Restore() { installer::Restore(bar); }

    void WithOldGameFile() { WriteBytes(gameFile(), oldGameBytes); }

    // Everything as it was before the operation: the game file's bytes, no temporary file.
    void ExpectGameUntouched(const std::optional<std::string>& before) {
        if (before) {
            EXPECT_EQ(ReadBytes(gameFile()), *before);
            EXPECT_EQ(Listing(levelDir()), std::vector<std::string>{"mission.lvl"});
        } else {
            EXPECT_EQ(Listing(levelDir()), std::vector<std::string>{});
        }
    }

    RecordingBar bar;
};

TEST_F(MakeAndRestore, MakeWritesTheRecordAndInstallsTheTemplate) {
    WithOldGameFile();
    ChooseTheGame();
    Make("coruscant");

    const std::string patched = ReadBytes(templateFile());
    EXPECT_EQ(patched, Patched(templateBytes, "cor"));
    EXPECT_EQ(patched.substr(MissionPatchOffset, 26),
              std::string("cor\\cor1.lvl\x00\x04\x09\x00\x00\x00"
                          "cor1_ctf",
                          26));
    EXPECT_EQ(patched[MissionPatchOffset + 26], templateBytes[MissionPatchOffset + 26]);
    EXPECT_EQ(ReadBytes(gameFile()), patched);
    EXPECT_EQ(Listing(levelDir()), std::vector<std::string>{"mission.lvl"});
    EXPECT_EQ(bar.positions, FullRun());
}

TEST_F(MakeAndRestore, ASecondMakeLeavesNoTraceOfTheFirst) {
    ChooseTheGame();
    Make("jabba's palace");
    EXPECT_EQ(ReadBytes(gameFile()), Patched(templateBytes, "jab"));
    Make("kashyyyk");
    EXPECT_EQ(ReadBytes(templateFile()), Patched(templateBytes, "kas"));
    EXPECT_EQ(ReadBytes(gameFile()), Patched(templateBytes, "kas"));
}

TEST_F(MakeAndRestore, RestoreCopiesTheDefaultWithOrWithoutAGameFile) {
    ChooseTheGame();
    Restore();
    EXPECT_EQ(ReadBytes(gameFile()), defaultBytes);
    EXPECT_EQ(bar.positions, FullRun());

    WithOldGameFile();
    bar.positions.clear();
    Restore();
    EXPECT_EQ(ReadBytes(gameFile()), defaultBytes);
    EXPECT_EQ(Listing(levelDir()), std::vector<std::string>{"mission.lvl"});
    EXPECT_EQ(bar.positions, FullRun());
    EXPECT_EQ(ReadBytes(templateFile()), templateBytes);
}

TEST_F(MakeAndRestore, NothingHappensBeforeAGameIsChosen) {
    WithOldGameFile();
    installer::ActivationReset();
    // The paths would all resolve; only the missing choice stops the work.
    State().LevelDir = installer::LevelFolderOf((root / "game" / "BattlefrontII.exe").string());
    Make("coruscant");
    Restore();
    EXPECT_TRUE(bar.positions.empty());
    EXPECT_EQ(ReadBytes(templateFile()), templateBytes);
    ExpectGameUntouched(oldGameBytes);
}

TEST_F(MakeAndRestore, AReadOnlyGameFileStopsBothBeforeAnythingChanges) {
    WithOldGameFile();
    fs::permissions(gameFile(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ChooseTheGame();
    int code = 0;
    EXPECT_EQ(ErrorOf([&] { Make("coruscant"); }, &code), "File access denied");
    EXPECT_EQ(code, 5);
    EXPECT_EQ(ErrorOf([&] { Restore(); }, &code), "File access denied");
    EXPECT_TRUE(bar.positions.empty());
    EXPECT_EQ(ReadBytes(templateFile()), templateBytes);
    ExpectGameUntouched(oldGameBytes);
}

TEST_F(MakeAndRestore, AnEntryWithoutAMissionIsRefusedBeforeAnythingChanges) {
    WithOldGameFile();
    ChooseTheGame();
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
        EXPECT_EQ(ErrorOf([&] { installer::Make(c.entry, bar); }), c.error);
        EXPECT_TRUE(bar.positions.empty());
        EXPECT_EQ(ReadBytes(templateFile()), templateBytes);
        ExpectGameUntouched(oldGameBytes);
    }
}

TEST_F(MakeAndRestore, MissingSourcesHaveTheirCodesAndLeaveTheGameFile) {
    WithOldGameFile();
    ChooseTheGame();
    fs::remove(templateFile());
    int code = 0;
    EXPECT_EQ(ErrorOf([&] { Make("kas"); }, &code), "File not found");
    EXPECT_EQ(code, 2);
    EXPECT_EQ(bar.positions, std::vector<int>{50});
    fs::remove_all(root / "data" / "new");
    EXPECT_EQ(ErrorOf([&] { Make("kas"); }, &code), "Invalid filename");
    EXPECT_EQ(code, 3);
    fs::remove(defaultFile());
    EXPECT_EQ(ErrorOf([&] { Restore(); }, &code), "File not found");
    ExpectGameUntouched(oldGameBytes);
}

TEST_F(MakeAndRestore, AMissingLevelFolderStopsBeforeTheTemplateChanges) {
    fs::remove_all(root / "game" / "data");
    ChooseTheGame();
    int code = 0;
    EXPECT_EQ(ErrorOf([&] { Make("kas"); }, &code), "Invalid filename");
    EXPECT_EQ(code, 3);
    EXPECT_EQ(ErrorOf([&] { Restore(); }, &code), "Invalid filename");
    EXPECT_TRUE(bar.positions.empty());
    EXPECT_EQ(ReadBytes(templateFile()), templateBytes);
}

TEST_F(MakeAndRestore, AShortTemplateIsNamedAndNotWritten) {
    WithOldGameFile();
    const std::string shortTemplate = templateBytes.substr(0, MissionPatchOffset + 25);
    WriteBytes(templateFile(), shortTemplate);
    ChooseTheGame();
    const std::string error = ErrorOf([&] { Make("kas"); });
    EXPECT_NE(error.find("too short"), std::string::npos) << error;
    EXPECT_NE(error.find(installer::TemplateFile()), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(templateFile()), shortTemplate);
    ExpectGameUntouched(oldGameBytes);
}

TEST_F(MakeAndRestore, AnUnknownHomeNeverBecomesTheRoot) {
    WithOldGameFile();
    ChooseTheGame();
    State().HomeDir.clear();
    const std::string error = ErrorOf([&] { Make("kas"); });
    EXPECT_NE(error.find("not known"), std::string::npos) << error;
    EXPECT_EQ(ErrorOf([&] { Restore(); }), error);
    EXPECT_TRUE(bar.positions.empty());
    ExpectGameUntouched(oldGameBytes);
}

struct FaultCase {
    const char* name;
    faults::Op op;
    int skip; // calls of op that succeed before the failing one
    bool make;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class InjectedFault : public MakeAndRestore, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(InjectedFault, ShowsItsCodeAndLeavesTheGameFileAsItWas) {
    const FaultCase& c = GetParam();
    for (bool gameFileBefore : {true, false}) {
        if (gameFileBefore)
            WithOldGameFile();
        else
            fs::remove(gameFile());
        ChooseTheGame();
        bar.positions.clear();
        faults::Arm(c.op, 101, c.skip);
        int code = 0;
        const std::string error = ErrorOf([&] { c.make ? Make("kas") : Restore(); }, &code);
        EXPECT_EQ(error, "Disk full");
        EXPECT_EQ(code, 101);
        EXPECT_EQ(bar.positions, std::vector<int>{50});
        ExpectGameUntouched(gameFileBefore ? std::optional(oldGameBytes) : std::nullopt);
        faults::Clear();
    }
}

// Make opens the template twice (patch, copy); Restore opens the default copy once.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, InjectedFault,
    ::testing::Values(FaultCase{"MakeOpenTemplate", faults::Op::Open, 0, true},
                      FaultCase{"MakeTemplateSize", faults::Op::Size, 0, true},
                      FaultCase{"MakeSeek", faults::Op::Seek, 0, true},
                      FaultCase{"MakeWrite", faults::Op::Write, 0, true},
                      FaultCase{"MakeCloseTemplate", faults::Op::Close, 0, true},
                      FaultCase{"MakeOpenCopySource", faults::Op::Open, 1, true},
                      FaultCase{"MakeCreateTemp", faults::Op::CreateTemp, 0, true},
                      FaultCase{"MakeReadSource", faults::Op::Read, 0, true},
                      FaultCase{"MakeCopyData", faults::Op::CopyData, 1, true},
                      FaultCase{"MakeFlush", faults::Op::Flush, 0, true},
                      FaultCase{"MakeCloseTemp", faults::Op::Close, 2, true},
                      FaultCase{"MakeRename", faults::Op::Rename, 0, true},
                      FaultCase{"RestoreOpenDefault", faults::Op::Open, 0, false},
                      FaultCase{"RestoreCreateTemp", faults::Op::CreateTemp, 0, false},
                      FaultCase{"RestoreReadSource", faults::Op::Read, 0, false},
                      FaultCase{"RestoreFlush", faults::Op::Flush, 0, false},
                      FaultCase{"RestoreCloseTemp", faults::Op::Close, 1, false},
                      FaultCase{"RestoreRename", faults::Op::Rename, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tamarvell::test
