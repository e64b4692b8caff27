#include "TempFolder.h"

#include "installer/MissionRecord.h"
#include "installer/State.h"
#include "installer/platform/Faults.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

namespace tamarvell::test {

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string Filler(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& b : bytes)
        b = static_cast<char>(random());
    return bytes;
}

std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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
