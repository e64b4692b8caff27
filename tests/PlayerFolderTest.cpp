// The installed program's launcher on real folders: the player's folder from the environment,
// the first-use set-up that never replaces a player's file, and the start in that folder.

#include "PlayerFolder.h"
#include "PortableFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using tamarvell::test::Listing;
using tamarvell::test::ReadBytes;
using tamarvell::test::WriteBytes;

using tamarvell::test::ErrorOf;

// The notes as the packages ship them: the Linux texts are the sources' bytes.
const fs::path kNewNote = fs::path("new") / TAMARVELL_NOTE;
const fs::path kOldNote = fs::path("old") / TAMARVELL_NOTE;
// The tests take the packaging texts from the source tree through this compile-time path, so they
// don't depend on the folder they are run from.
const fs::path kSources = TAMARVELL_SOURCE_DIR;

// Every test gets its own installed data folder below root, with a list and both notes, and a
// player's folder is then prepared from it. Tests that build an earlier player's folder by hand
// must place it at home/.local/share/tamarvell, since that is where Start will look.
class Launcher : public tamarvell::test::ScratchFolder {
  protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        // As the .deb installs its data folder.
        shared = root / "usr" / "share" / "tamarvell" / "data";
        sharedList = shared / "list.bft";
        WriteBytes(sharedList, "coruscant\r\nkashyyyk\r\n");
        // The note texts are kept in memory as well as written to shared, so a test can compare
        // the player's copy with exactly what was there to copy.
        newNote = ReadBytes(kSources / "packaging" / "data-new.txt");
        oldNote = ReadBytes(kSources / "packaging" / "data-old.txt");
        WriteBytes(shared / kNewNote, newNote);
        WriteBytes(shared / kOldNote, oldNote);
    }

    // The launcher's start for a player whose home is home: the player's folder, prepared.
    fs::path Start(const fs::path& home) {
        // A null first argument stands for an unset XDG_DATA_HOME, so the result rests on home
        // alone and the environment of the test run has no say in it.
        const std::string folder = launcher::PlayerFolder(nullptr, home.c_str());
        launcher::PreparePlayerFolder(folder, shared.string());
        return folder;
    }

    fs::path shared;
    fs::path sharedList;
    std::string newNote;
    std::string oldNote;
};

// What run threw, run in a child process as the unprivileged player nobody where this is root,
// which passes every permission check.
std::string ErrorAsPlayer(const std::function<void()>& run) {
    // The child has its own copy of memory after fork, and an exit status carries only eight bits,
    // so the message comes back through a pipe.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // Groups and group id go before the user id: once setuid has given up root, the process
        // may no longer change them. The child leaves by _exit throughout, so it neither runs the
        // test program's exit handlers nor flushes output buffers copied from the parent.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        // An empty message means that run threw nothing. Writing zero bytes is no error, so that
        // case still exits with 0; 2 means root was not given up and 3 that the message could not
        // be written.
        const std::string error = ErrorOf(run);
        ::_exit(::write(pipeFds[1], error.data(), error.size()) < 0 ? 3 : 0);
    }
    ::close(pipeFds[1]);
    std::string error;
    char buffer[512];
    // Reading ends when no write end is open any more, which is why the parent closes its own
    // first. It also comes before waitpid: a child whose message overfills the pipe would block in
    // write and never exit.
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        error.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    // A child that ended by a signal or with a code other than 0 fails the test here, because an
    // empty message alone would look like success.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        ADD_FAILURE() << "the child could not give up root or report";
    return error;
}

// Gives the player nobody a tree made here as root.
void GiveToPlayer(const fs::path& tree) {
    // Without root the tree already belongs to the user the child runs as, and changing owners
    // would not be permitted.
    if (::geteuid() != 0)
        return;
    // The iterator below visits only what is inside tree, so tree itself is changed first. lchown
    // changes a link and not its target, which may not exist. A failed ASSERT leaves only this
    // helper; the calling test is marked failed but goes on.
    ASSERT_EQ(::lchown(tree.c_str(), 65534, 65534), 0) << tree;
    for (const auto& entry : fs::recursive_directory_iterator(tree))
        ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
}

