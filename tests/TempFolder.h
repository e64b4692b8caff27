#pragma once

#include "TestFiles.h"
#include "installer/ProgressBar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tamarvell::test {

// Records every position update, in order.
struct RecordingBar final : installer::ProgressBar {
    std::vector<int> positions;
    void SetPosition(int position) override { positions.push_back(position); }
};

// What run threw, as the error box would show it, and an I/O error's code in *code; empty when
// nothing was thrown.
std::string ErrorOf(const std::function<void()>& run, int* code = nullptr);

// A fresh folder per test that is also the current directory, as Tamarvell's own folder is at
// start-up; the installer's state and the armed faults start empty.
class TempFolder : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    fs::path root;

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
    fs::path levelDir() const { return root / "game" / "data" / "_lvl_pc"; }
    fs::path gameFile() const { return levelDir() / "mission.lvl"; }

    std::string templateBytes;
    std::string defaultBytes;
    std::string oldGameBytes;
};

} // namespace tamarvell::test
