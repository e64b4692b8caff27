// Make and Restore against what POSIX systems do to a program: FIFOs and devices where data
// files should be, a second Tamarvell at work beside this one, a file size limit, a really full
// disk, and a kill at any moment.

#include "FuseDisk.h"
#include "RecordingBar.h"
#include "TempFolder.h"

#include "installer/IoError.h"
#include "installer/MapList.h"
#include "installer/MissionInstall.h"
#include "installer/MissionRecord.h"
#include "installer/State.h"
#include "installer/platform/Copies.h"
#include "installer/platform/Faults.h"
#include "installer/platform/Files.h"
#include "installer/platform/TempFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tamarvell::test {
namespace {

using installer::MissionPatchOffset;
namespace platform = installer::platform;

std::string Patched(std::string bytes, const char* entry) {
    const auto record = installer::RecordForEntry(entry);
    return bytes.replace(MissionPatchOffset, 26,
                         std::string(record->bytes.begin(), record->bytes.end()));
}

// "text" in double quotes, as the errors name a file. Appended piece by piece: GCC 12 at -O3
// sees a false overlap in "\"" + text.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    quoted += text;
    quoted += '"';
    return quoted;
}

// Runs run in a child process and returns its IoError code (0: none, 250: another error);
// a child killed by a signal fails the test.
int CodeInChild(const std::function<void()>& run) {
    const pid_t child = ::fork();
    if (child == 0) {
        int code = 0;
        if (ErrorOf(run, &code).empty())
            ::_exit(0);
        ::_exit(code != 0 ? code & 0xff : 250);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> TempNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const std::string& name : Listing(folder))
        if (platform::detail::IsTempName(name))
            names.push_back(name);
    return names;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

class MissionInstallPosix : public HomeAndGame {
  protected:
    void SetUp() override {
        HomeAndGame::SetUp();
        // A FIFO that blocked would end the test program instead of hanging it: a hang guard far
        // above the slowest test's time on 2 busy cores, not a deadline.
        ::alarm(1800);
    }
    void TearDown() override {
        ::alarm(0);
        HomeAndGame::TearDown();
    }
    void Make(const char* entry) { installer::Make(std::string(entry), bar); }
    void Restore() { installer::Restore(bar); }
    // Make and Restore killed at random moments, on the game at exe, with files of size bytes:
    // large enough that a kill lands inside a copy on that disk.
    void KillTrial(const fs::path& exe, std::size_t size);

    RecordingBar bar;
};

TEST_F(MissionInstallPosix, FifosDevicesAndFoldersAreNamedAndNeverRead) {
    WriteBytes(gameFile(), oldGameBytes);
    const struct {
        const char* kind;
        std::function<void(const fs::path&)> make;
    } kinds[] = {
        {"a named pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }},
        {"a device", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        const std::string tail = std::string(" is ") + k.kind + ", not a regular file";
        ChooseTheGame();

        // The default copy: Restore stops with its bar at 0.
        fs::remove(defaultFile());
        k.make(defaultFile());
        EXPECT_EQ(ErrorOf([&] { Restore(); }), Quoted(defaultFile().string()) + tail);
        EXPECT_TRUE(bar.positions.empty());
        fs::remove(defaultFile());
        WriteBytes(defaultFile(), defaultBytes);

        // The template.
        fs::remove(templateFile());
        k.make(templateFile());
        EXPECT_EQ(ErrorOf([&] { Make("kashyyyk"); }), Quoted(templateFile().string()) + tail);
        fs::remove(templateFile());
        WriteBytes(templateFile(), templateBytes);

        // The map list: no entries.
        fs::remove_all(root / "data" / "list.bft");
        k.make(root / "data" / "list.bft");
        int entries = 0;
        EXPECT_EQ(ErrorOf([&] { installer::LoadMapList([&](const std::string&) { ++entries; }); }),
                  Quoted("data/list.bft") + tail);
        EXPECT_EQ(entries, 0);
        fs::remove_all(root / "data" / "list.bft");

        EXPECT_EQ(ReadBytes(gameFile()), oldGameBytes);
        EXPECT_EQ(Listing(levelDir()), std::vector<std::string>{"mission.lvl"});
        bar.positions.clear();
    }
}

// What only POSIX can put at the kept original's name, and is no file: it stays, in whatever
// case it is spelled, and Make and Restore stop before anything changes, naming it and the
// game's file, whether there is a default copy or not.
TEST_F(MissionInstallPosix, WhatIsNoFileAtTheKeptNameInAnyCaseStopsBothAndStays) {
    const fs::path kept = levelDir() / "mission.lvl.before-tamarvell";
    const struct {
        const char* name;
        fs::path at; // where the thing is
        std::function<void(const fs::path&)> make;
        const char* what;
    } things[] = {
        {"FIFO", kept, [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); },
         "a named pipe"},
        {"link to nothing", kept,
         [&](const fs::path& at) { fs::create_symlink(root / "nowhere", at); },
         "a link to nothing"},
        {"link to a folder", kept, [&](const fs::path& at) { fs::create_symlink(root, at); },
         "a link to a folder"},
        {"folder of another case", levelDir() / "Mission.LVL.Before-Tamarvell",
         [](const fs::path& at) { fs::create_directory(at); }, "a folder"},
    };
    for (const auto& thing : things) {
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(std::string(thing.name) + ", run " + std::to_string(run));
            WriteBytes(gameFile(), oldGameBytes);
            if (run == 2)
                fs::remove(defaultFile());
            thing.make(thing.at);
            ChooseTheGame();
            bar.positions.clear();
            EXPECT_EQ(ErrorOf([&] { run == 0 ? Make("kashyyyk") : Restore(); }),
                      Quoted(thing.at.string()) + " is " + thing.what +
                          " that Tamarvell did not put there, where it keeps the game's own "
                          "mission file " +
                          Quoted(gameFile().string()) + " before replacing it; move it away first");
            EXPECT_TRUE(bar.positions.empty());
            EXPECT_EQ(ReadBytes(templateFile()), templateBytes);
            EXPECT_EQ(ReadBytes(gameFile()), oldGameBytes);
            EXPECT_EQ(Listing(levelDir()), Sorted({"mission.lvl", thing.at.filename()}));
            struct stat info;
            EXPECT_EQ(::lstat(thing.at.c_str(), &info), 0);
            fs::remove(thing.at);
            WriteBytes(defaultFile(), defaultBytes);
        }
    }
    EXPECT_FALSE(fs::exists(root / "nowhere"));
}

// A link to a file elsewhere, or a file spelled in another case, is the kept original whatever
// its length: never replaced, and what Restore brings back without a default copy.
TEST_F(MissionInstallPosix, AKeptOriginalThroughALinkOrInAnotherCaseCountsWhateverItsLength) {
    const fs::path elsewhere = root / "elsewhere" / "mission.lvl";
    const struct {
        const char* name;
        fs::path at;
        fs::path holder; // the file that holds the bytes
        std::string bytes;
    } cases[] = {
        {"link", levelDir() / "mission.lvl.before-tamarvell", elsewhere, "short"},
        {"long link", levelDir() / "mission.lvl.before-tamarvell", elsewhere, Filler(3u << 20, 8)},
        {"another case", levelDir() / "MISSION.LVL.BEFORE-TAMARVELL",
         levelDir() / "MISSION.LVL.BEFORE-TAMARVELL", Filler(900'000, 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(recordFile());
        WriteBytes(gameFile(), oldGameBytes);
        WriteBytes(c.holder, c.bytes);
        if (c.holder != c.at)
            fs::create_symlink(c.holder, c.at);
        ChooseTheGame();
        Make("kashyyyk");
        EXPECT_EQ(ReadBytes(gameFile()), Patched(templateBytes, "kas"));
        fs::remove(defaultFile());
        Restore();
        EXPECT_EQ(ReadBytes(gameFile()), c.bytes);
        // Again, now that the record knows it.
        Make("coruscant");
        Restore();
        EXPECT_EQ(ReadBytes(gameFile()), c.bytes);
        EXPECT_EQ(ReadBytes(c.holder), c.bytes);
        EXPECT_EQ(Listing(levelDir()), Sorted({"mission.lvl", c.at.filename()}));
        EXPECT_TRUE(c.holder == c.at || fs::is_symlink(c.at));
        fs::remove(c.at);
        WriteBytes(defaultFile(), defaultBytes);
    }
}

// A game file that is a link to nothing is no mission file: the link itself gives way to the
// installed file, its target is not made, and there is nothing to keep.
TEST_F(MissionInstallPosix, AGameFileLinkedToNothingIsReplacedWithNothingKept) {
    const fs::path target = root / "gone" / "mission.lvl";
    for (bool make : {true, false}) {
        SCOPED_TRACE(make ? "Make" : "Restore");
        fs::remove(gameFile());
        fs::create_symlink(target, gameFile());
        ChooseTheGame();
        make ? Make("kashyyyk") : Restore();
        EXPECT_FALSE(fs::is_symlink(gameFile()));
        EXPECT_EQ(ReadBytes(gameFile()), make ? Patched(templateBytes, "kas") : defaultBytes);
        EXPECT_FALSE(fs::exists(target.parent_path()));
        EXPECT_EQ(Listing(levelDir()), std::vector<std::string>{"mission.lvl"});
    }
}

// Two Tamarvell windows from one folder: one Make is held between its patch and its install
// while the other patches the template with another map and installs it.
TEST_F(MissionInstallPosix, TwoMakesAtOnceEachInstallTheirOwnRecord) {
    const fs::path otherGame = root / "other" / "BattlefrontII.exe";
    WriteBytes(otherGame, "MZ stand-in");
    const fs::path otherLevel = otherGame.parent_path() / "data" / "_lvl_pc";
    fs::create_directories(otherLevel);
    ChooseTheGame();

    int paused[2], resume[2];
    ASSERT_EQ(::pipe(paused), 0);
    ASSERT_EQ(::pipe(resume), 0);
    const pid_t held = ::fork();
    if (held == 0) {
        platform::faults::SetPause([&] {
            char byte = 'p';
            if (::write(paused[1], &byte, 1) != 1 || ::read(resume[0], &byte, 1) != 1)
                ::_exit(252);
        });
        try {
            Make("kashyyyk");
        } catch (...) {
            ::_exit(251);
        }
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(paused[0], &byte, 1), 1);
    EXPECT_EQ(ReadBytes(templateFile()), Patched(templateBytes, "kas"));

    installer::ChooseGame(otherGame.string());
    Make("coruscant");
    ASSERT_EQ(::write(resume[1], &byte, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(held, &status, 0), held);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (int fd : {paused[0], paused[1], resume[0], resume[1]})
        ::close(fd);

    EXPECT_EQ(ReadBytes(gameFile()), Patched(templateBytes, "kas"));
    EXPECT_EQ(ReadBytes(otherLevel / "mission.lvl"), Patched(templateBytes, "cor"));
    // The template keeps the last record written.
    EXPECT_EQ(ReadBytes(templateFile()), Patched(templateBytes, "cor"));
}

// A file size limit makes the write fail (EFBIG) instead of killing the process.
TEST_F(MissionInstallPosix, AFileSizeLimitIsDiskFullAndLeavesEverythingAsItWas) {
    const struct {
        const char* name;
        bool make;
        bool gameFile;
        rlim_t limit;
        bool keptFits; // the game's 900000 bytes are kept below the limit
    } cases[] = {
        // Above the patched record, below the template's end: the copy fails.
        {"Make, no game file", true, false, MissionPatchOffset + 26 + 50, false},
        {"Make, keeping the game file", true, true, MissionPatchOffset + 26 + 50, true},
        {"Restore, no game file", false, false, 512 * 1024, false},
        {"Restore, keeping the game file", false, true, 512 * 1024, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(gameFile());
        if (c.gameFile)
            WriteBytes(gameFile(), oldGameBytes);
        ChooseTheGame();
        const int code = CodeInChild([&] {
            platform::IgnoreFileSizeSignal();
            const rlimit limit{c.limit, c.limit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(253);
            c.make ? Make("kashyyyk") : Restore();
        });
        EXPECT_EQ(code, 101) << "Disk full";
        if (c.gameFile) {
            EXPECT_EQ(ReadBytes(gameFile()), oldGameBytes);
            if (c.keptFits) {
                EXPECT_EQ(Listing(levelDir()),
                          Sorted({"mission.lvl", "mission.lvl.before-tamarvell"}));
                EXPECT_EQ(ReadBytes(levelDir() / "mission.lvl.before-tamarvell"), oldGameBytes);
                fs::remove(levelDir() / "mission.lvl.before-tamarvell");
            } else {
                EXPECT_EQ(Listing(levelDir()), std::vector<std::string>{"mission.lvl"});
            }
        } else {
            EXPECT_EQ(Listing(levelDir()), std::vector<std::string>{});
        }
    }
}

// A small tmpfs in the test's own folder; mounting takes root, which CI has: a refusal fails.
class SmallDisk {
  public:
    SmallDisk(const fs::path& at, const char* size) : at_(at) {
        fs::create_directories(at);
        const std::string options = std::string("size=") + size;
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mounted_)
            ADD_FAILURE() << "cannot mount a tmpfs at " << at << ": " << std::strerror(errno)
                          << " (this test needs root)";
    }
    ~SmallDisk() {
        if (mounted_ && ::umount2(at_.c_str(), 0) != 0)
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

  private:
    fs::path at_;
    bool mounted_ = false;
};

TEST_F(MissionInstallPosix, ARealFullDiskIsDiskFullAndLeavesEverythingAsItWas) {
    TAMARVELL_NEEDS_ROOT("mounting a small tmpfs");
    // The game file is about 1 MiB: room for it and less than one more copy, or for none.
    const struct {
        const char* name;
        bool make;
        bool gameFile;
        const char* size;
    } cases[] = {
        {"Make, keeping the game file", true, true, "1536k"},
        {"Make, no game file", true, false, "768k"},
        {"Restore, keeping the game file", false, true, "1536k"},
        {"Restore, no game file", false, false, "768k"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path disk = root / "disk";
        SmallDisk small(disk, c.size);
        ASSERT_TRUE(small.mounted());
        WriteBytes(disk / "BattlefrontII.exe", "MZ");
        const fs::path level = disk / "data" / "_lvl_pc";
        fs::create_directories(level);
        if (c.gameFile)
            WriteBytes(level / "mission.lvl", oldGameBytes);
        installer::ActivationReset();
        installer::ChooseGame((disk / "BattlefrontII.exe").string());
        int code = 0;
        EXPECT_EQ(ErrorOf([&] { c.make ? Make("kashyyyk") : Restore(); }, &code), "Disk full");
        EXPECT_EQ(code, 101);
        if (c.gameFile) {
            EXPECT_EQ(ReadBytes(level / "mission.lvl"), oldGameBytes);
            EXPECT_EQ(Listing(level), std::vector<std::string>{"mission.lvl"});
        } else {
            EXPECT_EQ(Listing(level), std::vector<std::string>{});
        }
    }
}

std::string ReadFast(const fs::path& path) {
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        bytes.resize(fs::file_size(path));
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
    }
    return bytes;
}

// A child runs Make and Restore over and over on a large template and is killed at random
// moments: every kill leaves a whole file, old or new, and the next run cleans up.
void MissionInstallPosix::KillTrial(const fs::path& exe, std::size_t size) {
    templateBytes = Filler(size, 11);
    defaultBytes = Filler(size, 12);
    oldGameBytes = Filler(size - 100'000, 13);
    WriteBytes(templateFile(), templateBytes);
    WriteBytes(defaultFile(), defaultBytes);
    const std::vector<std::string> whole = {
        oldGameBytes, defaultBytes, Patched(templateBytes, "kas"), Patched(templateBytes, "cor")};
    const fs::path level = exe.parent_path() / "data" / "_lvl_pc";
    const fs::path game = level / "mission.lvl";
    const fs::path kept = level / "mission.lvl.before-tamarvell";
    const fs::path aside = level / "mission.lvl.tamarvell-old";
    fs::create_directories(level);
    installer::ActivationReset();
    installer::ChooseGame(exe.string());

    std::mt19937 random(std::random_device{}());
    // Bounded by kills, not by time: a slow disk or a loaded machine only makes it take longer.
    int kills = 0, duringCopy = 0, asideKills = 0;
    while (kills < 200 && duringCopy < 40) {
        // Now and then a game that was never replaced, so that keeping is killed too.
        if (kills % 4 == 0) {
            // Removed first: the FAT driver cannot truncate a file.
            fs::remove(kept);
            fs::remove(game);
            WriteBytes(game, oldGameBytes);
        }
        const pid_t child = ::fork();
        if (child == 0) {
            try {
                for (;;) {
                    Make("kashyyyk");
                    Make("coruscant");
                    Restore();
                }
            } catch (...) {
                ::_exit(1);
            }
        }
        // Every other kill waits for a copy to begin, then comes at a random moment after.
        if (kills % 2 == 1) {
            for (int wait = 0; wait < 10000 && TempNames(level).empty(); ++wait)
                ::usleep(200);
            ::usleep(std::uniform_int_distribution<useconds_t>(0, 30000)(random));
        } else {
            ::usleep(std::uniform_int_distribution<useconds_t>(0, 100000)(random));
        }
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own: " << status;
        ++kills;
        SCOPED_TRACE("kill " + std::to_string(kills));
        if (!TempNames(level).empty())
            ++duringCopy;

        // Where a rename cannot replace, a kill between its two renames leaves no game file
        // but the old one aside, whole, for the next run to put back.
        const auto isWhole = [&](const fs::path& path) {
            return std::find(whole.begin(), whole.end(), ReadFast(path)) != whole.end();
        };
        const bool leftAside = !fs::exists(game) && fs::exists(aside);
        if (leftAside)
            ++asideKills;
        else
            EXPECT_TRUE(isWhole(game))
                << "the game file is not whole: " << (fs::exists(game) ? fs::file_size(game) : 0)
                << " bytes";
        if (fs::exists(aside)) {
            EXPECT_TRUE(isWhole(aside)) << "the file set aside is not whole";
        }
        if (fs::exists(kept)) {
            EXPECT_TRUE(ReadFast(kept) == oldGameBytes) << "the kept original is not whole";
        }

        // The next run removes the killed run's temporary file and puts back what it set aside.
        Restore();
        EXPECT_EQ(TempNames(level), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(aside));
        EXPECT_TRUE(ReadFast(game) == defaultBytes);
        if (HasFailure())
            break;
    }
    std::printf("%d kills, %d of them while a temporary file existed, %d between two renames\n",
                kills, duringCopy, asideKills);
    RecordProperty("kills", kills);
    RecordProperty("killsDuringCopy", duringCopy);
    RecordProperty("killsBetweenRenames", asideKills);
    EXPECT_GE(duringCopy, 20) << "too few kills landed during a copy to prove anything";
}

TEST_F(MissionInstallPosix, AKillAtAnyMomentLeavesAWholeGameFile) {
    KillTrial(root / "game" / "BattlefrontII.exe", 16u << 20);
}

// The same where keeping has neither hard links nor a rename that never replaces.
TEST_F(MissionInstallPosix, AKillAtAnyMomentOnAFatDiskLeavesWholeFiles) {
    TAMARVELL_NEEDS_FUSE();
    FuseDisk fuse(root / "disk", FuseSystem::Fat, 128);
    ASSERT_TRUE(fuse.mounted()) << fuse.failure();
    WriteBytes(root / "disk" / "BattlefrontII.exe", "MZ stand-in");
    // The FUSE driver copies slowly: a few MiB give a copy as long as 16 on a local disk.
    KillTrial(root / "disk" / "BattlefrontII.exe", 3u << 20);
}

// The same where a rename never replaces a file, as on Debian 13's FAT driver, here on any disk.
TEST_F(MissionInstallPosix, AKillAtAnyMomentWhereARenameCannotReplaceLeavesWholeFiles) {
    platform::faults::RenameNeverReplaces();
    KillTrial(root / "game" / "BattlefrontII.exe", 16u << 20);
}

using platform::faults::Op;

// A real kill between the two renames: no game file, but the old one whole aside, and the next
// run puts it back before anything else, even where that run fails after.
TEST_F(MissionInstallPosix, AKillBetweenTheTwoRenamesLeavesTheOldFileForTheNextRun) {
    platform::faults::RenameNeverReplaces();
    const fs::path kept = levelDir() / "mission.lvl.before-tamarvell";
    const fs::path aside = levelDir() / "mission.lvl.tamarvell-old";
    WriteBytes(gameFile(), oldGameBytes);
    ChooseTheGame();
    Make("kashyyyk");
    const pid_t child = ::fork();
    if (child == 0) {
        platform::faults::Stall(gameFile().string());
        try {
            Make("coruscant");
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    for (int wait = 0; wait < 10000 && !fs::exists(aside); ++wait)
        ::usleep(1000);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own: " << status;
    EXPECT_FALSE(fs::exists(gameFile()));
    EXPECT_EQ(ReadBytes(aside), Patched(templateBytes, "kas"));
    EXPECT_EQ(TempNames(levelDir()).size(), 1u) << "the new file, that never got its name";

    platform::faults::Arm({Op::CreateTemp, "_lvl_pc/mission.lvl", true}, 101);
    EXPECT_EQ(ErrorOf([&] { Restore(); }), "Disk full");
    EXPECT_EQ(ReadBytes(gameFile()), Patched(templateBytes, "kas"));
    EXPECT_EQ(ReadBytes(kept), oldGameBytes);
    EXPECT_EQ(Listing(levelDir()), (std::vector<std::string>{"mission.lvl", kept.filename()}));
}

platform::faults::Site OnTheGameFile(Op op, bool temp = false) {
    return {op, "_lvl_pc/mission.lvl", temp};
}

// Where a rename never replaces a file, the old game file goes aside while the new one takes its
// name. Every failure on the way is told; the game file is left whole, or, where even putting it
// back failed, the old one waits aside until the next run puts it back before anything else.
TEST_F(MissionInstallPosix, WhereARenameCannotReplaceEveryFailureLeavesAWholeFileToFind) {
    platform::faults::RenameNeverReplaces();
    const fs::path kept = levelDir() / "mission.lvl.before-tamarvell";
    const fs::path aside = levelDir() / "mission.lvl.tamarvell-old";
    const std::vector<std::string> installed = {"mission.lvl", kept.filename()};
    WriteBytes(gameFile(), oldGameBytes);
    ChooseTheGame();

    // Without a fault: kept once, replaced, nothing aside afterwards.
    Make("kashyyyk");
    EXPECT_EQ(ReadBytes(gameFile()), Patched(templateBytes, "kas"));
    EXPECT_EQ(ReadBytes(kept), oldGameBytes);
    Restore();
    EXPECT_EQ(ReadBytes(gameFile()), defaultBytes);
    EXPECT_EQ(Listing(levelDir()), installed);

    const struct {
        const char* name;
        std::vector<platform::faults::Site> sites;
        bool inPlace;   // the new file has its name all the same
        bool leftAside; // the old file waits aside and the game file's name is free
    } cases[] = {
        {"setting aside", {OnTheGameFile(Op::SetAside)}, false, false},
        {"renaming into place", {OnTheGameFile(Op::PutInPlace, true)}, false, false},
        {"renaming into place and back",
         {OnTheGameFile(Op::PutInPlace, true), OnTheGameFile(Op::PutBack)},
         false,
         true},
        {"removing the old file", {OnTheGameFile(Op::RemoveAside)}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const platform::faults::Site& site : c.sites)
            platform::faults::Arm(site, 101);
        int code = 0;
        EXPECT_EQ(ErrorOf([&] { Make("coruscant"); }, &code), "Disk full");
        EXPECT_EQ(code, 101);
        EXPECT_EQ(TempNames(levelDir()), std::vector<std::string>{});
        EXPECT_EQ(ReadBytes(kept), oldGameBytes);
        if (c.leftAside) {
            EXPECT_FALSE(fs::exists(gameFile()));
            EXPECT_EQ(ReadBytes(aside), defaultBytes);
            // The next run puts it back first; where that fails, it is told and the file waits.
            platform::faults::Arm(OnTheGameFile(Op::PutBack), 101);
            EXPECT_EQ(ErrorOf([&] { Restore(); }), "Disk full");
            EXPECT_FALSE(fs::exists(gameFile()));
            EXPECT_EQ(ReadBytes(aside), defaultBytes);
            // Put back, even where the run fails after.
            platform::faults::Arm(OnTheGameFile(Op::CreateTemp, true), 101);
            EXPECT_EQ(ErrorOf([&] { Make("kashyyyk"); }), "Disk full");
            EXPECT_EQ(ReadBytes(gameFile()), defaultBytes);
            EXPECT_EQ(Listing(levelDir()), installed);
        } else if (c.inPlace) {
            EXPECT_EQ(ReadBytes(gameFile()), Patched(templateBytes, "cor"));
            EXPECT_EQ(ReadBytes(aside), defaultBytes);
        } else {
            EXPECT_EQ(ReadBytes(gameFile()), defaultBytes);
            EXPECT_EQ(Listing(levelDir()), installed);
        }
        // The next run ends with nothing aside.
        Restore();
        EXPECT_EQ(ReadBytes(gameFile()), defaultBytes);
        EXPECT_EQ(Listing(levelDir()), installed);
    }

    // What Tamarvell did not put at the side name stays, and the replacement is refused in words
    // that name it, the game file left as it was.
    for (const char* what : {"a folder", "a named pipe"}) {
        SCOPED_TRACE(what);
        if (what[2] == 'f')
            fs::create_directory(aside);
        else
            ASSERT_EQ(::mkfifo(aside.c_str(), 0666), 0);
        EXPECT_EQ(ErrorOf([&] { Make("coruscant"); }),
                  Quoted(aside.string()) + " is " + what + ", where Tamarvell sets the old " +
                      Quoted(gameFile().string()) +
                      " aside while it replaces it on this disk; move it away first");
        EXPECT_EQ(ReadBytes(gameFile()), defaultBytes);
        EXPECT_EQ(TempNames(levelDir()), std::vector<std::string>{});
        EXPECT_EQ(Listing(levelDir()), Sorted({"mission.lvl", kept.filename(), aside.filename()}));
        fs::remove(aside);
    }

    // A folder that came at the name meanwhile is refused as anywhere, and stays where it is.
    const fs::path folder = levelDir() / "folder.lvl";
    fs::create_directory(folder);
    int code = 0;
    EXPECT_EQ(
        ErrorOf([&] { platform::ReplaceWithCopy(defaultFile().string(), folder.string()); }, &code),
        "File access denied");
    EXPECT_EQ(code, 5);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(Listing(levelDir()), Sorted({"folder.lvl", "mission.lvl", kept.filename()}));
}

} // namespace
} // namespace tamarvell::test
