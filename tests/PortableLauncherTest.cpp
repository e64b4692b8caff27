// The Linux folder's ./Tamarvell, the built launcher itself, where a library it leaves to the
// system is really missing: hidden from the loader by an empty file mounted over it in a mount
// namespace of the test's own. Said on a terminal, and in a window through the desktop's
// message programs (stand-ins that record what they are given) where there is none. And the
// table it checks against what bundle.sh really leaves to the system.

#include "SystemLibraries.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <link.h>
#include <map>
#include <pty.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using tamarvell::test::ReadBytes;
using tamarvell::test::WriteBytes;

// The file the loader finds for name on this system.
fs::path LoadedPath(const char* name) {
    // A bare name sends the loader through its own search, as it would for a program's needed
    // library. A library it cannot load gives an empty path, which Launch reports as a failed
    // expectation.
    void* handle = ::dlopen(name, RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr)
        return {};
    link_map* map = nullptr;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
        return {};
    // Resolves links down to the real file, since a library's short name is commonly a symbolic
    // link to a file with a longer version number.
    return fs::canonical(map->l_name);
}

// How a run ended. status stays -1 if Launch could not make its pipe. Otherwise it is the exit
// code, where 120 to 122 come from Launch's own set-up in the child and 200 means a signal ended
// the process.
struct Outcome {
    int status = -1;
    std::string output;
};