// Every entry below folder with what tells a rewrite apart: its bytes, inode and change time.
std::vector<std::string> Snapshot(const fs::path& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // lstat describes a link itself, so a broken link gets an entry of its own too.
        struct stat status = {};
        if (::lstat(entry.path().c_str(), &status) != 0)
            return {"cannot stat " + entry.path().string()};
        // The inode shows a file that was replaced by a new one with equal bytes, and the change
        // time shows one rewritten in place or given other rights. Comparing bytes alone would
        // miss both.
        std::string line = entry.path().string() + " " + std::to_string(status.st_ino) + " " +
                           std::to_string(status.st_ctim.tv_sec) + "." +
                           std::to_string(status.st_ctim.tv_nsec) + " " +
                           std::to_string(status.st_mode);
        if (entry.is_regular_file())
            line += " " + ReadBytes(entry.path());
        entries.push_back(line);
    }
    // Directory iteration has no fixed order, so two snapshots can be compared only once sorted.
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST_F(Launcher, PlayerFolderFollowsTheXdgRules) {
    struct Case {
        const char* xdgDataHome;
        const char* home;
        const char* folder;
    };
    for (const Case& c : {
             // Only an absolute XDG_DATA_HOME counts. Unset, empty and relative values all fall
             // back to .local/share in the home, while with "/data" the home is not needed and may
             // even be null.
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
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // compile here. The "relative" passed below is no usable data folder, so each case depends on
    // home: unset, empty or relative.
    for (const char* home : {static_cast<const char*>(nullptr), "", "home/p"}) {
        SCOPED_TRACE(home == nullptr ? "unset" : home);
        const std::string error = ErrorOf([&] { launcher::PlayerFolder("relative", home); });
        EXPECT_NE(error.find("No home folder"), std::string::npos) << error;
    }
}

TEST_F(Launcher, FirstUseMakesThePrivateFolderWithTheList) {
    // Not even home exists yet, so the missing parents have to be made as well.
    const fs::path folder = root / "home" / ".local" / "share" / "tamarvell";
    launcher::PreparePlayerFolder(folder.string(), shared.string());

    EXPECT_EQ(ReadBytes(folder / "data" / "list.bft"), ReadBytes(sharedList));
    EXPECT_TRUE(fs::is_directory(folder / "data" / "new"));
    EXPECT_TRUE(fs::is_directory(folder / "data" / "old"));
    struct stat status = {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    // The mask removes the file type bits from st_mode. 0700 leaves the folder to its owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // The three entries are list.bft, new and old. The iterator does not descend, so the notes
    // inside new and old are not counted.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "data"), fs::directory_iterator()), 3)
        << "no temporary file is left";
}

TEST_F(Launcher, NeverReplacesWhatThePlayerHas) {
    const fs::path folder = root / "tamarvell";
    WriteBytes(folder / "data" / "list.bft", "my own list");
    WriteBytes(folder / "data" / "new" / "mission.lvl", "my template");
    launcher::PreparePlayerFolder(folder.string(), shared.string());
    EXPECT_EQ(ReadBytes(folder / "data" / "list.bft"), "my own list");
    EXPECT_EQ(ReadBytes(folder / "data" / "new" / "mission.lvl"), "my template");
    EXPECT_TRUE(fs::is_directory(folder / "data" / "old"));

    // Even a list that is a broken link is the player's.
    const fs::path other = root / "other";
    fs::create_directories(other / "data");
    // A check that follows links would report this list as absent. The link has to survive as a
    // link, so the assertion below looks at the link and not at its target.
    fs::create_symlink(root / "nowhere", other / "data" / "list.bft");
    launcher::PreparePlayerFolder(other.string(), shared.string());
    EXPECT_TRUE(fs::is_symlink(other / "data" / "list.bft"));
}

TEST_F(Launcher, FailuresNameThePath) {
    // A plain file stands where a parent folder is needed. The message must name that file's path,
    // the first one that cannot become a folder, and not the deeper folder that was asked for.
    WriteBytes(root / "file", "in the way");
    std::string error = ErrorOf([&] {
        launcher::PreparePlayerFolder((root / "file" / "tamarvell").string(), shared.string());
    });
    EXPECT_NE(error.find("Cannot create the folder " + (root / "file").string()), std::string::npos)
        << error;

    const fs::path folder = root / "tamarvell";
    error = ErrorOf(
        [&] { launcher::PreparePlayerFolder(folder.string(), (root / "missing").string()); });
    EXPECT_NE(error.find("Cannot read the map list " + (root / "missing" / "list.bft").string() +
                         ": No such file or directory"),
              std::string::npos)
        << error;
    // Two entries also show the order of the set-up: new and old are already there when reading
    // the list fails.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "data"), fs::directory_iterator()), 2)
        << "only new/ and old/: no list and no temporary file";
}

TEST_F(Launcher, AReadOnlyDataFolderIsToldAsUnprivileged) {
    const fs::path data = root / "readonly";
    fs::create_directories(data);
    // nobody needs search permission on root to reach anything below it; otherwise the refusal
    // could come from root and not from the folder under test.
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    // 0555 takes the write right from the owner too, so the case also holds when the tests run
    // without root and the child owns the folder.
    ASSERT_EQ(::chmod(data.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(sharedList.parent_path().c_str(), 0755), 0);
    EXPECT_EQ(ErrorAsPlayer([&] {
                  launcher::PreparePlayerFolder((data / "tamarvell").string(), shared.string());
              }),
              "Cannot create the folder " + (data / "tamarvell").string() + ": Permission denied");
}

TEST_F(Launcher, FirstStartPutsTheNotesAndASecondChangesNothing) {
    const fs::path home = root / "home";
    const fs::path folder = Start(home);
    const fs::path data = folder / "data";
    EXPECT_EQ(Listing(data / "new"), std::vector<std::string>{TAMARVELL_NOTE});
    EXPECT_EQ(Listing(data / "old"), std::vector<std::string>{TAMARVELL_NOTE});
    EXPECT_EQ(ReadBytes(data / kNewNote), newNote);
    EXPECT_EQ(ReadBytes(data / kOldNote), oldNote);
    for (const fs::path& note : {kNewNote, kOldNote}) {
        struct stat status = {};
        ASSERT_EQ(::stat((data / note).c_str(), &status), 0);
        // The mask 07777 takes in the set-id and sticky bits, so the note must have exactly
        // rw-r--r-- and nothing more.
        EXPECT_EQ(status.st_mode & 07777, 0644u) << note;
    }

    // The snapshot covers everything below home, including the folders on the way to the player's
    // folder, so a second start may not touch those either.
    const auto before = Snapshot(home);
    EXPECT_EQ(Start(home), folder);
    EXPECT_EQ(Snapshot(home), before);
}

TEST_F(Launcher, NotesGoWhereThePlayerHasNothingOfTheirName) {
    // The folder as an earlier start left it, before this one: paths below data/, each a file
    // with its bytes, a link to nothing ("->") or a folder ("/").
    struct Case {
        const char* name;
        std::vector<std::pair<fs::path, std::string>> before;
    };
    const std::string tmpl = tamarvell::test::Filler(70000, 1);
    const std::string dflt = tamarvell::test::Filler(65536, 2);
    for (const Case& c : {
             Case{"an older release's folders, without notes",
                  {{"list.bft", "coruscant#"}, {"new", "/"}, {"old", "/"}}},
             Case{"the player's mission files beside them",
                  {{"list.bft", "my own list"},
                   {"new/mission.lvl", tmpl},
                   {"old/mission.lvl", dflt}}},
             Case{"the player's own file at the template's note",
                  {{kNewNote, "My notes\r\nkeep this\r\n"}, {"old/mission.lvl", dflt}}},
             Case{"an empty file and a link to nothing at the notes' names",
                  {{kNewNote, ""}, {kOldNote, "->"}, {"old/mission.lvl", dflt}}},
             Case{"a folder at a note's name", {{kOldNote, "/"}, {kOldNote / "inside", "mine"}}},
         }) {
        SCOPED_TRACE(c.name);
        const fs::path home = root / "home";
        const fs::path data = home / ".local" / "share" / "tamarvell" / "data";
        fs::create_directories(data);
        for (const auto& [path, bytes] : c.before) {
            // A case may name old/mission.lvl without listing old first, so the parent is made
            // here. Entries are laid down in order: a folder at a note's name comes before the
            // file inside it.
            fs::create_directories((data / path).parent_path());
            if (bytes == "/")
                fs::create_directories(data / path);
            else if (bytes == "->")
                fs::create_symlink(root / "nowhere", data / path);
            else
                WriteBytes(data / path, bytes);
        }
        // Taken before the start, as the base for the names expected afterwards. A folder that
        // does not exist yet counts as empty, since the start will make it.
        const auto listingBefore = [&](const char* inside) {
            std::vector<std::string> names;
            if (fs::is_directory(data / inside))
                names = Listing(data / inside);
            return names;
        };
        auto newNames = listingBefore("new");
        auto oldNames = listingBefore("old");

        Start(home);

        for (const auto& [path, bytes] : c.before) {
            SCOPED_TRACE(path.string());
            // symlink_status does not follow links, so a link to a folder put in the folder's
            // place would fail here.
            if (bytes == "/")
                EXPECT_TRUE(fs::is_directory(fs::symlink_status(data / path)));
            else if (bytes == "->")
                EXPECT_TRUE(fs::is_symlink(data / path));
            else
                EXPECT_EQ(ReadBytes(data / path), bytes);
        }
        // Each note goes with its text and a pointer to its list of expected names; through the
        // pointer the loop extends newNames and oldNames themselves and not copies.
        for (const auto& [note, text, names] :
             {std::tuple{kNewNote, newNote, &newNames}, std::tuple{kOldNote, oldNote, &oldNames}}) {
            // The note is the player's when the case put anything at that very path: a file, an
            // empty file, a broken link or a folder. With a folder at old's note, for example,
            // only new gains a name; with both names taken, neither list grows.
            const bool players =
                std::any_of(c.before.begin(), c.before.end(),
                            [&](const auto& entry) { return entry.first == note; });
            if (!players) {
                EXPECT_EQ(ReadBytes(data / note), text) << note;
                names->push_back(TAMARVELL_NOTE);
                std::sort(names->begin(), names->end());
            }
        }
        EXPECT_EQ(Listing(data / "new"), newNames) << "nothing removed, no temporary file";
        EXPECT_EQ(Listing(data / "old"), oldNames) << "nothing removed, no temporary file";
        // Each case uses the same home, so it is removed before the next one lays down its own
        // files.
        fs::remove_all(home);
    }
}

TEST_F(Launcher, ANoteThatCannotBeWrittenIsToldByItsName) {
    // A player's folder from an older release, where the player may not write into one data
    // folder; with a file of the note's name there already, nothing needs writing.
    struct Case {
        const char* name;
        const char* readOnly;
        bool playersNote;
        fs::path failing; // none when empty
    };
    for (const Case& c : {
             Case{"the template's folder", "new", false, kNewNote},
             Case{"the default copy's folder", "old", false, kOldNote},
             Case{"the template's folder, with a note of the player's", "new", true, {}},
         }) {
        SCOPED_TRACE(c.name);
        const fs::path home = root / "home";
        const fs::path data = home / ".local" / "share" / "tamarvell" / "data";
        WriteBytes(data / "list.bft", "coruscant#");
        fs::create_directories(data / "new");
        fs::create_directories(data / "old");
        // The player's note has to be written before the folder loses its write right below, as a
        // run without root could not add it afterwards.
        if (c.playersNote)
            WriteBytes(data / c.readOnly / TAMARVELL_NOTE, "mine");
        ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
        GiveToPlayer(home);
        ASSERT_EQ(::chmod((data / c.readOnly).c_str(), 0555), 0);

        // Start runs in the child because root would write into a 0555 folder without any error.
        const std::string error = ErrorAsPlayer([&] { Start(home); });
        if (c.failing.empty()) {
            EXPECT_EQ(error, "");
        } else {
            const fs::path note = data / c.failing;
            EXPECT_EQ(error, "Cannot write the note " + note.string() +
                                 ": Permission denied. Make " + note.parent_path().string() +
                                 " a folder you may write to, then start Tamarvell again.");
        }
        // The template's note is missing only when new is read-only and held no note before. When
        // old is the read-only one, new must still have received its note. Wrapping "new" in
        // std::string compares the text; two char pointers would compare addresses.
        EXPECT_EQ(fs::exists(data / kNewNote), c.readOnly != std::string("new") || c.playersNote);
        EXPECT_EQ(Listing(data / c.readOnly).size(), c.playersNote ? 1u : 0u)
            << "nothing left in the folder that could not be written";
        // Without root, remove_all could not delete a note from a folder that is still read-only.
        ASSERT_EQ(::chmod((data / c.readOnly).c_str(), 0755), 0);
        fs::remove_all(home);
    }
}

TEST_F(Launcher, ANoteOnAFullDiskSaysToFreeSpace) {
    TAMARVELL_NEEDS_ROOT("mounting a full tmpfs as the home");
    // A player's home on a disk with no room left: mounting it takes root, which CI has.
    const fs::path home = root / "home";
    fs::create_directories(home);
    // Unmounts on every way out of the test, including a failed ASSERT, and before the fixture
    // clears its folder. The member at must stay declared before mounted, whose initializer uses
    // it, and home must outlive disk because only a reference is kept.
    struct Mount {
        const fs::path& at;
        bool mounted = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") == 0;
        ~Mount() {
            // An ordinary unmount fails while something still uses the mount; the detach then
            // takes it out of the tree at once and finishes later.
            if (mounted && ::umount2(at.c_str(), 0) != 0)
                ::umount2(at.c_str(), MNT_DETACH);
        }
    } disk{home};
    ASSERT_TRUE(disk.mounted) << "cannot mount a tmpfs at " << home << ": " << std::strerror(errno)
                              << " (this test needs root)";
    const fs::path data = home / ".local" / "share" / "tamarvell" / "data";
    // The list is written while there is still room, so the start finds it in place and has no
    // need to copy one onto the full disk.
    WriteBytes(data / "list.bft", "coruscant#");
    // Fills the disk to its last block.
    {
        std::FILE* filler = std::fopen((home / "filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        const std::string block(4096, 'F');
        // The empty body is intended: the write in the condition does the work, and the first
        // short count means the disk is full. 64k holds at most 16 blocks of 4096 bytes, so the
        // loop is short.
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
        }
        std::fclose(filler);
    }
    // No unprivileged child is needed here: a tmpfs at its size limit refuses root as well.
    const std::string error = ErrorOf([&] { Start(home); });
    const fs::path note = data / kNewNote;
    EXPECT_EQ(error, "Cannot write the note " + note.string() +
                         ": No space left on device. Free some space on the disk of " +
                         note.parent_path().string() + ", then start Tamarvell again.");
    EXPECT_EQ(Listing(data / "new"), std::vector<std::string>{}) << "no temporary file left";
}

// What program printed when StartProgram started it in folder with these arguments.
std::string OutputOfStart(const fs::path& folder, const std::string& program,
                          std::vector<const char*> argv) {
    // The child's standard output becomes the pipe, so one string brings back either what the
    // program printed or the message StartProgram threw. The exit status is not looked at.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        // An argument array handed to a program must end with a null pointer. argv is taken by
        // value, so adding it leaves the caller's list alone.
        argv.push_back(nullptr);
        std::fputs(ErrorOf([&] {
                       launcher::StartProgram(folder.string(), program,
                                              const_cast<char**>(argv.data()));
                   }).c_str(),
                   stdout);
        // _exit does not flush stdio, so without this the message would be lost in the buffer.
        std::fflush(stdout);
        ::_exit(1);
    }
    ::close(pipeFds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    ::waitpid(child, nullptr, 0);
    return output;
}

TEST_F(Launcher, StartsTheProgramInThePlayersFolderWithItsArguments) {
    // The space in the name shows that the path is passed on whole and not split into words.
    const fs::path folder = root / "player folder";
    fs::create_directories(folder);
    // /bin/pwd prints the path with links resolved, so the expected path is made canonical too.
    EXPECT_EQ(OutputOfStart(folder, "/bin/pwd", {"tamarvell"}),
              fs::canonical(folder).string() + "\n");
    // The first argument is the program's own name, which echo does not print; only the two after
    // it appear.
    EXPECT_EQ(OutputOfStart(folder, "/bin/echo", {"tamarvell", "-platform", "offscreen"}),
              "-platform offscreen\n");
}

TEST_F(Launcher, AProgramThatCannotStartIsTold) {
    EXPECT_EQ(OutputOfStart(root, (root / "Tamarvell").string(), {"tamarvell"}),
              "Cannot start " + (root / "Tamarvell").string() + ": No such file or directory");
    // /bin/pwd exists, so the missing folder is the only thing that can fail in this case.
    EXPECT_EQ(OutputOfStart(root / "gone", "/bin/pwd", {"tamarvell"}),
              "Cannot enter the folder " + (root / "gone").string() +
                  ": No such file or directory");
}

} // namespace

TEST_F(Launcher, NoDisplayIsToldOnlyWhereThereIsNone) {
    // Wayland's default socket, as a compositor leaves it in the runtime folder.
    const fs::path runtime = root / "runtime";
    fs::create_directories(runtime);
    // Binding is enough to create the socket file. Nothing listens on it, so the case that expects
    // a display here rests on the file and not on a connection.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (runtime / "wayland-0").string();
    // sun_path is a fixed array. Staying strictly below its size leaves room for the closing null,
    // which the zeroed address already holds.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Despite its name this is a folder; the regular file is the wayland-0 inside it. It has the
    // right name but is no socket, so it must not count as a display.
    const fs::path plainFile = root / "plain";
    WriteBytes(plainFile / "wayland-0", "not a socket");

    struct Case {
        const char* display;
        const char* wayland;
        std::string runtimeDir;
        bool told;
    };
    // A display named in either variable is enough, even with no runtime folder to look in. Empty
    // values count as unset, and then only an absolute runtime folder holding the default socket
    // helps; the relative "runtime" does not.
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
        // An empty runtimeDir in the table stands for an unset variable and is passed as null.
        const auto problem = launcher::NoDisplay(
            c.display, c.wayland, c.runtimeDir.empty() ? nullptr : c.runtimeDir.c_str());
        EXPECT_EQ(problem.has_value(), c.told);
        if (problem) {
            EXPECT_NE(problem->find("there is no display"), std::string::npos) << *problem;
        }
    }
    ::close(listener);
}

// Linux links /proc/self/exe to the running binary, so the expected folder depends neither on the
// current folder nor on how the program was called.
TEST(PortableFolder, IsTheFolderOfTheRunningProgram) {
    EXPECT_EQ(launcher::OwnFolder(), fs::canonical("/proc/self/exe").parent_path().string());
}
