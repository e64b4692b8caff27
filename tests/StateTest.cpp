#include "TempFolder.h"

#include "installer/State.h"

#include <gtest/gtest.h>

namespace tamarvell::test {
namespace {

using installer::State;

struct LevelCase {
    const char* executable;
    const char* levelDir;
};

TEST(LevelFolder, IsTheExecutablesFolderPlusTheLevelFolder) {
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

TEST_F(TempFolder, StartsEmptyAndTheResetReadsTheWorkingDirectory) {
    EXPECT_FALSE(State().GameChosen);
    EXPECT_EQ(State().LevelDir, "");
    EXPECT_EQ(State().HomeDir, "");

    State().LevelDir = "left over";
    installer::ActivationReset();
    EXPECT_FALSE(State().GameChosen);
    EXPECT_EQ(State().LevelDir, "");
    EXPECT_EQ(fs::path(State().HomeDir), fs::current_path());
    EXPECT_EQ(fs::path(State().HomeDir), root);
}

TEST_F(TempFolder, ChoosingAgainReplacesTheLevelFolderAndKeepsHome) {
    installer::ActivationReset();
    const std::string home = State().HomeDir;
    installer::ChooseGame("C:\\First\\BattlefrontII.exe");
    EXPECT_TRUE(State().GameChosen);
    installer::ChooseGame("E:\\Second\\BattlefrontII.exe");
    EXPECT_EQ(State().LevelDir, "E:\\Second\\data\\_lvl_pc\\");
    EXPECT_EQ(installer::GameMissionFile(), "E:\\Second\\data\\_lvl_pc\\mission.lvl");
    EXPECT_EQ(State().HomeDir, home);
}

TEST(DerivedPaths, AreBuiltFromTheStateByPlainConcatenation) {
    State() = {};
    State().HomeDir = "C:\\Tamarvell";
    State().LevelDir = "D:\\Game\\data\\_lvl_pc\\";
    EXPECT_EQ(installer::TemplateFile(), "C:\\Tamarvell\\data\\new\\mission.lvl");
    EXPECT_EQ(installer::DefaultMissionFile(), "C:\\Tamarvell\\data\\old\\mission.lvl");
    EXPECT_EQ(installer::GameMissionFile(), "D:\\Game\\data\\_lvl_pc\\mission.lvl");

    // Started from a drive root, HomeDir ends in a backslash and the paths keep both.
    State().HomeDir = "C:\\";
    EXPECT_EQ(installer::TemplateFile(), "C:\\\\data\\new\\mission.lvl");
    EXPECT_EQ(installer::DefaultMissionFile(), "C:\\\\data\\old\\mission.lvl");
    State() = {};
}

} // namespace
} // namespace tamarvell::test
