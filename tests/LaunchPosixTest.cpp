// The game launch on POSIX, with stand-in programs that record how they were started.

#include "SteamHome.h"
#include "WineHome.h"
#include "installer/IoError.h"
#include "installer/Launch.h"
#include "installer/State.h"
#include "installer/platform/Launch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using installer::SteamClient;
using tamarvell::test::ErrorOf;
using tamarvell::test::ScopedEnvironment;

// Starts executable as Launch starts a copy that steam lists (Unknown: one chosen by hand).
void StartGame(const std::string& executable, void* owner,
               SteamClient steam = SteamClient::Unknown) {
    // The source follows from the steam argument: Unknown gives Chosen, either client gives Steam.
    // The copy is built by hand and goes straight to StartCopy, so these tests fix the client
    // themselves. The tests that call installer::Launch leave it to be found from the libraries on
    // disk.
    installer::TFoundCopy copy;
    copy.executable = executable;
    copy.steam = steam;
    copy.source = steam == SteamClient::Unknown ? installer::CopySource::Chosen
                                                : installer::CopySource::Steam;
    installer::StartCopy(copy, owner);
}

// Makes one word for sh. Inside single quotes only the single quote itself is special, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. Empty text
// becomes '', which is still a word.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Creates missing parent folders and replaces an existing file. The stream is closed before it is
// checked, so a failed flush counts too, and because a script still open for writing could not be
// executed. The mode is set last and so does not depend on the umask. A failed ASSERT leaves only
// this function; the caller goes on.
void WriteFile(const fs::path& path, const std::string& bytes, fs::perms mode) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    ASSERT_TRUE(out) << path;
    fs::permissions(path, mode);
}

constexpr fs::perms kExecutable = fs::perms::owner_all | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec;
constexpr fs::perms kPlain = fs::perms::owner_read | fs::perms::owner_write;

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// What a stand-in wrote about itself: its $0, arguments, working directory, stdin, session,
// and the signals it was started with ignored.
struct Record {
    // The path the script was executed by, since the system hands a script's path to its
    // interpreter and sh shows it as $0. It tells which of several possible programs was picked.
    std::string program;
    std::vector<std::string> args;
    // Taken with pwd -P, so symbolic links are resolved; compare it only with a canonical path.
    std::string cwd;
    // The script uses ${WINEPREFIX-unset}, so a variable that is set but empty is recorded as
    // empty and not as "unset".
    std::string winePrefix; // "unset" when it is
    std::string stdinTarget;
    pid_t session = 0;
    // The SigIgn mask from /proc, where signal n is bit n - 1.
    unsigned long long ignoredSignals = 0;
};

class LaunchPosix : public tamarvell::test::ScratchFolder {
  protected:
    // The base class comes first because the rest builds on root. A test that needs other values
    // declares its own scoped objects, which end with the test body and so before TearDown.
    void SetUp() override {
        ScratchFolder::SetUp();
        fs::create_directories(root / "bin");
        fs::create_directories(root / "records");
        // Copied into a string before setenv, since the pointer from getenv need not stay valid
        // once the variable changes.
        previousPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        // Only the test's stand-ins can be found: no real Steam, xdg-open or Wine, and no
        // Flatpak installation but the test's.
        ::setenv("PATH", (root / "bin").c_str(), 1);
        environment_.emplace_back("HOME", (root / "home").string());
        environment_.emplace_back("XDG_DATA_HOME", std::nullopt);
        environment_.emplace_back("XDG_CONFIG_HOME", std::nullopt);
        environment_.emplace_back("WINEPREFIX", std::nullopt);
        environment_.emplace_back("FLATPAK_USER_DIR", std::nullopt);
        environment_.emplace_back("FLATPAK_SYSTEM_DIR", (root / "system flatpak").string());
        // No snap but the test's: snapd's own root for its folders.
        environment_.emplace_back("SNAPPY_GLOBAL_ROOT", (root / "snap root").string());
    }
    void TearDown() override {
        // Cleared here and not left to the fixture's destructor, so that the scoped variables end
        // before the base class's TearDown runs.
        environment_.clear();
        ::setenv("PATH", previousPath_.c_str(), 1);
        ScratchFolder::TearDown();
    }

    // A shell script that records how it was started under records/<name>, written
    // atomically so that a reader never sees half of it.
    void WriteStandIn(const fs::path& path, const std::string& name) {
        const std::string record = (root / "records" / name).string();
        WriteFile(path,
                  "#!/bin/sh\n"
                  "PATH=/usr/bin:/bin\n"
                  "{\n"
                  "  printf '%s\\n' \"$0\"\n"
                  // Each argument in hex, so that one with a newline stays one.
                  "  for a in \"$@\"; do printf 'arg:%s\\n' \"$(printf '%s' \"$a\" | od -An -v "
                  "-tx1 | tr -d ' \\n')\"; done\n"
                  "  printf 'cwd:%s\\n' \"$(pwd -P)\"\n"
                  "  printf 'wineprefix:%s\\n' \"${WINEPREFIX-unset}\"\n"
                  "  printf 'stdin:%s\\n' \"$(readlink /proc/$$/fd/0)\"\n"
                  "  printf 'sid:%s\\n' \"$(ps -o sid= -p $$ | tr -d ' ')\"\n"
                  "  printf 'ignored:%s\\n' \"$(sed -n 's/^SigIgn:[[:space:]]*//p' "
                  "/proc/$$/status)\"\n"
                  "} > " +
                      Quoted(record + ".tmp") + " && mv " + Quoted(record + ".tmp") + " " +
                      Quoted(record) + "\n",
                  kExecutable);
    }
    // The record has the program's own name, so AwaitRecord("steam") answers whether steam was the
    // one started.
    void StandInOnPath(const std::string& program) {
        WriteStandIn(root / "bin" / program, program);
    }