// Writes body as a shell script with mode 0755, because execve refuses a file without the execute
// bit. The interpreter line is added here, so body must not bring its own.
void MakeProgram(const fs::path& path, const std::string& body) {
    WriteBytes(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

class PortableLauncher : public tamarvell::test::ScratchFolder {
  protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        // The space in the name puts one in every path the launcher works with, so a path split at
        // spaces anywhere on the way to lib/Tamarvell would fail the tests.
        folder = root / "Tamarvell folder";
        fs::create_directories(folder / "lib");
        fs::copy_file(TAMARVELL_PORTABLE_LAUNCHER, folder / "Tamarvell");
        // The program's stand-in notes that it started, and where.
        MakeProgram(folder / "lib" / "Tamarvell", "pwd > \"$0.started\"\n");
        WriteBytes(root / "empty", "");
        fs::create_directories(root / "bin");
    }

    // A message program on the stand-ins' PATH that records its arguments and exits with code.
    void Helper(const std::string& name, int code) {
        MakeProgram(root / "bin" / name,
                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n"
                    "exit " +
                        std::to_string(code) + "\n");
    }
    // A program started without arguments leaves an empty record, which differs from "(not
    // started)", given when there is no record at all.
    std::string Recorded(const std::string& name) {
        const fs::path path = root / "bin" / (name + ".args");
        return fs::exists(path) ? ReadBytes(path) : "(not started)";
    }
    bool Started() { return fs::exists(folder / "lib" / "Tamarvell.started"); }

    // Runs the launcher with only env, the libraries hidden from the loader, its standard
    // output and error on a terminal or on a pipe.
    Outcome Launch(const std::vector<std::string>& env, const std::vector<const char*>& hidden,
                   bool terminal) {
        // The paths are looked up before the fork, while the libraries are still visible. In the
        // child, once the empty file covers one, the loader could no longer find it.
        std::vector<fs::path> targets;
        for (const char* name : hidden) {
            targets.push_back(LoadedPath(name));
            EXPECT_FALSE(targets.back().empty()) << name << " is not on this system";
        }
        int reader = -1;
        pid_t child = -1;
        // forkpty gives the child a new terminal as standard input, output and error, and leaves
        // the parent the other end in reader. The pipe branch has to set up the same three
        // descriptors by hand.
        if (terminal) {
            child = ::forkpty(&reader, nullptr, nullptr, nullptr);
        } else {
            int fds[2];
            if (::pipe(fds) != 0)
                return {};
            child = ::fork();
            if (child == 0) {
                ::dup2(fds[1], STDOUT_FILENO);
                ::dup2(fds[1], STDERR_FILENO);
                ::close(fds[0]);
                ::close(fds[1]);
                // Standard input is replaced as well, so that a run without a terminal does not
                // inherit the one the tests may have been started from.
                const int null = ::open("/dev/null", O_RDONLY);
                ::dup2(null, STDIN_FILENO);
            }
            ::close(fds[1]);
            // The parent's copy of the writing end is closed just before this. While it stayed
            // open, the read loop below would never see the end of the output.
            reader = fds[0];
        }
        // From here on the child either becomes the launcher or leaves through _exit, so it never
        // returns into the test framework or runs the parent's exit handlers.
        if (child == 0) {
            // The namespace is made only if there is something to hide. Marking every mount
            // private is what keeps the bind mounts below from spreading back to the system where
            // / is a shared mount. Exit code 120 tells a failure here from the launcher's own 1.
            if (!targets.empty() &&
                (::unshare(CLONE_NEWNS) != 0 ||
                 ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0))
                ::_exit(120);
            // The loader takes an empty file for a broken library and fails to load it. The mounts
            // outlast execve, so the launcher and whatever it starts see them, and they vanish
            // with the namespace's last process.
            for (const fs::path& target : targets)
                if (::mount((root / "empty").c_str(), target.c_str(), nullptr, MS_BIND, nullptr) !=
                    0)
                    ::_exit(121);
            // execve wants an array of pointers closed by a null one. The pointers refer to the
            // strings in env, which must stay unchanged until the call.
            std::vector<char*> environment;
            environment.reserve(env.size() + 1);
            for (const std::string& variable : env)
                environment.push_back(const_cast<char*>(variable.c_str()));
            environment.push_back(nullptr);
            const std::string launcher = (folder / "Tamarvell").string();
            char* argv[] = {const_cast<char*>(launcher.c_str()), nullptr};
            ::execve(launcher.c_str(), argv, environment.data());
            ::_exit(122);
        }
        // Output is read to its end before waitpid. Waiting first could hang both sides once the
        // launcher had filled the pipe or terminal buffer and stopped for a reader.
        Outcome outcome;
        char buffer[4096];
        // A terminal's reader gets EIO once the last writer has gone.
        for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;)
            outcome.output.append(buffer, static_cast<std::size_t>(got));
        ::close(reader);
        int status = 0;
        ::waitpid(child, &status, 0);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 200;
        return outcome;
    }

    // displays is searched for the words x11 and wayland: "x11 wayland" sets both variables and ""
    // sets neither. The result is the launcher's whole environment, so nothing of the tester's own
    // session leaks in.
    std::vector<std::string> Environment(const std::string& displays) {
        std::vector<std::string> env{"PATH=" + (root / "bin").string(), "HOME=" + root.string()};
        if (displays.find("x11") != std::string::npos)
            env.push_back("DISPLAY=:77");
        if (displays.find("wayland") != std::string::npos)
            env.push_back("WAYLAND_DISPLAY=wayland-77");
        return env;
    }

    fs::path folder;
};

// The whole message for one missing library, without a final line break: message programs get it
// like this, while standard error adds "\n". Other expectations are cut from it, so its shape of
// heading, library lines and closing line matters.
const std::string kOpenGL =
    "Tamarvell cannot start because your system lacks these libraries:\n"
    "  libOpenGL.so.0 (package libopengl0 on Debian and Ubuntu, libglvnd-opengl on Fedora, "
    "libglvnd on Arch)\n"
    "Install them with your system's package manager, then start Tamarvell again.";

bool Root() {
    return ::geteuid() == 0;
}

// Whether a private mount namespace can be made here. Inside a chroot whose root is no mount
// point (CI's Debian 13 root) it cannot, and a library hidden there could show through to the
// system outside: the run outside the chroot hides it.
bool PrivateMountsWork() {
    // Tries the same two calls as Launch, but in a child, so that the test process itself stays in
    // its original mount namespace.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWNS) == 0 &&
                        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                    ? 0
                    : 1);
    int status = 0;
    // A failed fork gives -1, which must not reach waitpid, where it would mean waiting for any
    // child.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

