/*
 * Gives each test a scratch root as its current directory, with the installer's global state and
 * the armed faults reset, and builds a home and a game folder on top of it. Set-up runs from the
 * base class outwards and tear-down in reverse. A separate guard object makes one folder
 * unwritable for its own lifetime, and its destructor undoes whichever of the two methods was
 * used.
 */
#include "TempFolder.h"

#include "installer/MissionRecord.h"
#include "installer/State.h"
#include "installer/platform/Faults.h"

#ifndef _WIN32
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>
#endif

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
    // Leaves root before the base class removes it.
    fs::current_path(previous_);
    ScratchFolder::TearDown();
}

void HomeAndGame::SetUp() {
    TempFolder::SetUp();
    // A player's shapes: the game's own file shorter than the record's place, the pack's
    // template and default copy of other lengths.
    templateBytes = Filler(1'300'000, 1);
    // Seeds 1 to 3 make the contents differ as well as the lengths.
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

#ifndef _WIN32
ReadOnlyFolder::ReadOnlyFolder(const fs::path& folder) : folder_(folder) {
    if (::geteuid() != 0) {
        perms_ = fs::status(folder).permissions();
        // The execute bit stays, so files inside can still be reached.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        return;
    }
    // Permission bits do not stop root; a read-only file system does.
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        ADD_FAILURE() << "cannot bind " << folder << ": " << std::strerror(errno);
        return;
    }
    // Set before the remount, so that a bind whose remount failed is still unmounted.
    mounted_ = true;
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        ADD_FAILURE() << "cannot make " << folder << " read-only: " << std::strerror(errno);
}

ReadOnlyFolder::~ReadOnlyFolder() {
    // After a failed bind neither branch runs, since perms_ was never set.
    if (mounted_) {
        if (::umount2(folder_.c_str(), MNT_DETACH) != 0)
            ADD_FAILURE() << "cannot unmount " << folder_ << ": " << std::strerror(errno);
    } else if (perms_ != fs::perms{}) {
        fs::permissions(folder_, perms_);
    }
}

#endif

} // namespace tamarvell::test
