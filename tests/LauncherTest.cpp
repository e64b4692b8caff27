// The installed program's launcher on real folders: the player's folder from the environment,
// the first-use set-up that never replaces a player's file, and the start in that folder.

#include "PlayerFolder.h"
#include "PortableFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using tamarvell::test::ReadBytes;
using tamarvell::test::WriteBytes;

using tamarvell::test::ErrorOf;

// Each test gets a map list in usr under the scratch root, apart from the player folders it sets
// up, so a copy can be compared with its source.
class Launcher : public tamarvell::test::ScratchFolder {
  protected:
    // The base class goes first, since the list is written below its root.
    void SetUp() override {
        ScratchFolder::SetUp();
        sharedList = root / "usr" / "list.bft";
        WriteBytes(sharedList, "coruscant\r\nkashyyyk\r\n");
    }
    fs::path sharedList;
};

TEST_F(Launcher, PlayerFolderFollowsTheXdgRules) {
    struct Case {
        // These are pointers, not strings, because null stands for a variable that is not set,
        // which differs from an empty one.
        const char* xdgDataHome;
        const char* home;
        const char* folder;
    };
    // An absolute data folder wins, and then the home is not needed at all, as the last case
    // shows. Null, empty and relative values count alike as not given and lead to .local/share
    // under the home.
    for (const Case& c : {
             Case{"/data", "/home/p", "/data/tamarvell"},
             Case{nullptr, "/home/p", "/home/p/.local/share/tamarvell"},
             Case{"", "/home/p", "/home/p/.local/share/tamarvell"},
             Case{"relative/data", "/home/p", "/home/p/.local/share/tamarvell"},
             Case{"/data", nullptr, "/data/tamarvell"},
         }) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(launcher::PlayerFolder(c.xdgDataHome, c.home), c.folder);
    }
}

TEST_F(Launcher, PlayerFolderWithoutAnAbsoluteHomeSaysSo) {
    // The cast gives nullptr the type of the literals, since the braced list needs one element
    // type. The data folder passed below is relative, so it cannot stand in for the home, and
    // null, empty and relative homes must each end in the error.
    for (const char* home : {static_cast<const char*>(nullptr), "", "home/p"}) {
        SCOPED_TRACE(home == nullptr ? "unset" : home);
        const std::string error = ErrorOf([&] { launcher::PlayerFolder("relative", home); });
        EXPECT_NE(error.find("No home folder"), std::string::npos) << error;
    }
}

TEST_F(Launcher, FirstUseMakesThePrivateFolderWithTheList) {
    // None of these folders exists yet, not even home, so the call has to make the whole chain.
    const fs::path folder = root / "home" / ".local" / "share" / "tamarvell";
    launcher::PreparePlayerFolder(folder.string(), sharedList.string());

    EXPECT_EQ(ReadBytes(folder / "data" / "list.bft"), ReadBytes(sharedList));
    EXPECT_TRUE(fs::is_directory(folder / "data" / "new"));
    EXPECT_TRUE(fs::is_directory(folder / "data" / "old"));
    struct stat status = {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    // The mask leaves the permission bits without the file type. 0700 lets the owner in and nobody
    // else.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // The three are list.bft, new and old; a fourth entry would be something left over from
    // copying the list.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "data"), fs::directory_iterator()), 3)
        << "no temporary file is left";
}

TEST_F(Launcher, NeverReplacesWhatThePlayerHas) {
    // The old folder is left out on purpose: a player's folder that is partly there gets what it
    // lacks, while the files in it keep their bytes.
    const fs::path folder = root / "tamarvell";
    WriteBytes(folder / "data" / "list.bft", "my own list");
    WriteBytes(folder / "data" / "new" / "mission.lvl", "my template");
    launcher::PreparePlayerFolder(folder.string(), sharedList.string());
    EXPECT_EQ(ReadBytes(folder / "data" / "list.bft"), "my own list");
    EXPECT_EQ(ReadBytes(folder / "data" / "new" / "mission.lvl"), "my template");
    EXPECT_TRUE(fs::is_directory(folder / "data" / "old"));

    // Even a list that is a broken link is the player's.
    const fs::path other = root / "other";
    fs::create_directories(other / "data");
    // The link's target does not exist, so a check that follows links would take the list for
    // missing and write one. is_symlink looks at the link itself.
    fs::create_symlink(root / "nowhere", other / "data" / "list.bft");
    launcher::PreparePlayerFolder(other.string(), sharedList.string());
    EXPECT_TRUE(fs::is_symlink(other / "data" / "list.bft"));
}

TEST_F(Launcher, FailuresNameThePath) {
    // A plain file stands where a parent folder is needed. The text searched for ends at that
    // file's path, so a message naming the folder below it matches too.
    WriteBytes(root / "file", "in the way");
    std::string error = ErrorOf([&] {
        launcher::PreparePlayerFolder((root / "file" / "tamarvell").string(), sharedList.string());
    });
    EXPECT_NE(error.find("Cannot create the folder " + (root / "file").string()), std::string::npos)
        << error;

    const fs::path folder = root / "tamarvell";
    // The folder itself can be made here; only the source of the list is missing. The message must
    // carry both the path and the system's reason.
    error = ErrorOf(
        [&] { launcher::PreparePlayerFolder(folder.string(), (root / "missing.bft").string()); });
    EXPECT_NE(error.find("Cannot read the map list " + (root / "missing.bft").string() +
                         ": No such file or directory"),
              std::string::npos)
        << error;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "data"), fs::directory_iterator()), 2)
        << "only new/ and old/: no list and no temporary file";
}

