// Make, Restore and the kept original on the disks a Linux player shares with Windows: FAT and
// exFAT, which have neither hard links nor a rename that never replaces, and NTFS.

#include "FuseDisk.h"
#include "RecordingBar.h"
#include "TempFolder.h"

#include "installer/MissionInstall.h"
#include "installer/MissionRecord.h"
#include "installer/State.h"

#include <gtest/gtest.h>

namespace tamarvell::test {
namespace {

using installer::MissionPatchOffset;

std::string Patched(std::string bytes, const char* entry) {
    const auto record = installer::RecordForEntry(entry);
    return bytes.replace(MissionPatchOffset, 26,
                         std::string(record->bytes.begin(), record->bytes.end()));
}

class OnFuseDisk : public HomeAndGame, public ::testing::WithParamInterface<FuseSystem> {
  protected:
    // ntfs-3g mounts for anyone (Debian installs it setuid); the FAT driver needs /dev/fuse and
    // the exFAT one a loop device.
    void SetUp() override {
        HomeAndGame::SetUp();
        if (GetParam() == FuseSystem::Fat)
            TAMARVELL_NEEDS_FUSE();
        else if (GetParam() == FuseSystem::ExFat)
            TAMARVELL_NEEDS_ROOT("a loop device for the exFAT image");
    }
    fs::path disk() const { return root / "disk"; }
    fs::path level() const { return disk() / "data" / "_lvl_pc"; }
    fs::path game() const { return level() / "mission.lvl"; }
    fs::path kept() const { return level() / "mission.lvl.before-tamarvell"; }

    // The game on the disk, with its own mission file.
    void PutTheGameOnTheDisk() {
        WriteBytes(disk() / "BattlefrontII.exe", "MZ stand-in");
        WriteBytes(game(), oldGameBytes);
        installer::ActivationReset();
        installer::ChooseGame((disk() / "BattlefrontII.exe").string());
    }

    RecordingBar bar;
};

TEST_P(OnFuseDisk, MakeKeepsTheGameFileAndRestoreBringsItBack) {
    FuseDisk fuse(disk(), GetParam(), 32);
    ASSERT_TRUE(fuse.mounted()) << fuse.failure();
    PutTheGameOnTheDisk();

    installer::Make(std::string("kashyyyk"), bar);
    EXPECT_EQ(ReadBytes(game()), Patched(templateBytes, "kas"));
    EXPECT_EQ(ReadBytes(kept()), oldGameBytes);
    installer::Make(std::string("coruscant"), bar);
    installer::Restore(bar);
    EXPECT_EQ(ReadBytes(game()), defaultBytes);
    EXPECT_EQ(ReadBytes(kept()), oldGameBytes);
    fs::remove(defaultFile());
    installer::Restore(bar);
    EXPECT_EQ(ReadBytes(game()), oldGameBytes);
    EXPECT_EQ(ReadBytes(kept()), oldGameBytes);
    EXPECT_EQ(Listing(level()),
              (std::vector<std::string>{"mission.lvl", "mission.lvl.before-tamarvell"}));

    // A folder at the kept name stops both there too, and stays.
    fs::remove(kept());
    fs::create_directory(kept());
    WriteBytes(defaultFile(), defaultBytes);
    bar.positions.clear();
    const std::string box = '"' + kept().string() +
                            "\" is a folder that Tamarvell did not put there, where it keeps the "
                            "game's own mission file \"" +
                            game().string() + "\" before replacing it; move it away first";
    EXPECT_EQ(ErrorOf([&] { installer::Make(std::string("kashyyyk"), bar); }), box);
    EXPECT_EQ(ErrorOf([&] { installer::Restore(bar); }), box);
    EXPECT_TRUE(bar.positions.empty());
    EXPECT_EQ(ReadBytes(game()), oldGameBytes);
    EXPECT_TRUE(fs::is_directory(kept()));
}

// A disk that may not be written is still a refusal, in the same words as anywhere else.
TEST_P(OnFuseDisk, AReadOnlyDiskIsAccessDenied) {
    FuseDisk fuse(disk(), GetParam(), 32);
    ASSERT_TRUE(fuse.mounted()) << fuse.failure();
    PutTheGameOnTheDisk();
    ASSERT_TRUE(fuse.Remount(true)) << fuse.failure();
    for (bool make : {true, false}) {
        SCOPED_TRACE(make ? "Make" : "Restore");
        int code = 0;
        EXPECT_EQ(ErrorOf(
                      [&] {
                          make ? installer::Make(std::string("kashyyyk"), bar)
                               : installer::Restore(bar);
                      },
                      &code),
                  "File access denied");
        EXPECT_EQ(code, 5);
        EXPECT_EQ(ReadBytes(game()), oldGameBytes);
        EXPECT_EQ(Listing(level()), std::vector<std::string>{"mission.lvl"});
    }
}

INSTANTIATE_TEST_SUITE_P(MissionInstall, OnFuseDisk,
                         ::testing::Values(FuseSystem::Fat, FuseSystem::ExFat, FuseSystem::Ntfs),
                         [](const auto& test) { return std::string(NameOf(test.param)); });

} // namespace
} // namespace tamarvell::test