TEST_F(PortableLauncher, OnATerminalAMissingLibraryIsNamedWithItsPackages) {
    if (!Root())
        GTEST_SKIP() << "hiding a library takes a mount namespace, which needs root";
    if (!PrivateMountsWork())
        GTEST_SKIP() << "no private mount namespace here (a chroot whose root is no mount "
                        "point): a library hidden could show through outside";
    // With a display set and a zenity that would succeed, the terminal is the only thing left that
    // can keep it from being started.
    Helper("zenity", 0);
    const Outcome outcome = Launch(Environment("x11"), {"libOpenGL.so.0"}, true);
    EXPECT_EQ(outcome.status, 1);
    // A terminal ends its lines with CR LF.
    std::string expected;
    for (const char c : kOpenGL + "\n")
        expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(outcome.output, expected);
    EXPECT_EQ(Recorded("zenity"), "(not started)") << "a terminal shows it already";
    EXPECT_FALSE(Started());
}

TEST_F(PortableLauncher, WithoutATerminalTheFirstMessageProgramThatWorksShowsIt) {
    if (!Root())
        GTEST_SKIP() << "hiding a library takes a mount namespace, which needs root";
    if (!PrivateMountsWork())
        GTEST_SKIP() << "no private mount namespace here (a chroot whose root is no mount "
                        "point): a library hidden could show through outside";
    // The exact arguments expected for each program. The message is a single argument in each
    // list, line breaks included.
    const std::map<std::string, std::vector<std::string>> arguments{
        {"zenity", {"--error", "--title=Tamarvell", "--no-markup", "--text=" + kOpenGL}},
        {"kdialog", {"--title", "Tamarvell", "--error", kOpenGL}},
        {"notify-send", {"--urgency=critical", "--app-name=Tamarvell", "Tamarvell", kOpenGL}},
        {"xmessage", {"-center", kOpenGL}},
    };
    struct Case {
        std::vector<std::pair<std::string, int>> helpers; // on PATH, with their exit codes
        std::vector<std::string> started;                 // the ones tried, in order
    };
    // With zenity=1 and kdialog=0, for example, zenity is tried, fails, and kdialog is tried next.
    // A program that is not on PATH is passed over, and one that exits with 0 ends the search.
    for (const Case& c : {
             Case{{{"zenity", 0}, {"kdialog", 0}, {"notify-send", 0}, {"xmessage", 0}}, {"zenity"}},
             Case{{{"kdialog", 0}, {"xmessage", 0}}, {"kdialog"}},
             Case{{{"zenity", 1}, {"kdialog", 0}}, {"zenity", "kdialog"}},
             Case{{{"notify-send", 0}}, {"notify-send"}},
             Case{{{"zenity", 1}, {"kdialog", 1}, {"notify-send", 1}, {"xmessage", 0}},
                  {"zenity", "kdialog", "notify-send", "xmessage"}},
             Case{{{"zenity", 1}, {"xmessage", 1}}, {"zenity", "xmessage"}},
             Case{{}, {}},
         }) {
        std::string name;
        for (const auto& [helper, code] : c.helpers)
            name += helper + "=" + std::to_string(code) + " ";
        SCOPED_TRACE(name.empty() ? "no message program" : name);
        // Emptying bin removes both the programs and the .args records of the case before, which
        // would otherwise count as started in this one.
        fs::remove_all(root / "bin");
        fs::create_directories(root / "bin");
        for (const auto& [helper, code] : c.helpers)
            Helper(helper, code);

        const Outcome outcome = Launch(Environment("x11"), {"libOpenGL.so.0"}, false);
        EXPECT_EQ(outcome.status, 1);
        // Holds for every case, including those where a message program succeeds and those where
        // none exists or all fail.
        EXPECT_EQ(outcome.output, kOpenGL + "\n") << "standard error has it always";
        // All four programs are checked in each case, so one that was started needlessly after a
        // success is noticed too.
        for (const auto& [helper, given] : arguments) {
            const bool tried =
                std::find(c.started.begin(), c.started.end(), helper) != c.started.end();
            // Builds the record as the Helper script writes it, with a line break after each
            // argument.
            std::string recorded;
            for (const std::string& argument : given)
                recorded += argument + "\n";
            EXPECT_EQ(Recorded(helper), tried ? recorded : "(not started)") << helper;
        }
        EXPECT_FALSE(Started());
    }
}

