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
    fs::current_path(previous_);
    ScratchFolder::TearDown();
}

void HomeAndGame::SetUp() {
    TempFolder::SetUp();
    // A player's shapes: the game's own file shorter than the record's place, the pack's
    // template and default copy of other lengths.
    templateBytes = Filler(1'300'000, 1);
    defaultBytes = Filler(1'100'000, 2);
    oldGameBytes = Filler(900'000, 3);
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
