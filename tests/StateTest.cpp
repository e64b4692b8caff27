/*
 * Checks how the installer derives its folders and files from one shared state, and what a refused
 * path leaves behind. ActivationReset fills HomeDir from the working directory and clears the
 * chosen game; ChooseGame then sets LevelDir from the executable's path, and the file paths are
 * joined from these two strings on request. The state is reached by reference, so a test can also
 * fill it by hand and has to reckon with what was set before.
 */
#include "RecordingBar.h"
#include "TempFolder.h"

#include "installer/IoError.h"
#include "installer/MissionInstall.h"
#include "installer/State.h"

#include <gtest/gtest.h>

#include <functional>

namespace tamarvell::test {
namespace {

// The installer's state, read and changed through installer::State().
class State : public HomeAndGame {
  protected:
    // Handed to Make and Restore; if it holds no position afterwards, they failed before reporting
    // any progress.
    RecordingBar bar;
};

struct LevelCase {
    const char* executable;
    const char* levelDir;
};

TEST_F(State, LevelFolderIsTheExecutablesFolderPlusTheLevelFolder) {
    // The folder is what stands up to the last separator, slash or backslash, and "data\_lvl_pc\"
    // is appended to it. In "/home/p/dir.with.dots\BattlefrontII.exe" the cut is at the backslash
    // and the dots play no part; a bare file name leaves an empty folder.
    const LevelCase cases[] = {
        {"D:\\Games\\GameData\\BattlefrontII.exe", "D:\\Games\\GameData\\data\\_lvl_pc\\"},
        // A name longer than "BattlefrontII.exe" goes whole, not just its first 17 characters.
        {"C:\\Games\\GameData\\BattlefrontII_2.exe", "C:\\Games\\GameData\\data\\_lvl_pc\\"},
        {"C:\\Games\\bf2.exe", "C:\\Games\\data\\_lvl_pc\\"},
        {"C:\\Games\\", "C:\\Games\\data\\_lvl_pc\\"},
        {"C:\\BattlefrontII.exe", "C:\\data\\_lvl_pc\\"},
        {"/home/p/Games/BF2/BattlefrontII.exe", "/home/p/Games/BF2/data\\_lvl_pc\\"},
        {"/home/p/dir.with.dots\\BattlefrontII.exe", "/home/p/dir.with.dots\\data\\_lvl_pc\\"},
        {"BattlefrontII.exe", "data\\_lvl_pc\\"},
        {"", "data\\_lvl_pc\\"},
    };
    for (const LevelCase& c : cases)
        EXPECT_EQ(installer::LevelFolderOf(c.executable), c.levelDir) << c.executable;
}

TEST_F(State, StartsEmptyAndTheResetReadsTheWorkingDirectory) {
    EXPECT_FALSE(installer::State().GameChosen);
    EXPECT_EQ(installer::State().LevelDir, "");
    EXPECT_EQ(installer::State().HomeDir, "");

    // Filled by hand so that the reset has something to clear; on a fresh state the check would
    // pass even if it did nothing.
    installer::State().LevelDir = "left over";
    installer::ActivationReset();
    EXPECT_FALSE(installer::State().GameChosen);
    EXPECT_EQ(installer::State().LevelDir, "");
    EXPECT_EQ(fs::path(installer::State().HomeDir), fs::current_path());
    EXPECT_EQ(fs::path(installer::State().HomeDir), root);
}

#ifdef _WIN32
constexpr bool kPosix = false;
#else
// A constant instead of more #ifdefs, so the spellings of both systems are compiled everywhere.
constexpr bool kPosix = true;
#endif

TEST_F(State, ChoosingAgainReplacesTheLevelFolderAndKeepsHome) {
    installer::ActivationReset();
    const std::string home = installer::State().HomeDir;
    // Each system's own spelling: POSIX refuses a backslash in a chosen path.
    installer::ChooseGame(kPosix ? "/First/BattlefrontII.exe" : "C:\\First\\BattlefrontII.exe");
    EXPECT_TRUE(installer::State().GameChosen);
    installer::ChooseGame(kPosix ? "/Second/BattlefrontII.exe" : "E:\\Second\\BattlefrontII.exe");
    // On POSIX the chosen folder keeps its slashes and the fixed tail its backslashes: "/Second/"
    // plus "data\_lvl_pc\".
    EXPECT_EQ(installer::State().LevelDir,
              kPosix ? "/Second/data\\_lvl_pc\\" : "E:\\Second\\data\\_lvl_pc\\");
    EXPECT_EQ(installer::GameMissionFile(), kPosix ? "/Second/data\\_lvl_pc\\mission.lvl"
                                                   : "E:\\Second\\data\\_lvl_pc\\mission.lvl");
    EXPECT_EQ(installer::State().HomeDir, home);
}

#ifndef _WIN32
// The game is a Windows program and its folders hold no backslash; on POSIX one inside a name
// would be read as a separator and name another folder.

TEST_F(State, TamarvellsFolderWithABackslashIsRefusedAndMakeNeverUsesTheOtherFolder) {
    // Tamarvell started in "my\tamarvell", beside the folder my/tamarvell that its paths name.
    const fs::path home = root / "my\\tamarvell";
    const fs::path other = root / "my" / "tamarvell";
    // The other folder gets both files too, so that a path wrongly read as naming it would find
    // them there instead of failing for a missing file.
    const std::string otherTemplate = Filler(templateBytes.size(), 7);
    const std::string otherDefault = Filler(templateBytes.size(), 8);
    WriteBytes(home / "data" / "new" / "mission.lvl", templateBytes);
    WriteBytes(home / "data" / "old" / "mission.lvl", defaultBytes);
    WriteBytes(other / "data" / "new" / "mission.lvl", otherTemplate);
    WriteBytes(other / "data" / "old" / "mission.lvl", otherDefault);
    WriteBytes(gameFile(), oldGameBytes);
    // Has to come before ActivationReset, which takes HomeDir from the working directory.
    fs::current_path(home);

    const std::string error = ErrorOf([] { installer::ActivationReset(); });
    EXPECT_NE(error.find("\"" + home.string() + "\""), std::string::npos) << error;
    EXPECT_NE(error.find("backslash"), std::string::npos) << error;
    EXPECT_EQ(installer::State().HomeDir, "");

    // With a valid game chosen, the failures of Make and Restore below cannot come from a missing
    // choice.
    installer::ChooseGame((root / "game" / "BattlefrontII.exe").string());
    EXPECT_NE(ErrorOf([&] { installer::Make(std::string("kashyyyk"), bar); }), "");
    EXPECT_NE(ErrorOf([&] { installer::Restore(bar); }), "");
    EXPECT_TRUE(bar.positions.empty());
    EXPECT_TRUE(ReadBytes(other / "data" / "new" / "mission.lvl") == otherTemplate);
    EXPECT_TRUE(ReadBytes(home / "data" / "new" / "mission.lvl") == templateBytes);
    EXPECT_TRUE(ReadBytes(gameFile()) == oldGameBytes);
    // No temporary or backup file was left beside the game's own.
    EXPECT_EQ(Listing(levelDir()), std::vector<std::string>{"mission.lvl"});
}

TEST_F(State, AChosenPathWithABackslashIsRefusedBeforeTheStateChanges) {
    installer::ActivationReset();
    const std::string chosen = (root / "my\\game" / "BattlefrontII.exe").string();
    const std::string error = ErrorOf([&] { installer::ChooseGame(chosen); });
    EXPECT_NE(error.find("\"" + chosen + "\""), std::string::npos) << error;
    EXPECT_FALSE(installer::State().GameChosen);
    EXPECT_EQ(installer::State().LevelDir, "");

    ChooseTheGame();
    // A copy, not a reference: a reference would follow a change and the comparisons below could
    // not fail.
    const installer::TInstallerState before = installer::State();
    // The error's text was checked above; here only the earlier choice matters, which has to
    // survive the refused one.
    ErrorOf([&] { installer::ChooseGame(chosen); });
    EXPECT_TRUE(installer::State().GameChosen);
    EXPECT_EQ(installer::State().LevelDir, before.LevelDir);
    EXPECT_EQ(installer::State().HomeDir, before.HomeDir);
}
#endif

TEST_F(State, DerivedPathsAreBuiltFromTheStateByPlainConcatenation) {
    // Set by hand, without ActivationReset or ChooseGame, so that Windows paths can be used on
    // POSIX too, where a backslash would be refused.
    installer::State() = {};
    installer::State().HomeDir = "C:\\Tamarvell";
    installer::State().LevelDir = "D:\\Game\\data\\_lvl_pc\\";
    // HomeDir has no separator at its end, so one is put in; LevelDir ends in its own, so the file
    // name follows directly.
    EXPECT_EQ(installer::TemplateFile(), "C:\\Tamarvell\\data\\new\\mission.lvl");
    EXPECT_EQ(installer::DefaultMissionFile(), "C:\\Tamarvell\\data\\old\\mission.lvl");
    EXPECT_EQ(installer::GameMissionFile(), "D:\\Game\\data\\_lvl_pc\\mission.lvl");

    // Started from a drive root, HomeDir ends in a backslash and the paths keep both.
    installer::State().HomeDir = "C:\\";
    EXPECT_EQ(installer::TemplateFile(), "C:\\\\data\\new\\mission.lvl");
    EXPECT_EQ(installer::DefaultMissionFile(), "C:\\\\data\\old\\mission.lvl");
    // Emptied again so that the made-up paths do not stay in the shared state.
    installer::State() = {};
}

} // namespace
} // namespace tamarvell::test