TEST_F(PortableLauncher, APlatformsOwnLibraryIsNeededOnlyWhereNoOtherPlatformWorks) {
    if (!Root())
        GTEST_SKIP() << "hiding a library takes a mount namespace, which needs root";
    if (!PrivateMountsWork())
        GTEST_SKIP() << "no private mount namespace here (a chroot whose root is no mount "
                        "point): a library hidden could show through outside";
    const std::string wayland = "  libwayland-client.so.0 (package libwayland-client0 on Debian "
                                "and Ubuntu, libwayland-client on Fedora, wayland on Arch)\n";
    // libSM needs libICE: without it neither loads, and the loader says so of both.
    const std::string ice =
        "  libICE.so.6 (package libice6 on Debian and Ubuntu, libICE on Fedora, libice on Arch)\n"
        "  libSM.so.6 (package libsm6 on Debian and Ubuntu, libSM on Fedora, libsm on Arch)\n";
    struct Case {
        const char* displays;
        std::vector<const char*> hidden;
        std::string lines; // the libraries named; none where the program starts
    };
    // A platform's missing library is named only if no other platform is left: with both displays
    // set, losing libICE alone still starts the program through Wayland. In the libOpenGL case the
    // heading's line break is at 65, so the cut starts at 66 and its length runs through the break
    // after the first ")". The Wayland line is not expected there, as X11 still works.
    for (const Case& c : {
             Case{"x11", {"libwayland-client.so.0"}, ""},
             Case{"wayland", {"libwayland-client.so.0"}, wayland},
             Case{"x11", {"libICE.so.6"}, ice},
             Case{"wayland", {"libICE.so.6"}, ""},
             Case{"x11 wayland", {"libICE.so.6"}, ""},
             Case{"x11 wayland", {"libICE.so.6", "libwayland-client.so.0"}, ice + wayland},
             Case{"x11 wayland",
                  {"libOpenGL.so.0", "libwayland-client.so.0"},
                  kOpenGL.substr(kOpenGL.find('\n') + 1,
                                 kOpenGL.find(")\n") + 1 - kOpenGL.find('\n'))},
             Case{"x11 wayland", {}, ""},
         }) {
        SCOPED_TRACE(std::string(c.displays) + " without " +
                     (c.hidden.empty() ? "nothing" : c.hidden.front()));
        // The marker of an earlier case that did start would make Started() true for this one.
        fs::remove(folder / "lib" / "Tamarvell.started");
        const Outcome outcome = Launch(Environment(c.displays), c.hidden, false);
        if (c.lines.empty()) {
            EXPECT_EQ(outcome.status, 0);
            EXPECT_EQ(outcome.output, "");
            EXPECT_TRUE(Started()) << "the guard must not keep the program from starting";
        } else {
            EXPECT_EQ(outcome.status, 1);
            // Puts the case's library lines between the heading, up to the first line break, and
            // the closing line, after the last one.
            EXPECT_EQ(outcome.output, kOpenGL.substr(0, kOpenGL.find('\n') + 1) + c.lines +
                                          kOpenGL.substr(kOpenGL.rfind('\n') + 1) + "\n");
            EXPECT_FALSE(Started());
        }
    }
}

TEST_F(PortableLauncher, WithoutADisplayThatIsToldFirst) {
    if (!Root())
        GTEST_SKIP() << "hiding a library takes a mount namespace, which needs root";
    if (!PrivateMountsWork())
        GTEST_SKIP() << "no private mount namespace here (a chroot whose root is no mount "
                        "point): a library hidden could show through outside";
    Helper("zenity", 0);
    // Two things are wrong at once, no display and no libOpenGL, and the output may mention only
    // the first.
    const Outcome outcome = Launch(Environment(""), {"libOpenGL.so.0"}, false);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.output.find("there is no display"), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.find("libOpenGL"), std::string::npos) << outcome.output;
    EXPECT_FALSE(Started());
}

