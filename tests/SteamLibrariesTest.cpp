// Finding the game's copies in a fake home's Steam libraries, on real folders.

#include "installer/finding/SteamLibraries.h"
#include "SteamHome.h"
#include "TempFolder.h"
#include "installer/finding/Finders.h"
#include "installer/platform/Faults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>

namespace tamarvell::test {
namespace {

using installer::SteamClient;
using installer::TFoundCopy;
using namespace std::chrono_literals;

std::vector<TFoundCopy> FindAll(const fs::path& home) {
    std::vector<TFoundCopy> games;
    installer::FindSteamGames(home.string(),
                              [&](const TFoundCopy& game) { games.push_back(game); });
    return games;
}

void ExpectGames(const std::vector<TFoundCopy>& found, const std::vector<FoundGame>& expected) {
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found[i].folder, expected[i].folder.string());
        EXPECT_EQ(found[i].steam, expected[i].client);
        EXPECT_EQ(found[i].source, installer::CopySource::Steam);
        EXPECT_EQ(found[i].launcherId, "6060");
        // The executable in the copy's folder, in whatever case it has there.
        const fs::path executable = found[i].executable;
        EXPECT_TRUE(fs::is_regular_file(executable)) << executable;
        EXPECT_EQ(executable.parent_path().parent_path(), expected[i].folder);
    }
}

class SteamFinder : public TempFolder {
  protected:
    void SetUp() override {
        TempFolder::SetUp();
        steam.emplace(root);
        home_.emplace("HOME", steam->home.string());
    }
    void TearDown() override {
        installer::platform::faults::Unstall();
        home_.reset();
        TempFolder::TearDown();
    }

    std::optional<SteamHome> steam;

  private:
    std::optional<ScopedEnvironment> home_;
};

TEST_F(SteamFinder, FindsEachExistingGameOnceInAStableOrder) {
    ExpectGames(FindAll(steam->home), steam->games);
    // Again, and with the home named with a trailing slash: the same, in the same order.
    ExpectGames(FindAll(steam->home.string() + "/"), steam->games);
    ExpectGames(installer::FindCopiesWithin(10s), steam->games);
}

TEST_F(SteamFinder, ListsEachExistingLibraryOnceWithTheSteamThatListsIt) {
    const std::vector<installer::TSteamLibrary> libraries =
        installer::SteamLibraries(steam->home.string());
    ASSERT_EQ(libraries.size(), 3u);
    EXPECT_EQ(libraries[0].path, fs::canonical(steam->native).string());
    EXPECT_EQ(libraries[0].client, SteamClient::Native);
    EXPECT_EQ(libraries[1].path, fs::canonical(steam->disk).string());
    EXPECT_EQ(libraries[1].client, SteamClient::Native);
    EXPECT_EQ(libraries[2].path, fs::canonical(steam->flatpak).string());
    EXPECT_EQ(libraries[2].client, SteamClient::Flatpak);
}

TEST_F(SteamFinder, EachRootAloneAndNoSteamAtAll) {
    // Only a Flatpak Steam, whose list names the other disk: that disk is the Flatpak's.
    fs::remove_all(steam->home / ".local");
    fs::remove_all(steam->home / ".steam");
    ExpectGames(FindAll(steam->home), {{steam->games[2].folder, SteamClient::Flatpak},
                                       {steam->games[1].folder, SteamClient::Flatpak}});

    fs::remove_all(steam->home / ".var");
    EXPECT_TRUE(FindAll(steam->home).empty());
    for (const char* home : {"", "relative/home", "/no/such/home"})
        EXPECT_TRUE(FindAll(home).empty()) << home;
    {
        const ScopedEnvironment noHome("HOME", std::nullopt);
        EXPECT_TRUE(installer::FindCopiesWithin(10s).empty());
    }
}

TEST_F(SteamFinder, LibraryListsThatAreNoFilesOrHugeYieldWhatTheyCan) {
    const fs::path list = steam->native / "config" / "libraryfolders.vdf";
    const std::vector<FoundGame> rootsOnly = {steam->games[0], steam->games[2]};
    const std::vector<FoundGame> flatpakDisk = {
        steam->games[0], steam->games[2], {steam->games[1].folder, SteamClient::Flatpak}};

    // A FIFO nobody writes to, and a device without end: neither may hold the finder up.
    fs::remove(list);
    ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0);
    ExpectGames(installer::FindCopiesWithin(30s), flatpakDisk);
    fs::remove(list);
    fs::create_symlink("/dev/zero", list);
    ExpectGames(installer::FindCopiesWithin(30s), flatpakDisk);
    fs::remove(list);

    // The list's start is read, never more than its limit.
    const std::string disk = LibraryFoldersVdf({steam->disk.string()});
    const std::string padding = "// " + std::string(installer::kLibraryListLimit, 'x') + "\n";
    WriteBytes(list, disk + padding);
    ExpectGames(FindAll(steam->home), steam->games);
    WriteBytes(list, padding + disk);
    ExpectGames(FindAll(steam->home), flatpakDisk);
    fs::remove(steam->flatpak / "steamapps" / "libraryfolders.vdf");
    ExpectGames(FindAll(steam->home), rootsOnly);
}

