#include "RecordingBar.h"
#include "TempFolder.h"

#include "installer/MissionInstall.h"
#include "installer/MissionRecord.h"
#include "installer/State.h"
#include "installer/platform/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tamarvell::test {
namespace {

class GamePath : public TempFolder {};

#ifndef _WIN32
// A Windows game on a case-sensitive file system keeps the casing its installer chose.
class GamePathMixedCase : public TempFolder {
  protected:
    void SetUp() override {
        TempFolder::SetUp();
        game = root / "Game";
        WriteBytes(game / "DATA" / "_LVL_PC" / "MISSION.LVL", "old");
        WriteBytes(game / "DATA" / "_lvl_pc_backup" / "x", "");
        WriteBytes(game / "Twice" / "a", "");
        WriteBytes(game / "TWICE" / "a", "");
        fs::create_directory_symlink("DATA", game / "Link");
        fs::create_symlink("nowhere", game / "Gone");
    }
    std::string Win(const std::string& tail) const { return game.string() + tail; }

    fs::path game;
};

TEST_F(GamePathMixedCase, ResolvesEachComponentToItsOnlyCaseInsensitiveMatch) {
    const struct {
        const char* spelled;
        const char* resolved;
    } cases[] = {
        {"\\data\\_lvl_pc\\mission.lvl", "/DATA/_LVL_PC/MISSION.LVL"},
        {"\\DATA\\_LVL_PC\\MISSION.LVL", "/DATA/_LVL_PC/MISSION.LVL"},
        {"\\Data\\_Lvl_Pc\\", "/DATA/_LVL_PC/"},
        // A file that does not exist yet keeps its name below the resolved folder.
        {"\\data\\_lvl_pc\\new.lvl", "/DATA/_LVL_PC/new.lvl"},
        // Nothing to match: spelled as given from there on.
        {"\\nothing\\data", "/nothing/data"},
        // Two matches: no guess.
        {"\\twice\\a", "/twice/a"},
        // "." and ".." and doubled separators are the system's to follow; they keep their place.
        {"\\data\\..\\data\\_lvl_pc\\mission.lvl", "/DATA/../DATA/_LVL_PC/MISSION.LVL"},
        {"\\\\data\\.\\_lvl_pc\\\\mission.lvl", "//DATA/./_LVL_PC//MISSION.LVL"},
        // A link is followed into its folder and keeps its own name.
        {"\\link\\_lvl_pc\\mission.lvl", "/Link/_LVL_PC/MISSION.LVL"},
        // Below a link to nothing or a file, nothing can match.
        {"\\gone\\data", "/Gone/data"},
        {"\\data\\_lvl_pc\\mission.lvl\\data", "/DATA/_LVL_PC/MISSION.LVL/data"},
    };
    // The game's folder held open resolves the same parts below it.
    const installer::platform::TOpenFolder opened(game.string());
    for (const auto& c : cases) {
        EXPECT_EQ(installer::platform::GamePath(Win(c.spelled)), game.string() + c.resolved)
            << c.spelled;
        std::string below = c.spelled + 1;
        std::replace(below.begin(), below.end(), '\\', '/');
        EXPECT_EQ(opened.PathBelow(below), game.string() + c.resolved) << c.spelled;
    }
    // A relative path resolves from the current folder.
    EXPECT_EQ(installer::platform::GamePath("Game\\data\\_lvl_pc\\mission.lvl"),
              "Game/DATA/_LVL_PC/MISSION.LVL");
}

TEST_F(GamePathMixedCase, AFolderThatCannotBeOpenedResolvesTheWholePath) {
    // Misspelled, the folder itself is resolved as well, as PathBelow does.
    const installer::platform::TOpenFolder opened(root.string() + "/game");
    EXPECT_EQ(opened.PathBelow("data/_lvl_pc/mission.lvl"),
              game.string() + "/DATA/_LVL_PC/MISSION.LVL");
}

TEST_F(GamePathMixedCase, MakeReplacesTheGamesOwnFile) {
    const std::size_t size = installer::MissionPatchOffset + 26;
    WriteBytes(root / "data" / "new" / "mission.lvl", Filler(size, 7));
    const std::string old = Filler(size, 8);
    WriteBytes(game / "DATA" / "_LVL_PC" / "MISSION.LVL", old);
    installer::ActivationReset();
    installer::ChooseGame((game / "BattlefrontII.exe").string());
    RecordingBar bar;
    installer::Make(std::string("mos eisley"), bar);
    EXPECT_EQ(ReadBytes(game / "DATA" / "_LVL_PC" / "MISSION.LVL"),
              ReadBytes(root / "data" / "new" / "mission.lvl"));
    // The kept original takes the game file's own spelling.
    EXPECT_EQ(Listing(game / "DATA" / "_LVL_PC"),
              (std::vector<std::string>{"MISSION.LVL", "MISSION.LVL.before-tamarvell"}));
    EXPECT_EQ(ReadBytes(game / "DATA" / "_LVL_PC" / "MISSION.LVL.before-tamarvell"), old);

    // Without a default copy, Restore brings that file back.
    installer::Restore(bar);
    EXPECT_EQ(ReadBytes(game / "DATA" / "_LVL_PC" / "MISSION.LVL"), old);
    EXPECT_EQ(Listing(game / "DATA" / "_LVL_PC"),
              (std::vector<std::string>{"MISSION.LVL", "MISSION.LVL.before-tamarvell"}));
}
#endif

TEST_F(GamePath, AnExactPathStaysAsItIs) {
    WriteBytes(root / "data" / "_lvl_pc" / "mission.lvl", "");
    const fs::path exact = root / "data" / "_lvl_pc" / "mission.lvl";
    EXPECT_EQ(fs::path(installer::platform::GamePath(exact.string())), exact);
}

} // namespace
} // namespace tamarvell::test
