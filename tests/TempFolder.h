#pragma once

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tamarvell::test {

// A fresh folder per test that is also the current directory, as Tamarvell's own folder is at
// start-up; the installer's state and the armed faults start empty.
class TempFolder : public ScratchFolder {
  protected:
    void SetUp() override;
    void TearDown() override;

  private:
    fs::path previous_;
};

// A home folder with the template and default copy, and a game folder with its level folder.
class HomeAndGame : public TempFolder {
  protected:
    void SetUp() override;
    // Runs the activation reset and chooses game/BattlefrontII.exe, as the window does.
    void ChooseTheGame();

    fs::path templateFile() const { return root / "data" / "new" / "mission.lvl"; }
    fs::path defaultFile() const { return root / "data" / "old" / "mission.lvl"; }
    // Tamarvell's record of what it installed and kept.
    fs::path recordFile() const { return root / "data" / "installed-and-kept.txt"; }
    fs::path levelDir() const { return root / "game" / "data" / "_lvl_pc"; }
    fs::path gameFile() const { return levelDir() / "mission.lvl"; }

    std::string templateBytes;
    std::string defaultBytes;
    std::string oldGameBytes;
};

#ifndef _WIN32
// A folder that may not be written while this lives, also by root: as root a read-only mount of
// itself, otherwise without write permission. A folder that cannot be made so fails the test.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(const fs::path& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  private:
    fs::path folder_;
    bool mounted_ = false;
    fs::perms perms_{};
};
#endif

} // namespace tamarvell::test
