#include "TempFolder.h"

#include "installer/IoError.h"
#include "installer/MissionRecord.h"
#include "installer/State.h"
#include "installer/platform/Faults.h"

#include <algorithm>
#include <random>

namespace tamarvell::test {

std::string ErrorOf(const std::function<void()>& run, int* code) {
    try {
        run();
    } catch (const installer::IoError& error) {
        if (code)
            *code = error.code();
        return error.what();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

void TempFolder::SetUp() {
    previous_ = fs::current_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    root = fs::temp_directory_path() /
           ("tamarvell-" + name + "-" + std::to_string(std::random_device{}()));
    fs::create_directories(root);
    fs::current_path(root);
    installer::State() = {};
    installer::platform::faults::Clear();
}

void TempFolder::TearDown() {
    installer::platform::faults::Clear();
    fs::current_path(previous_);
    // Read-only entries (and, on Windows, read-only files) would keep the folder alive.
    std::error_code ignored;
    fs::permissions(root, fs::perms::all, ignored);
    for (auto it = fs::recursive_directory_iterator(root, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
}

void HomeAndGame::SetUp() {
    TempFolder::SetUp();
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
