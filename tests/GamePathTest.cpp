#include "TempFolder.h"

#include "installer/MissionInstall.h"
#include "installer/MissionRecord.h"
#include "installer/State.h"
#include "installer/platform/Paths.h"

#include <gtest/gtest.h>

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
    };
    for (const auto& c : cases)
        EXPECT_EQ(installer::platform::GamePath(Win(c.spelled)), game.string() + c.resolved)
            << c.spelled;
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