    // Waits, within bounds, for the stand-in's record; none: it never ran.
    std::optional<Record> AwaitRecord(const std::string& name) {
        // Polls up to 1000 times at 10 ms, about ten seconds, because the started program is not a
        // child that could be waited for. A record left from an earlier start is returned at once,
        // so tests that start several programs empty the folder in between.
        const fs::path path = root / "records" / name;
        for (int i = 0; i < 1000 && !fs::exists(path); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!fs::exists(path))
            return std::nullopt;
        std::ifstream in(path);
        Record record;
        std::string line;
        // The first line is $0 without a label. The lines after it are told apart by their prefix,
        // and one with an unknown prefix is passed over.
        std::getline(in, record.program);
        // An empty argument is written as a bare "arg:" line, which decodes to an empty string and
        // so still counts as an argument. The session is read as decimal, the signal mask as hex.
        while (std::getline(in, line)) {
            if (line.rfind("arg:", 0) == 0)
                record.args.push_back(FromHex(line.substr(4)));
            else if (line.rfind("cwd:", 0) == 0)
                record.cwd = line.substr(4);
            else if (line.rfind("wineprefix:", 0) == 0)
                record.winePrefix = line.substr(11);
            else if (line.rfind("stdin:", 0) == 0)
                record.stdinTarget = line.substr(6);
            else if (line.rfind("sid:", 0) == 0)
                record.session = static_cast<pid_t>(std::stol(line.substr(4)));
            else if (line.rfind("ignored:", 0) == 0)
                record.ignoredSignals = std::stoull(line.substr(8), nullptr, 16);
        }
        return record;
    }

    // With WNOHANG, waitpid returns 0 while a child is still running and its pid once it has
    // ended; only a process without children gets -1 with ECHILD. The launch must therefore
    // neither keep the game as a child nor leave a helper process unreaped. errno is cleared so
    // that an old value cannot pass.
    static void ExpectNoChildLeft() {
        errno = 0;
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD) << "a child of the test process is left behind";
    }

    // The folder is made canonical because the record holds a resolved path, and this would differ
    // if the scratch folder lay behind a symbolic link. A session other than the test's own shows
    // that the program was detached from its terminal session.
    static void ExpectStartedDetachedIn(const Record& record, const fs::path& folder) {
        EXPECT_EQ(record.cwd, fs::canonical(folder).string());
        EXPECT_EQ(record.stdinTarget, "/dev/null");
        EXPECT_NE(record.session, ::getsid(0)) << "the game shares Tamarvell's session";
    }

  private:
    std::string previousPath_;
    // A deque builds its elements in place and emplace_back never moves those already there, so
    // ScopedEnvironment need not be movable, as it would have to be in a vector.
    std::deque<ScopedEnvironment> environment_;
};

TEST_F(LaunchPosix, NativeProgramStartsItselfInItsFolder) {
    const fs::path game = root / "Games" / "GameData" / "BattlefrontII.exe";
    WriteStandIn(game, "game");

    StartGame(game.string(), nullptr);

    const std::optional<Record> record = AwaitRecord("game");
    ASSERT_TRUE(record) << "the game was not started";
    EXPECT_EQ(record->program, game.string());
    EXPECT_TRUE(record->args.empty());
    ExpectStartedDetachedIn(*record, game.parent_path());
    ExpectNoChildLeft();
}

TEST_F(LaunchPosix, WindowsProgramStartsUnderWineWithItsPath) {
    StandInOnPath("wine");
    const fs::path game = root / "Games" / "GameData" / "BattlefrontII.exe";
    // The length is given because the bytes contain zeros: built from the literal alone, the
    // string would end after three bytes. The MZ at the start marks a Windows program, and kPlain
    // leaves it without an execute bit.
    WriteFile(game, std::string("MZ\x90\0\3\0\0\0", 8), kPlain);

    StartGame(game.string(), nullptr);

    const std::optional<Record> record = AwaitRecord("wine");
    ASSERT_TRUE(record) << "Wine was not started";
    EXPECT_EQ(record->program, (root / "bin" / "wine").string());
    // Wine gets the full path as its single argument; $0 is kept apart in program and is not part
    // of args.
    EXPECT_EQ(record->args, std::vector<std::string>{game.string()});
    ExpectStartedDetachedIn(*record, game.parent_path());
    ExpectNoChildLeft();
}

