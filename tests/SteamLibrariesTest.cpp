// Finding the game's copies in a fake home's Steam libraries, on real folders.

#include "installer/finding/SteamLibraries.h"
#include "SteamHome.h"
#include "TempFolder.h"
#include "installer/finding/Finders.h"
#include "installer/platform/Faults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tamarvell::test {
namespace {

using installer::SteamClient;
using installer::TFoundCopy;
using namespace std::chrono_literals;

std::vector<TFoundCopy> FindAll(const fs::path& home) {
    return installer::FindSteamGames(home.string());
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

class SteamLibraries : public TempFolder {
  protected:
    void SetUp() override {
        TempFolder::SetUp();
        steam.emplace(root);
        home_.emplace(steam->home.string());
    }
    void TearDown() override {
        installer::platform::faults::Unstall();
        home_.reset();
        TempFolder::TearDown();
    }

    std::optional<SteamHome> steam;

  private:
    std::optional<ScopedHome> home_;
};

TEST_F(SteamLibraries, FindsEachExistingGameOnceInAStableOrder) {
    ExpectGames(FindAll(steam->home), steam->games);
    // Again, and with the home named with a trailing slash: the same, in the same order.
    ExpectGames(FindAll(steam->home.string() + "/"), steam->games);
    ExpectGames(installer::FindCopiesWithin(10s), steam->games);
}

TEST_F(SteamLibraries, ListsEachExistingLibraryOnceWithTheSteamThatListsIt) {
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

TEST_F(SteamLibraries, EachRootAloneAndNoSteamAtAll) {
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

TEST_F(SteamLibraries, TheOlderFlatpakRootAndTheSnapsAreRootsToo) {
    // The Flatpak Steam's files in data/ as it kept them before, and the Snap's in its snap's
    // common data, each listing another disk of its own (the Snap's as its list's only entry,
    // in the older form); each copy told by the Steam that lists it.
    const fs::path oldFlatpak =
        steam->home / ".var" / "app" / "com.valvesoftware.Steam" / "data" / "Steam";
    const fs::path snap = steam->home / "snap" / "steam" / "common" / ".local" / "share" / "Steam";
    const fs::path oldFlatpakGame = AddSteamGame(oldFlatpak, "SWBF2 (old Flatpak)");
    const fs::path snapGame = AddSteamGame(snap, "SWBF2 (Snap)");
    const fs::path snapDisk = root / "snap disk" / "SteamLibrary";
    const fs::path snapDiskGame = AddSteamGame(snapDisk, "Star Wars Battlefront II");
    WriteBytes(snap / "steamapps" / "libraryfolders.vdf",
               "\"LibraryFolders\"\n{\n\t\"1\"\t\t\"" + snapDisk.string() + "\"\n}\n");
    std::vector<FoundGame> expected = steam->games;
    expected.push_back({fs::canonical(oldFlatpakGame), SteamClient::Flatpak});
    expected.push_back({fs::canonical(snapGame), SteamClient::Snap});
    expected.push_back({fs::canonical(snapDiskGame), SteamClient::Snap});
    ExpectGames(FindAll(steam->home), expected);

    // Alone, and the Snap's root reached through a link (~/snap/steam/current is snapd's).
    fs::remove_all(steam->home / ".local");
    fs::remove_all(steam->home / ".steam");
    fs::remove_all(steam->home / ".var");
    fs::rename(steam->home / "snap" / "steam" / "common", root / "snap common");
    fs::create_directory_symlink(root / "snap common", steam->home / "snap" / "steam" / "common");
    ExpectGames(FindAll(steam->home), {{fs::canonical(snapGame), SteamClient::Snap},
                                       {fs::canonical(snapDiskGame), SteamClient::Snap}});
    EXPECT_EQ(
        installer::CopyOf((snapDiskGame / "GameData" / "BattlefrontII.exe").string(), 30s).steam,
        SteamClient::Snap);
}

TEST_F(SteamLibraries, LibraryListsThatAreNoFilesOrHugeYieldWhatTheyCan) {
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

TEST_F(SteamLibraries, GameFoldersNeedTheExecutableAsAFile) {
    const fs::path common = steam->native / "steamapps" / "common";
    // A folder where the executable should be, and a name holding a backslash.
    fs::create_directories(common / "A Folder Named So" / "GameData" / "BattlefrontII.exe");
    AddSteamGame(steam->native, "back\\slash");
    ExpectGames(FindAll(steam->home), steam->games);
}

// The threads of this process.
std::size_t Threads() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// Waits, within bounds, until at most count threads are left; the number left.
std::size_t ThreadsSettleAt(std::size_t count) {
    for (int i = 0; i < 1000 && Threads() > count; ++i)
        std::this_thread::sleep_for(10ms);
    return Threads();
}

// The native Steam lists silent (a library that does not answer) before or after another
// library on a third disk; every other library is found, in order, within the deadline, and the
// Steam of a copy beside the silent one is still told.
void ExpectOnlyTheSilentLibraryLeftOut(const SteamHome& steam, const fs::path& silent,
                                       const fs::path& root) {
    const fs::path third = AddSteamGame(root / "third disk" / "SteamLibrary", "Battlefront");
    const FoundGame thirdGame{fs::canonical(third), SteamClient::Native};
    const fs::path list = steam.native / "config" / "libraryfolders.vdf";
    for (const bool silentFirst : {true, false}) {
        SCOPED_TRACE(silentFirst ? "the silent library first" : "the silent library last");
        const std::string thirdLibrary = (root / "third disk" / "SteamLibrary").string();
        WriteBytes(list,
                   LibraryFoldersVdf(silentFirst ? std::vector{silent.string(), thirdLibrary}
                                                 : std::vector{thirdLibrary, silent.string()}));
        ExpectGames(installer::FindCopiesWithin(500ms),
                    {steam.games[0], thirdGame, steam.games[2]});
        const installer::TFoundCopy flatpak = installer::CopyOf(
            (steam.games[2].folder / "GameData" / "BattlefrontII.exe").string(), 500ms);
        EXPECT_EQ(flatpak.steam, SteamClient::Flatpak);
        EXPECT_EQ(flatpak.source, installer::CopySource::Steam);
        EXPECT_EQ(
            installer::CopyOf((third / "GameData" / "BattlefrontII.exe").string(), 500ms).steam,
            SteamClient::Native);
        // A copy on the silent disk is not known in time: it is the user's own.
        EXPECT_EQ(
            installer::CopyOf(
                (silent / "steamapps/common/SWBF2/GameData/BattlefrontII.exe").string(), 300ms)
                .source,
            installer::CopySource::Chosen);
    }
}

TEST_F(SteamLibraries, ALibraryThatDoesNotAnswerIsLeftOutAlone) {
    // Everything on the other disk waits, as on a dead network mount.
    installer::platform::faults::Stall(fs::canonical(steam->disk).string());
    ExpectOnlyTheSilentLibraryLeftOut(*steam, steam->disk, root);
    installer::platform::faults::Unstall();
    // Once it answers, it is found again, in its place in the list.
    ExpectGames(installer::FindCopiesWithin(30s),
                {steam->games[0],
                 {fs::canonical(root / "third disk/SteamLibrary/steamapps/common/Battlefront"),
                  SteamClient::Native},
                 steam->games[1],
                 steam->games[2]});
}

TEST_F(SteamLibraries, SearchesAgainBesideASilentDiskAddNoThreads) {
    const std::size_t before = ThreadsSettleAt(Threads());
    installer::platform::faults::Stall(fs::canonical(steam->disk).string());
    // Deadlines long enough for the disks that answer on a loaded machine.
    for (int search = 0; search < 5; ++search) {
        ExpectGames(installer::FindCopiesWithin(500ms), {steam->games[0], steam->games[2]});
        installer::CopyOf((steam->games[2].folder / "GameData" / "BattlefrontII.exe").string(),
                          500ms);
    }
    // One thread waits on the silent disk, whichever search asked it first.
    EXPECT_LE(ThreadsSettleAt(before + 1), before + 1);
    installer::platform::faults::Unstall();
    EXPECT_LE(ThreadsSettleAt(before), before);
}

// A Steam that lists ten thousand libraries, the copy in the second and every other on a disk
// that does not answer: a few threads read the list from its start, so the copy is found while
// the libraries behind it wait, each on a thread of its own up to kMostSteamThreads and the rest
// queued; once the disk answers, the whole list is read and the threads end. The searches'
// deadlines are hang guards: the one while the disk is silent ends there.
TEST_F(SteamLibraries, ALongListIsReadFromItsStartOnAFewThreads) {
    const fs::path second = root / "second disk" / "SteamLibrary";
    const FoundGame copy{fs::canonical(AddSteamGame(second, "Battlefront")), SteamClient::Native};
    const fs::path silent = root / "silent disk";
    std::vector<std::string> libraries{second.string()};
    for (int i = 0; i < 9998; ++i) {
        const fs::path library = silent / ("Library " + std::to_string(i));
        fs::create_directories(library / "steamapps" / "common");
        libraries.push_back(library.string());
    }
    WriteBytes(steam->native / "config" / "libraryfolders.vdf", LibraryFoldersVdf(libraries));
    const std::size_t before = ThreadsSettleAt(Threads());
    // The other disk is the Flatpak's alone now.
    const std::vector<FoundGame> expected = {
        steam->games[0], copy, steam->games[2], {steam->games[1].folder, SteamClient::Flatpak}};
    installer::platform::faults::Stall(fs::canonical(silent).string());
    ExpectGames(installer::FindCopiesWithin(10s), expected);
    const std::size_t waiting = before + installer::kMostSteamThreads;
    EXPECT_LE(ThreadsSettleAt(waiting), waiting);
    installer::platform::faults::Unstall();
    ExpectGames(installer::FindCopiesWithin(120s), expected);
    // Once the list is read, no thread is left.
    EXPECT_LE(ThreadsSettleAt(before), before);
}

// Libraries on a disk that does not answer, listed before the copy's: each holds up only the
// thread that asks it, and another thread is started beside it, up to kMostSteamThreads in all;
// past that the libraries behind wait, and the search ends at its deadline with what answered.
TEST_F(SteamLibraries, SilentLibrariesBeforeTheCopyHoldUpOnlyTheirOwnThreadsUpToTheMost) {
    using installer::kMostSteamThreads;
    using installer::kSteamThreads;
    const fs::path late = root / "late disk" / "SteamLibrary";
    const FoundGame copy{fs::canonical(AddSteamGame(late, "Battlefront")), SteamClient::Native};
    const fs::path silent = root / "silent disk";
    struct Case {
        const char* label;
        std::size_t silentLibraries;
        bool copyFound;
    };
    const std::vector<Case> cases = {
        {"more than the pool's threads", 2 * kSteamThreads + 3, true},
        {"more than the most threads", kMostSteamThreads + 8, false},
    };
    const std::vector<FoundGame> all = {
        steam->games[0], copy, steam->games[2], {steam->games[1].folder, SteamClient::Flatpak}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> libraries;
        for (std::size_t i = 0; i < c.silentLibraries; ++i) {
            const fs::path library = silent / c.label / ("Library " + std::to_string(i));
            fs::create_directories(library / "steamapps" / "common");
            libraries.push_back(library.string());
        }
        libraries.push_back(late.string());
        WriteBytes(steam->native / "config" / "libraryfolders.vdf", LibraryFoldersVdf(libraries));
        const std::size_t before = ThreadsSettleAt(Threads());
        installer::platform::faults::Stall(fs::canonical(silent).string());
        std::vector<FoundGame> expected = all;
        if (!c.copyFound)
            expected.erase(expected.begin() + 1);
        {
            SCOPED_TRACE("while the disk is silent");
            // A hang guard: the search ends there, as the silent libraries never answer.
            ExpectGames(installer::FindCopiesWithin(10s), expected);
        }
        // One thread waits on each silent library, as many as there may be.
        const std::size_t waiting = before + std::min(c.silentLibraries, kMostSteamThreads);
        EXPECT_LE(ThreadsSettleAt(waiting), waiting);
        installer::platform::faults::Unstall();
        // Once the disk answers, what lies behind it is found, and the threads end.
        ExpectGames(installer::FindCopiesWithin(60s), all);
        EXPECT_LE(ThreadsSettleAt(before), before);
    }
}

// A library on a FUSE file system of the test's own whose driver is stopped, as a network disk
// whose server died: the kernel holds every call on it until the driver answers.
class StoppedDisk {
  public:
    explicit StoppedDisk(const fs::path& mountPoint) : mount_(mountPoint) {
        fs::create_directories(mount_);
        struct stat folder = {};
        if (::stat(mount_.c_str(), &folder) != 0)
            throw std::runtime_error("no mount point");
        driver_ = ::fork();
        if (driver_ < 0)
            throw std::runtime_error("no fork");
        if (driver_ == 0) {
            // Never outlives the test, even one that crashes.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const char* program = TAMARVELL_SILENT_DISK;
            ::execl(program, program, mount_.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Mounted once the mount point is another device that shows the game.
        for (int i = 0; !mounted_; ++i) {
            if (i == 1000) {
                ::kill(driver_, SIGKILL);
                ::waitpid(driver_, nullptr, 0);
                driver_ = -1;
                throw std::runtime_error("the FUSE file system did not come up");
            }
            struct stat now = {};
            int status = 0;
            if (::waitpid(driver_, &status, WNOHANG) == driver_) {
                driver_ = -1;
                throw std::runtime_error("the FUSE driver ended with status " +
                                         std::to_string(status));
            }
            if (::stat(mount_.c_str(), &now) == 0 && now.st_dev != folder.st_dev &&
                fs::exists(mount_ / "steamapps/common/SWBF2/GameData/BattlefrontII.exe"))
                mounted_ = true;
            else
                std::this_thread::sleep_for(10ms);
        }
        ::kill(driver_, SIGSTOP);
        int status = 0;
        while (::waitpid(driver_, &status, WUNTRACED) < 0 && errno == EINTR) {
        }
    }
    StoppedDisk(const StoppedDisk&) = delete;
    StoppedDisk& operator=(const StoppedDisk&) = delete;
    ~StoppedDisk() {
        if (driver_ < 0)
            return;
        // The driver answers what waits on it, and ends when the file system goes.
        ::kill(driver_, SIGCONT);
        const pid_t unmount = ::fork();
        if (unmount == 0) {
            ::execlp("fusermount3", "fusermount3", "-u", "-z", mount_.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (unmount > 0)
            ::waitpid(unmount, nullptr, 0);
        for (int i = 0; i < 1000 && ::waitpid(driver_, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(10ms);
        ::kill(driver_, SIGKILL);
        ::waitpid(driver_, nullptr, 0);
        ::umount2(mount_.c_str(), MNT_DETACH);
    }

  private:
    fs::path mount_;
    pid_t driver_ = -1;
    bool mounted_ = false;
};

TEST_F(SteamLibraries, ALibraryOnAStoppedFileSystemIsLeftOutAlone) {
    TAMARVELL_NEEDS_FUSE();
    const fs::path silent = root / "network disk";
    // Not an optional: GCC 12 at -O3 warns falsely that its destructor reads driver_ unset.
    std::unique_ptr<StoppedDisk> disk;
    ASSERT_NO_THROW(disk = std::make_unique<StoppedDisk>(silent));
    // The flatpak Steam lists it too.
    WriteBytes(steam->flatpak / "steamapps" / "libraryfolders.vdf",
               LibraryFoldersVdf({silent.string()}));
    ExpectOnlyTheSilentLibraryLeftOut(*steam, silent, root);
    disk.reset();
}

TEST_F(SteamLibraries, TheSteamOfAGameIsTheOneThatListsItsLibrary) {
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
