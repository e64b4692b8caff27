// The run folder as the build lays it out: its data/ holds no default copy, so Restore on a
// game puts back the game's own file that the first Make kept.

#include "RecordingBar.h"
#include "TempFolder.h"

#include "installer/MissionInstall.h"
#include "installer/State.h"

#include <gtest/gtest.h>

namespace tamarvell::test {
namespace {

// The build's run folder, as this system sees it (under Wine, through the Z: drive).
const fs::path kRunDir = TAMARVELL_TEST_RUN_DIR;

class DemoRunFolder : public TempFolder {};

TEST_F(DemoRunFolder, TheRunFoldersDemoGameGetsItsOwnFileBack) {
    ASSERT_TRUE(fs::exists(kRunDir / "data" / "new" / "mission.lvl")) << kRunDir;
    EXPECT_FALSE(fs::exists(kRunDir / "data" / "old" / "mission.lvl"));
    fs::copy(kRunDir / "data", root / "data", fs::copy_options::recursive);
#ifdef _WIN32
    // The Windows run folder has no demo game: a game folder with a mission file of its own.
    const fs::path game = root / "demo-game";
    WriteBytes(game / "BattlefrontII.exe", "MZ stand-in");
    WriteBytes(game / "data" / "_lvl_pc" / "mission.lvl", Filler(1200 * 1024, 9));
#else
    const fs::path game = root / "demo-game";
    fs::copy(kRunDir / "demo-game", game, fs::copy_options::recursive);
#endif
    const fs::path gameFile = game / "data" / "_lvl_pc" / "mission.lvl";
    const std::string own = ReadBytes(gameFile);

    installer::ActivationReset();
    installer::ChooseGame((game / "BattlefrontII.exe").string());
    RecordingBar bar;
    installer::Make(std::string("kashyyyk"), bar);
    EXPECT_FALSE(ReadBytes(gameFile) == own);
    installer::Restore(bar);
    EXPECT_TRUE(ReadBytes(gameFile) == own);
    EXPECT_TRUE(ReadBytes(game / "data" / "_lvl_pc" / "mission.lvl.before-tamarvell") == own);
}

} // namespace
} // namespace tamarvell::test