TEST_F(Launcher, AReadOnlyDataFolderIsToldAsUnprivileged) {
    // Root passes every permission check: the case runs as nobody in a child process.
    const fs::path data = root / "readonly";
    fs::create_directories(data);
    // An unprivileged child must be able to pass through root and reach the list, so both folders
    // are opened to others. Otherwise the refusal could come from the way there and not from the
    // read-only folder, whose 0555 allows entering and reading but no new entries.
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(data.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(sharedList.parent_path().c_str(), 0755), 0);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // Giving up root cannot be undone, so a child does it and the test process keeps its rights
    // for later tests. The child sends the error text back through the pipe.
    const pid_t child = ::fork();
    // The child leaves by _exit on each path, so it never runs on into the rest of the test as a
    // second copy.
    if (child == 0) {
        ::close(pipeFds[0]);
        // The group goes first: after setuid the process would no longer have the right to change
        // it. A run that is not root skips both calls and is already unprivileged.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        const std::string error = ErrorOf([&] {
            launcher::PreparePlayerFolder((data / "tamarvell").string(), sharedList.string());
        });
        ::_exit(::write(pipeFds[1], error.data(), error.size()) < 0 ? 3 : 0);
    }
    ::close(pipeFds[1]);
    char buffer[512] = {};
    // The parent has closed its own writing end, so a child that sends nothing gives 0 here and
    // not an endless wait. One byte of the zeroed buffer stays free, which keeps the text
    // terminated for the comparison below.
    const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer - 1);
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Status 2 means the rights could not be dropped and 3 that the pipe could not be written.
    // Either makes the message meaningless, so the test stops before judging it.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child could not give up root";
    ASSERT_GT(got, 0);
    EXPECT_EQ(std::string(buffer),
              "Cannot create the folder " + (data / "tamarvell").string() + ": Permission denied");
}

// What program printed when StartProgram started it in folder with these arguments.
std::string OutputOfStart(const fs::path& folder, const std::string& program,
                          std::vector<const char*> argv) {
    int pipeFds[2];
    // This text matches none of the expected outputs, so a failed pipe shows up as a failed
    // comparison.
    if (::pipe(pipeFds) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        // The callers list only the arguments; the null pointer that ends an argument vector is
        // added here.
        argv.push_back(nullptr);
        // If StartProgram throws, its message goes to the same pipe as the program's output would,
        // so the caller sees either outcome in one string.
        std::fputs(ErrorOf([&] {
                       launcher::StartProgram(folder.string(), program,
                                              const_cast<char**>(argv.data()));
                   }).c_str(),
                   stdout);
        // _exit does not flush the stdio buffers, so without this the message would be lost.
        std::fflush(stdout);
        ::_exit(1);
    }
    ::close(pipeFds[1]);
    std::string output;
    char buffer[256];
    // End of file comes once no writing end is open, which is why the parent closed its own above.
    // Waiting for the child comes after the reading, since a child that fills the pipe would block
    // and never end.
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    ::waitpid(child, nullptr, 0);
    return output;
}

