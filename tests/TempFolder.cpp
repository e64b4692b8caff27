/*
 * Starts each test in a fresh current directory with the installer's state and faults cleared,
 * then lays out a home and a game in it; each SetUp runs its base's first, because it needs the
 * root made there.
 */
#include "TempFolder.h"

#include "installer/MissionRecord.h"
#include "installer/State.h"
#include "installer/platform/Faults.h"

namespace tamarvell::test {

void TempFolder::SetUp() {
    ScratchFolder::SetUp();
    previous_ = fs::current_path();
    fs::current_path(root);
    installer::State() = {};
    installer::platform::faults::Clear();
}

void TempFolder::TearDown() {
    installer::platform::faults::Clear();
    // Leave the folder before the base removes it: Windows will not delete a current directory.
    fs::current_path(previous_);
    ScratchFolder::TearDown();
}

void HomeAndGame::SetUp() {
    TempFolder::SetUp();
    // Room for a whole record at the patch offset, with 100 bytes behind it.
    const std::size_t size = installer::MissionPatchOffset + installer::TMissionRecord::kSize + 100;
    templateBytes = Filler(size, 1);
    defaultBytes = Filler(size, 2);
    oldGameBytes = Filler(size, 3);
    WriteBytes(templateFile(), templateBytes);
    WriteBytes(defaultFile(), defaultBytes);
    WriteBytes(root / "game" / "BattlefrontII.exe", "MZ stand-in");
    fs::create_directories(levelDir());
}

void HomeAndGame::ChooseTheGame() {
    installer::ActivationReset();
    installer::ChooseGame((root / "game" / "BattlefrontII.exe").string());
}

} // namespace tamarvell::test