// Calls Spawn directly with a finished command, so only the handling of the environment is tested
// and not the choice of a program.
TEST_F(LaunchPosix, ACommandsEnvironmentAdditionsReachTheGameAlone) {
    const fs::path game = root / "Games" / "GameData" / "BattlefrontII.exe";
    WriteStandIn(game, "game");
    const ScopedEnvironment ours("WINEPREFIX", "/ours");
    installer::platform::TLaunchCommand command;
    command.argv = {game.string(), "one arg"};
    command.folder = game.parent_path().string();

    struct Case {
        std::vector<std::pair<std::string, std::string>> additions;
        const char* seen;
    };
    // Without additions the game inherits the test's own /ours. With one, the added value replaces
    // it, and its space and apostrophe must arrive unchanged.
    for (const Case& c :
         {Case{{}, "/ours"}, Case{{{"WINEPREFIX", "/the game's"}}, "/the game's"}}) {
        SCOPED_TRACE(c.seen);
        // Both rounds write a record called "game"; without this the second round would read the
        // first one's.
        fs::remove_all(root / "records");
        fs::create_directories(root / "records");
        command.environment = c.additions;
        installer::platform::Spawn(command, game.string(), nullptr);

        const std::optional<Record> record = AwaitRecord("game");
        ASSERT_TRUE(record) << "the game was not started";
        EXPECT_EQ(record->winePrefix, c.seen);
        EXPECT_EQ(record->args, std::vector<std::string>{"one arg"});
        ExpectStartedDetachedIn(*record, game.parent_path());
        ExpectNoChildLeft();
    }
    // The addition is meant for the new process only, so this process must still have its old
    // value after both starts.
    EXPECT_STREQ(std::getenv("WINEPREFIX"), "/ours");
}

TEST_F(LaunchPosix, SteamCopyIsStartedBySteamOrElseThroughXdgOpen) {
    // The Steam library's folder is matched without regard to case or separator.
    const fs::path folder = root / "Steam" / "SteamApps" / "Common" / "SWBF2" / "GameData";
    // Backslashes are ordinary characters in a POSIX file name, so this path as typed does not
    // exist on disk. The launch has to map it to the real folder, which the working directory
    // check below confirms.
    const std::string typed =
        (root / "Steam").string() + "\\SteamApps\\Common\\SWBF2/GameData" + "/BattlefrontII.exe";
    WriteFile(folder / "BattlefrontII.exe", "MZ", kPlain);
    // Wine is available in both rounds although it must not be used: the file is a Windows
    // program, so a launch that missed the Steam library would start it with Wine and leave a wine
    // record.
    StandInOnPath("wine");
    StandInOnPath("xdg-open");

    struct Case {
        bool steamInstalled;
        const char* expectedProgram;
    };
    // The order matters: the first round puts steam on the PATH and the second takes it away
    // again, which leaves xdg-open to open the same link.
    for (const Case& c : {Case{true, "steam"}, Case{false, "xdg-open"}}) {
        SCOPED_TRACE(c.expectedProgram);
        fs::remove_all(root / "records");
        fs::create_directories(root / "records");
        if (c.steamInstalled)
            StandInOnPath("steam");
        else
            fs::remove(root / "bin" / "steam");

        StartGame(typed, nullptr);

        const std::optional<Record> record = AwaitRecord(c.expectedProgram);
        ASSERT_TRUE(record) << c.expectedProgram << " was not started";
        EXPECT_EQ(record->args, std::vector<std::string>{"steam://rungameid/6060"});
        ExpectStartedDetachedIn(*record, folder);
        EXPECT_FALSE(fs::exists(root / "records" / "wine"));
        ExpectNoChildLeft();
    }
}

// The folder holds quotes and a semicolon, the file name command substitutions and an ampersand.
// If any step passed the path through a shell unquoted, it would be split or would run the touch
// commands.
TEST_F(LaunchPosix, PathWithShellCharactersStartsExactlyThatFile) {
    StandInOnPath("wine");
    const fs::path folder = root / "odd 'dir' \"x\"; cd ..";
    const std::string name = "Battlefront $(touch pwned); touch pwned2 `touch pwned3` & x.exe";

    struct Case {
        const char* label;
        bool windows;
        const char* record;
    };
    for (const Case& c : {Case{"native", false, "odd"}, Case{"windows", true, "wine"}}) {
        SCOPED_TRACE(c.label);
        // Each round has its own subfolder, so the script of the first and the Windows file of the
        // second do not replace each other.
        const fs::path game = folder / c.label / name;
        if (c.windows)
            WriteFile(game, "MZ", kPlain);
        else
            WriteStandIn(game, c.record);

        StartGame(game.string(), nullptr);

        const std::optional<Record> record = AwaitRecord(c.record);
        ASSERT_TRUE(record);
        if (c.windows)
            EXPECT_EQ(record->args, std::vector<std::string>{game.string()});
        else
            EXPECT_EQ(record->program, game.string());
        ExpectStartedDetachedIn(*record, game.parent_path());
        ExpectNoChildLeft();
    }
    // The started program's working directory lies below root, so files from a relative touch
    // there would turn up in this walk. Only names that begin with "pwned" count, since the game's
    // own file name contains that word further on.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        EXPECT_EQ(entry.path().filename().string().rfind("pwned", 0), std::string::npos)
            << "a shell ran: " << entry.path();
}