TEST_F(SteamFinder, GameFoldersNeedTheExecutableAsAFile) {
    const fs::path common = steam->native / "steamapps" / "common";
    // A folder where the executable should be, and a name holding a backslash.
    fs::create_directories(common / "A Folder Named So" / "GameData" / "BattlefrontII.exe");
    AddSteamGame(steam->native, "back\\slash");
    ExpectGames(FindAll(steam->home), steam->games);
}

TEST_F(SteamFinder, ADiskThatDoesNotAnswerKeepsWhatWasFoundBeforeIt) {
    // Everything on the other disk waits, as on a dead network mount.
    installer::platform::faults::Stall(fs::canonical(steam->disk).string());
    ExpectGames(installer::FindCopiesWithin(300ms), {steam->games[0]});
    // The Steam of a game elsewhere is still told, and one on that disk is not known in time.
    EXPECT_EQ(installer::CopyOf(
                  (steam->games[0].folder / "GameData" / "BattlefrontII.exe").string(), 300ms)
                  .steam,
              SteamClient::Native);
    installer::platform::faults::Unstall();
    ExpectGames(installer::FindCopiesWithin(30s), steam->games);
}

TEST_F(SteamFinder, TheSteamOfAGameIsTheOneThatListsItsLibrary) {
    const fs::path elsewhere = AddSteamGame(root / "unlisted", "SWBF2");
    struct Case {
        const char* label;
        std::string executable;
        SteamClient client;
    };
    const std::vector<Case> cases = {
        {"native, through ~/.steam/steam and in another case",
         (steam->home / ".steam" / "steam" / "SteamApps" / "common" /
          "Star Wars Battlefront II Classic" / "gamedata" / "BattlefrontII.exe")
             .string(),
         SteamClient::Native},
        {"on the disk both list, the native one first",
         (steam->disk / "steamapps" / "common" / "SWBF2" / "GAMEDATA" / "battlefrontII.EXE")
             .string(),
         SteamClient::Native},
        {"Flatpak",
         (steam->flatpak / "steamapps/common/Battlefront II/GameData/BattlefrontII.exe").string(),
         SteamClient::Flatpak},
        {"a library nobody lists", (elsewhere / "GameData" / "BattlefrontII.exe").string(),
         SteamClient::Unknown},
        {"a Steam root, but not below steamapps/common",
         (steam->native / "BattlefrontII.exe").string(), SteamClient::Unknown},
        {"missing", (steam->native / "steamapps/common/Gone/GameData/BattlefrontII.exe").string(),
         SteamClient::Unknown},
    };
    WriteBytes(steam->native / "BattlefrontII.exe", "MZ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TFoundCopy copy = installer::CopyOf(c.executable, 30s);
        EXPECT_EQ(copy.steam, c.client);
        EXPECT_EQ(copy.executable, c.executable);
        // A copy no Steam lists is the user's own choice.
        const bool steamCopy = c.client != SteamClient::Unknown;
        EXPECT_EQ(copy.source,
                  steamCopy ? installer::CopySource::Steam : installer::CopySource::Chosen);
        EXPECT_EQ(copy.launcherId, steamCopy ? "6060" : "");
    }
    // The copy's folder is its library's, in real paths.
    EXPECT_EQ(installer::CopyOf(cases[0].executable, 30s).folder, steam->games[0].folder.string());
    EXPECT_EQ(installer::CopyOf(cases[1].executable, 30s).folder, steam->games[1].folder.string());
    EXPECT_EQ(installer::CopyOf(cases[2].executable, 30s).folder, steam->games[2].folder.string());
    EXPECT_EQ(installer::CopyOf(cases[3].executable, 30s).folder, "");

    // Without its own Steam, the other disk is the Flatpak's.
    fs::remove_all(steam->native / "config");
    EXPECT_EQ(installer::CopyOf(cases[1].executable, 30s).steam, SteamClient::Flatpak);
}

} // namespace
} // namespace tamarvell::test