// Runs bash script folder and gives its exit status, its standard error in errors.
int Bundle(const fs::path& script, const fs::path& folder, std::string& errors) {
    // Only standard error goes through the pipe; standard output stays the test's own. The result
    // is -1 if the pipe fails or a signal ends bash, and 127 if bash cannot be run.
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(fds[1], STDERR_FILENO);
        ::close(fds[0]);
        ::execlp("bash", "bash", script.c_str(), folder.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    char buffer[4096];
    // Text is appended to errors, so the caller passes an empty string to get this run's output
    // alone. Reading ends when the last holder of the pipe's writing end is gone.
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        errors.append(buffer, static_cast<std::size_t>(got));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(PortableLauncher, TheTableIsWhatBundleShLeavesToTheSystem) {
    // The Qt program links what the folder's does; a folder is bundled around it with the
    // table as it is, and with tables whose needs are not what the files make them.
    const std::string table = ReadBytes(TAMARVELL_SYSTEM_LIBRARIES);
    // Gives the table with one whole line replaced. row is matched as the start of a line that
    // follows a line break, so it cannot find the table's first line, and the line found must
    // itself end in a line break.
    const auto changed = [&](const std::string& row, const std::string& replacement) {
        const std::size_t at = table.find("\n" + row);
        EXPECT_NE(at, std::string::npos) << row;
        const std::size_t end = table.find('\n', at + 1);
        return table.substr(0, at + 1) + replacement + table.substr(end);
    };
    struct Case {
        const char* what;
        std::string table;
        std::string error; // none where bundle.sh agrees
    };
    // A row holds the name, the need, and the packages for Debian and Ubuntu, Fedora and Arch. The
    // rows with a wrong need carry filler such as a and b as packages, so that the need is what
    // gets refused; the last case keeps the need x11 and leaves out a package instead.
    for (const Case& c : {
             Case{"as it is", table, ""},
             Case{"libOpenGL.so.0 needed by nothing",
                  changed("libOpenGL.so.0", "libOpenGL.so.0 | - | libopengl0 | a | b"),
                  "gives libOpenGL.so.0 the need -, but the folder's files make it start"},
             Case{"libGL.so.1 needed to start",
                  changed("libGL.so.1", "libGL.so.1 | start | libgl1 | a | b"),
                  "gives libGL.so.1 the need start, but the folder's files make it -"},
             Case{"libwayland-client.so.0 needed to start",
                  changed("libwayland-client.so.0", "libwayland-client.so.0 | start | a | b | c"),
                  "gives libwayland-client.so.0 the need start, but the folder's files make it "
                  "wayland"},
             Case{"libICE.so.6 without its Arch package",
                  changed("libICE.so.6", "libICE.so.6 | x11 | libice6 | libICE | -"),
                  "names no package of every system for libICE.so.6"},
         }) {
        SCOPED_TRACE(c.what);
        // Each case bundles into a fresh folder, so libraries copied by an earlier run cannot
        // affect it. The script is passed only the folder, with the table and lib/Tamarvell
        // already in place.
        const fs::path made = root / "made";
        fs::remove_all(made);
        fs::create_directories(made / "packaging" / "lib");
        fs::copy_file(TAMARVELL_BUNDLE_SCRIPT, made / "packaging" / "bundle.sh");
        WriteBytes(made / "packaging" / "system-libraries.txt", c.table);
        fs::copy_file(TAMARVELL_QT_PROGRAM, made / "packaging" / "lib" / "Tamarvell");
        std::string errors;
        const int status = Bundle(made / "packaging" / "bundle.sh", made / "packaging", errors);
        if (c.error.empty()) {
            EXPECT_EQ(status, 0) << errors;
            // Shows that libraries really were copied. Without it, the check below that none of
            // the system's are in lib/ would also pass on a folder where nothing was bundled.
            EXPECT_TRUE(fs::exists(made / "packaging" / "lib" / "libQt6Gui.so.6"));
            // Every library the launcher checks is really left to the system: none in lib/.
            for (const launcher::SystemLibrary& library : launcher::SystemLibraries())
                EXPECT_FALSE(fs::exists(made / "packaging" / "lib" / library.name)) << library.name;
        } else {
            // Exactly 1 is the script's refusal, which keeps a bash that could not run (127) or
            // was killed (-1) from passing as one.
            EXPECT_EQ(status, 1);
            EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        }
    }
}

} // namespace