// The fixture's bin folder stays empty here, so neither Wine, Steam nor xdg-open can be found.
// Each failure must reach the caller as an error with the file's path and a reason, and without a
// leftover child.
TEST_F(LaunchPosix, NothingThatCanStartItIsAnErrorNamingTheFile) {
    const fs::path folder = root / "Games" / "GameData";
    struct Case {
        const char* label;
        std::string contents; // empty: nothing is written
        fs::perms mode;
        std::string expectedReason;
    };
    // The last row has an execute bit but no interpreter line, so it passes a check of the mode
    // and fails only in exec itself. That error arises in the new process and must still be
    // reported here. Its text comes from strerror, since the wording belongs to the C library.
    const std::vector<Case> cases = {
        {"no Wine for a Windows program", "MZ\x90", kPlain, "Wine is not installed"},
        {"missing file", "", kPlain, "the file does not exist"},
        {"not executable", "just text\n", kPlain,
         "it is neither a Windows program nor one this system can run"},
        {"executable that exec refuses", "no interpreter line here\n", kExecutable,
         std::strerror(ENOEXEC)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The label is also the file name, so the rows never share a file and the one with empty
        // contents names a file that was never written.
        const fs::path game = folder / (std::string(c.label) + ".exe");
        if (!c.contents.empty())
            WriteFile(game, c.contents, c.mode);
        EXPECT_EQ(ErrorOf([&] { StartGame(game.string(), nullptr); }),
                  "Tamarvell could not start \"" + game.string() + "\": " + c.expectedReason);
        ExpectNoChildLeft();
    }

    // StartGame passes no client here, so only the steamapps/common part of the path leads to
    // Steam. The reason must then name Steam and xdg-open, not the missing Wine.
    const fs::path steamGame = root / "steamapps" / "common" / "x" / "BattlefrontII.exe";
    WriteFile(steamGame, "MZ", kPlain);
    EXPECT_EQ(ErrorOf([&] { StartGame(steamGame.string(), nullptr); }),
              "Tamarvell could not start \"" + steamGame.string() +
                  "\": neither Steam nor xdg-open is installed");
    // The folder exists by now, because WriteFile created it for the rows above, so this tests a
    // path of the wrong kind and not a missing one.
    EXPECT_EQ(ErrorOf([&] { StartGame(folder.string(), nullptr); }),
              "Tamarvell could not start \"" + folder.string() + "\": it is not a file");
}

TEST_F(LaunchPosix, GameStartsWithTheFileSizeSignalAtItsDefault) {
    // Tamarvell ignores it, so that a file size limit fails a write instead of ending it; the
    // game must not inherit that.
    struct sigaction previous = {};
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    // An ignored signal stays ignored across exec, while a handler would be reset to the default.
    // Ignoring it here therefore reaches the game unless the launch resets it.
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
    const fs::path game = root / "Games" / "GameData" / "BattlefrontII.exe";
    WriteStandIn(game, "game");

    // The old setting is put back right after the start and before the assertions, so a failed one
    // cannot leave the signal ignored for later tests.
    StartGame(game.string(), nullptr);
    ::sigaction(SIGXFSZ, &previous, nullptr);

    const std::optional<Record> record = AwaitRecord("game");
    ASSERT_TRUE(record) << "the game was not started";
    // Signal n is bit n - 1 in the mask: where SIGXFSZ is 25, this tests bit 24, or 0x1000000.
    EXPECT_EQ(record->ignoredSignals & (1ULL << (SIGXFSZ - 1)), 0u)
        << "the game was started with SIGXFSZ ignored";
    EXPECT_EQ(record->ignoredSignals & (1ULL << (SIGPIPE - 1)), 0u);
    ExpectNoChildLeft();
}

TEST_F(LaunchPosix, SteamCopyStartsThroughTheSteamThatIsThere) {
    const fs::path folder = root / "SteamLibrary" / "steamapps" / "common" / "SWBF2" / "GameData";
    const fs::path game = folder / "BattlefrontII.exe";
    WriteFile(game, "MZ", kPlain);
    const std::vector<std::string> runSteam = {"steam://rungameid/6060"};
    const std::vector<std::string> runFlatpak = {"run", "com.valvesoftware.Steam",
                                                 "steam://rungameid/6060"};
    // Absent means no flatpak program on the PATH. WithoutSteam has the program but no deployed
    // app. The other two differ in which installation, the user's or the system's, holds the
    // deployment.
    enum class Flatpak { Absent, WithoutSteam, UserSteam, SystemSteam };
    struct Case {
        const char* label;
        SteamClient client;
        bool steam;
        Flatpak flatpak;
        bool xdgOpen;
        const char* started; // none: the error
        std::vector<std::string> args;
    };
    // The rows fix the order of choice. A Flatpak copy tries flatpak first, then steam; a native
    // or unknown one tries steam first, then flatpak; both end with xdg-open. flatpak counts only
    // with its Steam deployed: with WithoutSteam and no steam program, the unknown copy goes on to
    // xdg-open.
    const std::vector<Case> cases = {
        {"the Flatpak's library, both Steams there", SteamClient::Flatpak, true, Flatpak::UserSteam,
         true, "flatpak", runFlatpak},
        {"the Flatpak's library, installed for the system", SteamClient::Flatpak, true,
         Flatpak::SystemSteam, true, "flatpak", runFlatpak},
        {"the native library, both Steams there", SteamClient::Native, true, Flatpak::UserSteam,
         true, "steam", runSteam},
        {"a library nobody lists, both Steams there", SteamClient::Unknown, true,
         Flatpak::UserSteam, true, "steam", runSteam},
        {"the Flatpak's library, but flatpak without its Steam", SteamClient::Flatpak, true,
         Flatpak::WithoutSteam, true, "steam", runSteam},
        {"the native library without steam", SteamClient::Native, false, Flatpak::SystemSteam, true,
         "flatpak", runFlatpak},
        {"only the Flatpak Steam", SteamClient::Unknown, false, Flatpak::UserSteam, true, "flatpak",
         runFlatpak},
        {"flatpak without its Steam", SteamClient::Unknown, false, Flatpak::WithoutSteam, true,
         "xdg-open", runSteam},
        {"only xdg-open", SteamClient::Flatpak, false, Flatpak::Absent, true, "xdg-open", runSteam},
        {"nothing", SteamClient::Flatpak, false, Flatpak::WithoutSteam, false, nullptr, {}},
    };
    const fs::path userApp =
        root / "home" / ".local" / "share" / "flatpak" / "app" / "com.valvesoftware.Steam";
    const fs::path systemApp = root / "system flatpak" / "app" / "com.valvesoftware.Steam";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Programs, records and both app folders are removed for each row, because what an earlier
        // row installed would otherwise still be found.
        fs::remove_all(root / "bin");
        fs::remove_all(root / "records");
        fs::remove_all(userApp);
        fs::remove_all(systemApp);
        fs::create_directories(root / "bin");
        fs::create_directories(root / "records");
        // Present in every row but expected in none, so a Steam copy that fell back to Wine would
        // be noticed, also in the row where nothing may start.
        StandInOnPath("wine");
        if (c.steam)
            StandInOnPath("steam");
        if (c.flatpak != Flatpak::Absent)
            StandInOnPath("flatpak");
        if (c.xdgOpen)
            StandInOnPath("xdg-open");
        // A removed app leaves its folder without a deployment behind.
        fs::create_directories(userApp / "x86_64");
        if (c.flatpak == Flatpak::UserSteam)
            fs::create_directories(userApp / "x86_64" / "stable" / "active");
        if (c.flatpak == Flatpak::SystemSteam)
            fs::create_directories(systemApp / "x86_64" / "stable" / "active");
        // The link's target is relative to the app folder, so current/active leads to
        // x86_64/stable/active. An app without a stable folder gets no link and so does not count
        // as installed.
        for (const fs::path& app : {userApp, systemApp}) {
            if (fs::exists(app / "x86_64" / "stable"))
                fs::create_directory_symlink("x86_64/stable", app / "current");
        }

        if (!c.started) {
            EXPECT_EQ(ErrorOf([&] { StartGame(game.string(), nullptr, c.client); }),
                      "Tamarvell could not start \"" + game.string() +
                          "\": neither Steam nor xdg-open is installed");
            ExpectNoChildLeft();
            continue;
        }
        StartGame(game.string(), nullptr, c.client);

        const std::optional<Record> record = AwaitRecord(c.started);
        ASSERT_TRUE(record) << c.started << " was not started";
        EXPECT_EQ(record->program, (root / "bin" / c.started).string());
        EXPECT_EQ(record->args, c.args);
        ExpectStartedDetachedIn(*record, folder);
        ExpectNoChildLeft();
        EXPECT_EQ(fs::directory_iterator(root / "records")->path().filename(), c.started)
            << "more than one program started";
    }
}

