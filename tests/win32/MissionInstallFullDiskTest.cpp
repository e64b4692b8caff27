// A really full disk under Wine: the game's level folder lies on a small tmpfs that
// disk-full.sh mounted on the Linux side, handed over as a Z: path. Usage:
// win32_disk_full_tests.exe Z:\path\to\tmpfs SIZE  (SIZE: the tmpfs's size in KiB)

#include "RecordingBar.h"
#include "TempFolder.h"

#include "installer/IoError.h"
#include "installer/MissionInstall.h"
#include "installer/State.h"

#include <gtest/gtest.h>

#include <string>

namespace tamarvell::test {
namespace {

std::string disk; // the mounted folder, from the command line

class MissionInstallFullDisk : public HomeAndGame {};

// The game file is about 1 MiB, the tmpfs 1536 KiB: room for it and less than one more copy.
TEST_F(MissionInstallFullDisk, IsDiskFullAndLeavesEverythingAsItWas) {
    ASSERT_FALSE(disk.empty()) << "no tmpfs folder given: run through disk-full.sh";
    const struct {
        const char* name;
        bool make;
        bool gameFile;
        std::size_t filler; // bytes put on the disk first, so that the copy cannot fit
    } cases[] = {
        {"Make, keeping the game file", true, true, 0},
        {"Make, no game file", true, false, 768 * 1024},
        {"Restore, keeping the game file", false, true, 0},
        {"Restore, no game file", false, false, 768 * 1024},
    };
    const fs::path game = fs::path(disk) / "game";
    const fs::path level = game / "data" / "_lvl_pc";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(game);
        fs::remove(fs::path(disk) / "filler");
        WriteBytes(game / "BattlefrontII.exe", "MZ");
        fs::create_directories(level);
        if (c.gameFile)
            WriteBytes(level / "mission.lvl", oldGameBytes);
        if (c.filler)
            WriteBytes(fs::path(disk) / "filler", Filler(c.filler, 5));
        installer::ActivationReset();
        installer::ChooseGame((game / "BattlefrontII.exe").string());
        RecordingBar bar;
        int code = 0;
        EXPECT_EQ(ErrorOf(
                      [&] {
                          c.make ? installer::Make(std::string("kashyyyk"), bar)
                                 : installer::Restore(bar);
                      },
                      &code),
                  "Disk full");
        EXPECT_EQ(code, 101);
        if (c.gameFile) {
            EXPECT_TRUE(ReadBytes(level / "mission.lvl") == oldGameBytes);
            EXPECT_EQ(Listing(level), std::vector<std::string>{"mission.lvl"});
        } else {
            EXPECT_EQ(Listing(level), std::vector<std::string>{});
        }
    }
    fs::remove_all(game);
    fs::remove(fs::path(disk) / "filler");
}

} // namespace
} // namespace tamarvell::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc == 2)
        tamarvell::test::disk = argv[1];
    return RUN_ALL_TESTS();
}