TEST_F(Launcher, StartsTheProgramInThePlayersFolderWithItsArguments) {
    // The space shows that the path is handed over whole. The expected path is canonical because
    // pwd may print the folder with links resolved.
    const fs::path folder = root / "player folder";
    fs::create_directories(folder);
    EXPECT_EQ(OutputOfStart(folder, "/bin/pwd", {"tamarvell"}),
              fs::canonical(folder).string() + "\n");
    // echo prints what follows its own name, so the first argument does not appear in the output.
    EXPECT_EQ(OutputOfStart(folder, "/bin/echo", {"tamarvell", "-platform", "offscreen"}),
              "-platform offscreen\n");
}

TEST_F(Launcher, AProgramThatCannotStartIsTold) {
    // The folder exists here and the program does not; below it is the other way round, so each
    // message has one possible cause.
    EXPECT_EQ(OutputOfStart(root, (root / "Tamarvell").string(), {"tamarvell"}),
              "Cannot start " + (root / "Tamarvell").string() + ": No such file or directory");
    EXPECT_EQ(OutputOfStart(root / "gone", "/bin/pwd", {"tamarvell"}),
              "Cannot enter the folder " + (root / "gone").string() +
                  ": No such file or directory");
}

} // namespace

TEST_F(Launcher, NoDisplayIsToldOnlyWhereThereIsNone) {
    // Wayland's default socket, as a compositor leaves it in the runtime folder.
    const fs::path runtime = root / "runtime";
    fs::create_directories(runtime);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (runtime / "wayland-0").string();
    // The path must be shorter than the array: the address is zeroed, and the byte left over ends
    // the path.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    // bind creates the socket file. Nothing calls listen, so the file being a socket has to be
    // enough to count as a display.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const fs::path plainFile = root / "plain";
    // Here plain is a folder, and the wayland-0 in it is an ordinary file, which must not count
    // although the name is right.
    WriteBytes(plainFile / "wayland-0", "not a socket");

    struct Case {
        const char* display;
        const char* wayland;
        std::string runtimeDir;
        bool told;
    };
    // One usable hint is enough: a display, a Wayland name, or a runtime folder with the default
    // socket. Empty values count as unset, and so the third case rests on the socket alone. A
    // relative runtime folder is no hint.
    for (const Case& c : {
             Case{":0", nullptr, "", false},
             Case{nullptr, "wayland-1", "", false},
             Case{"", "", runtime.string(), false},
             Case{nullptr, nullptr, "", true},
             Case{"", "", "", true},
             Case{nullptr, nullptr, plainFile.string(), true},
             Case{nullptr, nullptr, "runtime", true},
         }) {
        SCOPED_TRACE(std::string(c.display ? c.display : "unset") + " / " +
                     (c.wayland ? c.wayland : "unset") + " / " + c.runtimeDir);
        // The table holds the runtime folder as a string, which cannot be null, so an empty one is
        // passed on as unset.
        const auto problem = launcher::NoDisplay(
            c.display, c.wayland, c.runtimeDir.empty() ? nullptr : c.runtimeDir.c_str());
        EXPECT_EQ(problem.has_value(), c.told);
        // The text is checked only if there is one; a missing message has already failed the line
        // above.
        if (problem) {
            EXPECT_NE(problem->find("there is no display"), std::string::npos) << *problem;
        }
    }
    ::close(listener);
}

TEST(PortableFolder, IsTheFolderOfTheRunningProgram) {
    // /proc/self/exe links to the binary of the running process, here the test program, so the
    // expected folder does not depend on where the tests were started.
    EXPECT_EQ(launcher::OwnFolder(), fs::canonical("/proc/self/exe").parent_path().string());
}