TEST_F(LaunchPosix, LaunchAsksTheLibraryListsWhichSteamItIs) {
    const tamarvell::test::SteamHome steam(root);
    // Here current is a plain folder and not a link; it is enough for the Flatpak Steam to count
    // as installed. With both programs on the PATH as well, only the library a game belongs to can
    // decide between them.
    fs::create_directories(root / "home" / ".local" / "share" / "flatpak" / "app" /
                           "com.valvesoftware.Steam" / "current" / "active");
    StandInOnPath("steam");
    StandInOnPath("flatpak");
    // State() is shared by the whole process, so the test starts from an empty one and empties it
    // again at the end.
    installer::State() = {};
    installer::State().GameChosen = true;
    struct Case {
        fs::path game;
        const char* started;
    };
    for (const Case& c :
         {Case{steam.games[2].folder, "flatpak"}, Case{steam.games[1].folder, "steam"},
          Case{steam.games[0].folder, "steam"}}) {
        SCOPED_TRACE(c.game);
        fs::remove_all(root / "records");
        fs::create_directories(root / "records");
        fs::path executable = c.game / "GameData" / "BattlefrontII.exe";
        // Not every game of the home spells its folders alike, and on a case-sensitive file system
        // only the spelling that exists can be started.
        if (!fs::exists(executable))
            executable = c.game / "GAMEDATA" / "battlefrontII.EXE";
        installer::Launch(executable.string(), nullptr);
        EXPECT_TRUE(AwaitRecord(c.started)) << c.started << " was not started";
        EXPECT_EQ(fs::directory_iterator(root / "records")->path().filename(), c.started);
        ExpectNoChildLeft();
    }
    installer::State() = {};
}

// Launch gets only a path and must work out which launcher owns it. The home has copies from
// Heroic, Lutris, Bottles and plain Wine prefixes, and each row varies only which programs are on
// the PATH.
TEST_F(LaunchPosix, EachLaunchersCopyStartsThroughWhatInstalledIt) {
    const tamarvell::test::WineHome wine(root);
    // Declared after the home whose paths it uses. It also sets WINEPREFIX to the home's prefix,
    // so programs started without a prefix of their own are expected to show that value.
    const tamarvell::test::ScopedHome scoped(wine.home, wine.configHome.string(),
                                             wine.dataHome.string(), wine.winePrefix.string());
    const fs::path system = root / "system flatpak" / "app";
    // All three apps stay deployed in the system installation for every row, so whether a Flatpak
    // can be used depends only on flatpak being on the PATH.
    for (const char* app :
         {"com.heroicgameslauncher.hgl", "net.lutris.Lutris", "com.usebottles.bottles"})
        fs::create_directories(system / app / "current" / "active");
    installer::State() = {};
    installer::State().GameChosen = true;
    const auto exe = [&](std::size_t copy) {
        return (wine.copies[copy].folder / "GameData" / "BattlefrontII.exe").string();
    };
    const std::string gogLink = "heroic://launch?appName=1421404701&runner=gog";
    const std::vector<std::string> flatpakHeroic = {"run", "com.heroicgameslauncher.hgl", gogLink};
    const std::string all = "heroic flatpak lutris bottles-cli wine xdg-open";
    struct Case {
        const char* label;
        std::size_t copy;      // in the home's copies
        std::string installed; // the stand-ins on the PATH
        const char* started;   // none: the error
        // When started is null, this holds one string instead: the reason expected at the end of
        // the error message.
        std::vector<std::string> args;
        std::string winePrefix; // what the program sees; empty: the environment's
    };
    // Heroic's links can fall back to xdg-open, but Lutris and Bottles copies cannot: their error
    // rows have xdg-open and wine on the PATH and still expect a failure. A copy of the Flatpak
    // Heroic tries flatpak first and then heroic, the reverse of a native one.
    const std::vector<Case> cases = {
        {"Heroic's GOG copy", 0, all, "heroic", {gogLink}, ""},
        {"Heroic's GOG copy without heroic", 0, "flatpak lutris bottles-cli wine xdg-open",
         "flatpak", flatpakHeroic, ""},
        {"Heroic's GOG copy without heroic and flatpak",
         0,
         "lutris bottles-cli wine xdg-open",
         "xdg-open",
         {gogLink},
         ""},
        {"Heroic's GOG copy with nothing of Heroic's",
         0,
         "lutris bottles-cli wine",
         nullptr,
         {"neither Heroic nor xdg-open is installed"},
         ""},
        {"Heroic's game added by hand",
         1,
         all,
         "heroic",
         {"heroic://launch?appName=Xy9kLm2&runner=sideload"},
         ""},
        {"the Flatpak Heroic's copy", 2, all, "flatpak", flatpakHeroic, ""},
        {"the Flatpak Heroic's copy without flatpak",
         2,
         "heroic lutris bottles-cli wine",
         "heroic",
         {gogLink},
         ""},
        {"Lutris' copy", 3, all, "lutris", {"lutris:rungameid/1"}, ""},
        {"Lutris' copy without lutris",
         3,
         "heroic flatpak bottles-cli wine xdg-open",
         "flatpak",
         {"run", "net.lutris.Lutris", "lutris:rungameid/1"},
         ""},
        {"Lutris' copy with nothing of Lutris'",
         3,
         "heroic bottles-cli wine xdg-open",
         nullptr,
         {"Lutris is not installed, neither lutris nor its Flatpak"},
         ""},
        {"a bottle's copy",
         5,
         all,
         "bottles-cli",
         {"run", "--bottle=Gaming Rig", "--executable=" + exe(5)},
         ""},
        {"a bottle's copy without bottles-cli",
         5,
         "heroic flatpak lutris wine",
         "flatpak",
         {"run", "--command=bottles-cli", "com.usebottles.bottles", "run", "--bottle=Gaming Rig",
          "--executable=" + exe(5)},
         ""},
        {"a bottle's copy with nothing of Bottles'",
         5,
         "heroic lutris wine xdg-open",
         nullptr,
         {"Bottles is not installed, neither bottles-cli nor its Flatpak"},
         ""},
        {"the Flatpak Bottles' copy",
         6,
         all,
         "flatpak",
         {"run", "--command=bottles-cli", "com.usebottles.bottles", "run", "--bottle=GOG",
          "--executable=" + exe(6)},
         ""},
        // WINEPREFIX names the bottle: a copy in another prefix is started in its own.
        {"~/.wine's copy", 7, all, "wine", {exe(7)}, (wine.home / ".wine").string()},
        {"the copy in the prefix Heroic names",
         8,
         all,
         "wine",
         {exe(8)},
         wine.copies[8].folder.parent_path().parent_path().parent_path().string()},
        {"~/.wine's copy without wine",
         7,
         "heroic flatpak lutris bottles-cli xdg-open",
         nullptr,
         {"Wine is not installed"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(root / "bin");
        fs::remove_all(root / "records");
        fs::create_directories(root / "bin");
        fs::create_directories(root / "records");
        std::istringstream names(c.installed);
        for (std::string name; names >> name;)
            StandInOnPath(name);
        if (!c.started) {
            // Only InstallError is caught, so an exception of another type fails the test.
            // args.at(0) is the expected reason here.
            try {
                installer::Launch(exe(c.copy), nullptr);
                ADD_FAILURE() << "nothing was reported";
            } catch (const installer::InstallError& error) {
                EXPECT_EQ(std::string(error.what()),
                          "Tamarvell could not start \"" + exe(c.copy) + "\": " + c.args.at(0));
            }
            ExpectNoChildLeft();
            continue;
        }
        installer::Launch(exe(c.copy), nullptr);
        const std::optional<Record> record = AwaitRecord(c.started);
        ASSERT_TRUE(record) << c.started << " was not started";
        EXPECT_EQ(record->program, (root / "bin" / c.started).string());
        EXPECT_EQ(record->args, c.args);
        // An empty expectation means that the launch added nothing, so the program must see the
        // WINEPREFIX that was set for the test.
        EXPECT_EQ(record->winePrefix,
                  c.winePrefix.empty() ? wine.winePrefix.string() : c.winePrefix);
        ExpectStartedDetachedIn(*record, wine.copies[c.copy].folder / "GameData");
        ExpectNoChildLeft();
        EXPECT_EQ(fs::directory_iterator(root / "records")->path().filename(), c.started)
            << "more than one program started";
    }
    installer::State() = {};
}

TEST_F(LaunchPosix, EachLayoutsCopyStartsWithItsNamesAsOneWordEach) {
    const tamarvell::test::WineLayouts layouts(root);
    const tamarvell::test::ScopedHome scoped(layouts.home);
    fs::create_directories(root / "system flatpak" / "app" / "com.usebottles.bottles" / "current" /
                           "active");
    installer::State() = {};
    installer::State().GameChosen = true;
    const auto exe = [&](std::size_t copy) {
        return (layouts.copies[copy].folder / "GameData" / "BattlefrontII.exe").string();
    };
    // Climbs from the game's folder to the nearest drive_c and returns the folder above it:
    // /p/drive_c/Games/X gives /p. Use it only for copies below a drive_c, since the climb has no
    // other end.
    const auto prefixOf = [&](std::size_t copy) {
        fs::path prefix = layouts.copies[copy].folder;
        while (prefix.filename() != "drive_c")
            prefix = prefix.parent_path();
        return prefix.parent_path().string();
    };
    struct Case {
        std::size_t copy;    // in the layouts' copies
        const char* started; // the stand-in
        std::vector<std::string> args;
        std::string winePrefix; // "unset": none given
    };
    const std::string run = "run";
    // Bottle and program names here begin with dashes or hold quotes, newlines and shell
    // characters. Each must stay joined to its option in one word: as a word of its own, a bottle
    // called --help would be read as an option. The wine rows expect the prefix that holds the
    // copy.
    const std::vector<Case> cases = {
        {0, "lutris", {"lutris:rungameid/11"}, "unset"},
        {1, "lutris", {"lutris:rungameid/12"}, "unset"},
        {2, "bottles-cli", {run, "--bottle=--help", "--program=-v"}, "unset"},
        {3, "bottles-cli", {run, "--bottle=--help", "--executable=" + exe(3)}, "unset"},
        {4,
         "bottles-cli",
         {run, "--bottle=--help", "--program=Star Wars; $(xterm)\n'quoted' \"double\""},
         "unset"},
        {5, "bottles-cli", {run, "--bottle=\"half", "--executable=" + exe(5)}, "unset"},
        {6,
         "bottles-cli",
         {run, "--bottle=--executable=/usr/bin/xterm", "--executable=" + exe(6)},
         "unset"},
        {7,
         "bottles-cli",
         {run, "--bottle=a b \"c\" 'd'; $(e)\nf", "--executable=" + exe(7)},
         "unset"},
        {8, "bottles-cli", {run, "--bottle=Tail", "--executable=" + exe(8)}, "unset"},
        {9, "bottles-cli", {run, "--bottle=Custom Bottle", "--executable=" + exe(9)}, "unset"},
        {10, "wine", {exe(10)}, prefixOf(10)},
        {11, "wine", {exe(11)}, prefixOf(11)},
        {12, "wine", {exe(12)}, prefixOf(12)},
        {13, "wine", {exe(13)}, prefixOf(13)},
    };
    // Keeps the table in step with the layouts, so a copy added there without a row here fails at
    // once.
    ASSERT_EQ(cases.size(), layouts.copies.size());
    // The second pass repeats only the Bottles rows, this time without bottles-cli on the PATH, so
    // that the same names also have to survive the longer flatpak command.
    for (const bool flatpak : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(exe(c.copy));
            SCOPED_TRACE(flatpak ? "through the Flatpak Bottles" : "through bottles-cli");
            const bool bottles = std::string(c.started) == "bottles-cli";
            if (flatpak && !bottles)
                continue;
            fs::remove_all(root / "bin");
            fs::remove_all(root / "records");
            fs::create_directories(root / "bin");
            fs::create_directories(root / "records");
            for (const char* program : {"lutris", "wine", "flatpak", "heroic", "xdg-open"})
                StandInOnPath(program);
            if (!flatpak)
                StandInOnPath("bottles-cli");
            installer::Launch(exe(c.copy), nullptr);
            const char* started = flatpak ? "flatpak" : c.started;
            const std::optional<Record> record = AwaitRecord(started);
            ASSERT_TRUE(record) << started << " was not started";
            std::vector<std::string> args = c.args;
            // The Flatpak's words go in front of the unchanged ones, so "run" appears twice: the
            // first belongs to flatpak, the second to bottles-cli inside it.
            if (flatpak)
                args.insert(args.begin(),
                            {"run", "--command=bottles-cli", "com.usebottles.bottles"});
            EXPECT_EQ(record->args, args);
            EXPECT_EQ(record->winePrefix, c.winePrefix);
            ExpectStartedDetachedIn(*record, layouts.copies[c.copy].folder / "GameData");
            ExpectNoChildLeft();
            EXPECT_EQ(fs::directory_iterator(root / "records")->path().filename(), started)
                << "more than one program started";
        }
    }
    installer::State() = {};
}

TEST_F(LaunchPosix, TheSnapsAndTheOlderFlatpaksCopiesStartThroughTheirSteam) {
    const fs::path home = root / "home";
    const fs::path snapRoot = home / "snap" / "steam" / "common" / ".local" / "share" / "Steam";
    const fs::path flatpakRoot =
        home / ".var" / "app" / "com.valvesoftware.Steam" / "data" / "Steam";
    const fs::path snapGame = tamarvell::test::AddSteamGame(snapRoot, "SWBF2 Snap");
    const fs::path flatpakGame = tamarvell::test::AddSteamGame(flatpakRoot, "SWBF2 Flatpak");
    // Puts a file that starts like a Windows program in both games, so that neither could be
    // executed directly.
    for (const fs::path& game : {snapGame, flatpakGame})
        WriteFile(game / "GameData" / "BattlefrontII.exe", "MZ", kPlain);
    // The Flatpak Steam is deployed in every row. The row without flatpak on the PATH shows that a
    // deployment alone is not enough.
    fs::create_directories(root / "system flatpak" / "app" / "com.valvesoftware.Steam" / "current" /
                           "active");
    installer::State() = {};
    installer::State().GameChosen = true;
    const std::vector<std::string> link = {"steam://rungameid/6060"};
    const std::vector<std::string> runSnap = {"run", "steam", "steam://rungameid/6060"};
    const std::vector<std::string> runFlatpak = {"run", "com.valvesoftware.Steam",
                                                 "steam://rungameid/6060"};
    struct Case {
        const char* label;
        fs::path game;
        std::string installed; // the stand-ins on the PATH
        // Relative to the folder that SNAPPY_GLOBAL_ROOT names in this fixture, so "snap" stands
        // for /snap.
        const char* snapMount; // where snapd mounts the Steam snap; none: not installed
        const char* started;
        std::vector<std::string> args;
    };
    // The Snap's Steam needs both the snap program and a mounted steam snap; the rows that lack
    // one of them go on to steam or to xdg-open. The Flatpak copy without flatpak goes to steam,
    // although the Snap's Steam is there too.
    const std::vector<Case> cases = {
        {"the Snap's copy", snapGame, "snap steam flatpak xdg-open", "snap", "snap", runSnap},
        {"the Snap's copy, snaps mounted in /var/lib/snapd", snapGame, "snap steam xdg-open",
         "var/lib/snapd/snap", "snap", runSnap},
        {"the Snap's copy, snap without its Steam", snapGame, "snap steam flatpak xdg-open",
         nullptr, "steam", link},
        {"the Snap's copy, its Steam without snap", snapGame, "xdg-open", "snap", "xdg-open", link},
        {"the older Flatpak root's copy", flatpakGame, "snap steam flatpak xdg-open", "snap",
         "flatpak", runFlatpak},
        {"the older Flatpak root's copy without flatpak", flatpakGame, "snap steam xdg-open",
         "snap", "steam", link},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(root / "bin");
        fs::remove_all(root / "records");
        // The mounts are cleared as well, since the row without a mount would otherwise find the
        // one from the row before.
        fs::remove_all(root / "snap root");
        fs::create_directories(root / "bin");
        fs::create_directories(root / "records");
        std::istringstream names(c.installed);
        for (std::string name; names >> name;)
            StandInOnPath(name);
        // snapd mounts each revision and links the current one.
        if (c.snapMount) {
            // Builds steam/207 with a relative link current beside it, so steam/current leads to
            // the revision's folder.
            const fs::path snap = root / "snap root" / c.snapMount / "steam";
            fs::create_directories(snap / "207");
            fs::create_directory_symlink("207", snap / "current");
        }
        installer::Launch((c.game / "GameData" / "BattlefrontII.exe").string(), nullptr);
        const std::optional<Record> record = AwaitRecord(c.started);
        ASSERT_TRUE(record) << c.started << " was not started";
        EXPECT_EQ(record->program, (root / "bin" / c.started).string());
        EXPECT_EQ(record->args, c.args);
        ExpectStartedDetachedIn(*record, c.game / "GameData");
        ExpectNoChildLeft();
        EXPECT_EQ(fs::directory_iterator(root / "records")->path().filename(), c.started)
            << "more than one program started";
    }
    installer::State() = {};
}

// Checks the search alone through LaunchFacts, without starting anything.
TEST_F(LaunchPosix, TheWinePrefixIsTheNearestFolderWithDriveCAndSystemReg) {
    const fs::path outer = root / "prefixes" / "outer";
    tamarvell::test::MakeWinePrefix(outer);
    // Half a prefix inside it (no system.reg), and a whole one deeper.
    const fs::path half = outer / "drive_c" / "Games" / "half";
    fs::create_directories(half / "drive_c");
    const fs::path inner = outer / "drive_c" / "Games" / "inner";
    tamarvell::test::MakeWinePrefix(inner);
    struct Case {
        fs::path game;
        std::optional<std::string> prefix;
    };
    // From half/drive_c/SWBF2 the climb passes half, which has a drive_c but no system.reg, and
    // ends at outer. The copy in inner must stop there although outer is a complete prefix too,
    // and a path with no prefix above it gives nullopt.
    for (const Case& c : {Case{half / "drive_c" / "SWBF2", outer.string()},
                          Case{inner / "drive_c" / "GOG Games" / "SWBF2", inner.string()},
                          Case{root / "Games" / "SWBF2", std::nullopt}}) {
        SCOPED_TRACE(c.game);
        const fs::path executable =
            tamarvell::test::AddGame(c.game) / "GameData" / "BattlefrontII.exe";
        EXPECT_EQ(installer::platform::LaunchFacts(executable.string()).winePrefix, c.prefix);
    }
}

} // namespace
