// The Win32 platform layer on real files under Wine: the system's error codes, files held by
// other handles and processes, and the game's start through the shell.

#include "RecordingBar.h"
#include "TempFolder.h"

#include "installer/IoError.h"
#include "installer/Launch.h"
#include "installer/MissionInstall.h"
#include "installer/State.h"
#include "installer/platform/Copies.h"
#include "installer/platform/Faults.h"
#include "installer/platform/Files.h"
#include "installer/platform/Folders.h"
#include "installer/platform/Paths.h"
#include "installer/platform/TempFile.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace tamarvell::test {
namespace {

namespace platform = installer::platform;

// The code of the IoError that run throws (0: none), with its text.
int CodeOf(const std::function<void()>& run, std::string* text = nullptr) {
    int code = 0;
    // The code, not the text, marks a failure: text is written only when the code is not 0, so a
    // caller's string keeps its old value when run succeeds.
    const std::string error = ErrorOf(run, &code);
    if (text && code != 0)
        *text = error;
    return code;
}

std::string ThisExecutable() {
    // Zeroed first, so a failed call gives an empty string instead of stray bytes.
    char path[MAX_PATH * 2] = {};
    ::GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
}

installer::TFoundCopy Chosen(const std::string& executable) {
    installer::TFoundCopy copy;
    copy.executable = executable;
    return copy;
}

std::string FolderOf(const std::string& path) {
    // The result has no trailing backslash: "C:\t\a.exe" gives "C:\t". A path without a backslash
    // comes back whole.
    return path.substr(0, path.find_last_of('\\'));
}

// Another process that holds a file open without sharing it, as the running game holds its
// mission file: this test program started again in its holding mode.
class HoldingProcess {
  public:
    // Starts the child with a pipe on its output and another on its input, then blocks until the
    // child has sent its one byte. Once the constructor returns, the file is either held or
    // holding() is false.
    explicit HoldingProcess(const std::string& path) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE readyRead = nullptr, readyWrite = nullptr, stopRead = nullptr;
        // Both ends of each pipe start out inheritable, so this side's ends are taken out of
        // inheritance afterwards. If the child inherited the write end of its own input, closing
        // stop_ would never end its read, and the destructor would wait forever.
        if (!::CreatePipe(&readyRead, &readyWrite, &inherit, 0) ||
            !::CreatePipe(&stopRead, &stop_, &inherit, 0))
            throw std::runtime_error("no pipes");
        ::SetHandleInformation(readyRead, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(stop_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = stopRead;
        startup.hStdOutput = readyWrite;
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        // Appended piece by piece: GCC 12 at -O3 warns of an overlap in the chain of operator+.
        std::string command = "\"";
        // The quotes keep a path with spaces as one argument; main enters the holding mode only
        // with exactly two arguments after the program's name.
        command.append(ThisExecutable()).append("\" --hold \"").append(path).append("\"");
        // Handle inheritance must be on for the child to get the pipe ends named in startup. This
        // side closes its copies right after: with readyWrite still open here, the read below
        // would not end if the child died without a word.
        const BOOL started = ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                                              nullptr, nullptr, &startup, &process_);
        ::CloseHandle(readyWrite);
        ::CloseHandle(stopRead);
        if (!started)
            throw std::runtime_error("the holding process did not start");
        char ready = 0;
        DWORD count = 0;
        // Three outcomes: 'h' means the file is held, 'x' that the child could not open it, and a
        // failed read that the child ended before it sent anything. Only the first sets holding_.
        holding_ = ::ReadFile(readyRead, &ready, 1, &count, nullptr) && count == 1 && ready == 'h';
        ::CloseHandle(readyRead);
    }
    // Closing stop_ breaks the child's input pipe, which ends its wait. The wait for the process
    // must follow, so that the file is released by the time the destructor returns and the test
    // can read it again.
    ~HoldingProcess() {
        ::CloseHandle(stop_);
        ::WaitForSingleObject(process_.hProcess, INFINITE);
        ::CloseHandle(process_.hProcess);
        ::CloseHandle(process_.hThread);
    }
    bool holding() const { return holding_; }
    DWORD processId() const { return process_.dwProcessId; }

  private:
    // The write end of the child's input. Nothing is ever written to it: closing it is the signal
    // to stop.
    HANDLE stop_ = nullptr;
    PROCESS_INFORMATION process_{};
    bool holding_ = false;
};

// The holding mode: open path with no sharing, say so, wait until told to stop.
int Hold(const char* path) {
    // A share mode of 0 makes every later open for reading, writing or deleting fail with a
    // sharing violation while this handle lives.
    const HANDLE file = ::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    // Sent only after the open, so a parent that has read 'h' knows that the file is already held.
    // After 'x' the child still waits for the stop, and the parent ends it the same way in both
    // cases.
    const char state = file == INVALID_HANDLE_VALUE ? 'x' : 'h';
    DWORD count = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), &state, 1, &count, nullptr);
    char ignored;
    // The read fails once the parent has closed its end of the pipe; bytes that arrive before that
    // are dropped.
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &ignored, 1, &count, nullptr) && count)
        ;
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    return 0;
}

class PlatformWin32 : public HomeAndGame {
  protected:
    void Make() { installer::Make(std::string("kashyyyk"), bar); }
    void Restore() { installer::Restore(bar); }

    // The exact listing matters as much as the bytes: it shows that neither a kept original nor a
    // temporary file stayed beside the game's file.
    void ExpectUnchanged() {
        EXPECT_TRUE(ReadBytes(templateFile()) == templateBytes);
        EXPECT_TRUE(ReadBytes(gameFile()) == oldGameBytes);
        EXPECT_EQ(Listing(levelDir()), std::vector<std::string>{"mission.lvl"});
    }

    // Positions pile up over all calls in one test, so a test that looks at a later call alone
    // must clear them first.
    RecordingBar bar;
};

TEST_F(PlatformWin32, MissingFilesAndFoldersHaveTheSystemsCodes) {
    const std::string missingFolder = (root / "no" / "such" / "mission.lvl").string();
    const std::string missingFile = (root / "mission.lvl").string();
    // Code 2 is the system's "file not found" and 3 its "path not found". A missing target in an
    // existing folder is no error for a replacement, hence the 0.
    const struct {
        const char* name;
        std::function<void()> run;
        int code;
    } cases[] = {
        {"open in a missing folder",
         [&] { platform::OpenExisting(missingFolder, platform::Access::Read); }, 3},
        {"open a missing file",
         [&] { platform::OpenExisting(missingFile, platform::Access::ReadWrite); }, 2},
        {"replace in a missing folder", [&] { platform::CheckReplaceable(missingFolder); }, 3},
        {"replace a missing file", [&] { platform::CheckReplaceable(missingFile); }, 0},
        {"copy into a missing folder",
         [&] { platform::ReplaceWithCopy(templateFile().string(), missingFolder); }, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodeOf(c.run), c.code) << c.name;
    // None of the calls, the failed copy included, may create a file or folder on the way.
    EXPECT_EQ(Listing(root), (std::vector<std::string>{"data", "game"}));
}

TEST_F(PlatformWin32, AFullDiskIsDiskFullAndOtherWriteFailuresKeepTheSystemsCode) {
    namespace faults = installer::platform::faults;
    // The write of the record into the template, or the copy's into the kept original.
    const faults::Site kTemplate{faults::Op::SystemWrite, "new/mission.lvl"};
    // The last value marks the temporary file: the fault strikes while the copy is still being
    // written under its temporary name, before a kept original exists.
    const faults::Site kKept{faults::Op::SystemWrite, "mission.lvl.before-tamarvell", true};
    // Both of the system's disk-full codes, 112 and 39, become 101 with one text. Other codes pass
    // through unchanged: 5 has words of its own, while 1117 is told by its number.
    const struct {
        DWORD systemCode;
        faults::Site site;
        int code;
        const char* text;
    } cases[] = {
        {ERROR_DISK_FULL, kTemplate, 101, "Disk full"},
        {ERROR_DISK_FULL, kKept, 101, "Disk full"},
        {ERROR_HANDLE_DISK_FULL, kKept, 101, "Disk full"},
        {ERROR_ACCESS_DENIED, kKept, 5, "File access denied"},
        {ERROR_IO_DEVICE, kKept, 1117, "I/O error 1117"},
    };
    WriteBytes(gameFile(), oldGameBytes);
    ChooseTheGame();
    for (const auto& c : cases) {
        // Written anew for each case, because a fault in the template's own write may leave it
        // changed for the next one.
        WriteBytes(templateFile(), templateBytes);
        faults::Arm(c.site, static_cast<int>(c.systemCode));
        std::string text;
        EXPECT_EQ(CodeOf([&] { Make(); }, &text), c.code) << c.systemCode << " " << c.site.file;
        EXPECT_EQ(text, c.text);
        // A fault in the temporary copy must leave the template untouched. For a fault in the
        // template's own write, only the game's file and its folder are checked.
        if (!c.site.temp) {
            EXPECT_TRUE(ReadBytes(templateFile()) == templateBytes);
        }
        EXPECT_TRUE(ReadBytes(gameFile()) == oldGameBytes);
        EXPECT_EQ(Listing(levelDir()), std::vector<std::string>{"mission.lvl"});
    }
}

TEST_F(PlatformWin32, AReadOnlyGameFileIsRefusedAndKept) {
    WriteBytes(gameFile(), oldGameBytes);
    // Set after the file is written, since a read-only file cannot be opened for writing.
    ASSERT_TRUE(::SetFileAttributesA(gameFile().string().c_str(), FILE_ATTRIBUTE_READONLY));
    ChooseTheGame();
    std::string text;
    EXPECT_EQ(CodeOf([&] { Make(); }, &text), 5);
    EXPECT_EQ(text, "File access denied");
    EXPECT_EQ(CodeOf([&] { Restore(); }), 5);
    // Both calls refused before the bar moved at all, so the game's file is checked ahead of any
    // other work.
    EXPECT_TRUE(bar.positions.empty());
    // The replacement refuses on its own too, without the check in front of it.
    EXPECT_EQ(
        CodeOf([&] { platform::ReplaceWithCopy(templateFile().string(), gameFile().string()); }),
        5);
    // Reading still works with the attribute set. It is cleared afterwards because Windows does
    // not delete a read-only file.
    ExpectUnchanged();
    ::SetFileAttributesA(gameFile().string().c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(PlatformWin32, ATemplateHeldWithoutSharingStopsMake) {
    WriteBytes(gameFile(), oldGameBytes);
    ChooseTheGame();
    // Sharing is checked for each handle, not each process, so a handle in this very process is
    // enough to block Make.
    const HANDLE held = ::CreateFileA(templateFile().string().c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::string text;
    EXPECT_EQ(CodeOf([&] { Make(); }, &text), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(text, "I/O error 32");
    // The bar had reached 50 when the template was refused: the check of the game's file had
    // passed, and the template is opened after that first step.
    EXPECT_EQ(bar.positions, std::vector<int>{50});
    ::CloseHandle(held);
    // This has to follow the closing of the handle, which kept out readers too.
    ExpectUnchanged();
}

TEST_F(PlatformWin32, AGameFileHeldByTheRunningGameIsKept) {
    WriteBytes(gameFile(), oldGameBytes);
    ChooseTheGame();
    {
        HoldingProcess game(gameFile().string());
        // Without this check, a child that failed to open the file would show up below as a wrong
        // result of Make.
        ASSERT_TRUE(game.holding());
        ASSERT_NE(game.processId(), ::GetCurrentProcessId());
        std::string text;
        EXPECT_EQ(CodeOf([&] { Make(); }, &text), ERROR_SHARING_VIOLATION);
        EXPECT_EQ(text, "I/O error 32");
        EXPECT_EQ(CodeOf([&] { Restore(); }), ERROR_SHARING_VIOLATION);
        // Unlike with a held template, not even 50 is reached: the game's file is checked first.
        EXPECT_TRUE(bar.positions.empty());
        // The replacement refuses on its own too, without the check in front of it.
        const int code = CodeOf(
            [&] { platform::ReplaceWithCopy(templateFile().string(), gameFile().string()); });
        // Either code is a correct refusal here, as the system may report a held target as 32 or
        // as 5.
        EXPECT_TRUE(code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED) << code;
    }
    // The game has let go: its file is as it was, and no temporary file is left.
    ExpectUnchanged();
}

TEST_F(PlatformWin32, TheCurrentDirectoryIsTheSystemsOwn) {
    char expected[MAX_PATH * 2] = {};
    ASSERT_GT(::GetCurrentDirectoryA(sizeof expected, expected), 0u);
    EXPECT_EQ(platform::CurrentDirectory(), expected);
    // A full path with a drive comes back as it is, its upper and lower case included.
    EXPECT_EQ(platform::GamePath("C:\\Game\\DATA\\_lvl_pc\\Mission.LVL"),
              "C:\\Game\\DATA\\_lvl_pc\\Mission.LVL");
}

// A path another program recorded is read as Windows reads it, while Tamarvell's own paths keep
// every name as spelled: "Game." names the folder Game only so.
TEST_F(PlatformWin32, ARecordedPathIsReadAsWindowsReadsIt) {
    const struct {
        const char* recorded;
        const char* read;
    } cases[] = {
        {"C:\\GOG Games\\SWBF2.", "C:\\GOG Games\\SWBF2"},
        {"C:\\GOG Games\\SWBF2 ", "C:\\GOG Games\\SWBF2"},
        {"C:\\GOG Games\\SWBF2 . .", "C:\\GOG Games\\SWBF2"},
        // Inside the path one dot goes, a space stays.
        {"C:\\Games.\\SWBF2", "C:\\Games\\SWBF2"},
        {"C:\\Games \\SWBF2", "C:\\Games \\SWBF2"},
        {"c:/program files/steam", "c:\\program files\\steam"},
        {"C:\\Games\\SWBF2", "C:\\Games\\SWBF2"},
        // Literal already, or not a path of its own: as it is.
        {"\\\\?\\C:\\Games\\SWBF2.", "\\\\?\\C:\\Games\\SWBF2."},
        {"Games\\SWBF2.", "Games\\SWBF2."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::RecordedPath(c.recorded), c.read) << c.recorded;

    fs::create_directories(root / "Game" / "GameData");
    WriteBytes(root / "Game" / "GameData" / "BattlefrontII.exe", "MZ");
    const std::string dotted = (root / "Game.").string();
    EXPECT_FALSE(
        platform::IsRegularFile(platform::PathBelow(dotted, "GameData/BattlefrontII.exe")));
    EXPECT_TRUE(platform::IsRegularFile(
        platform::PathBelow(platform::RecordedPath(dotted), "GameData/BattlefrontII.exe")));
}

// The stand-in game writes its working directory to cwd.txt beside itself.
TEST_F(PlatformWin32, TheGameStartsInItsOwnFolder) {
    const fs::path game = root / "game" / "BattlefrontII.exe";
    fs::copy_file(FolderOf(ThisExecutable()) + "\\game_stand_in.exe", game,
                  fs::copy_options::overwrite_existing);
    const fs::path report = root / "game" / "cwd.txt";
    // Tamarvell's own folder is the current directory, as after Browse under Wine.
    ASSERT_EQ(fs::current_path(), root);
    // The current directory is root and the expected one root/game, so a start that merely passed
    // on the current directory would be caught.
    installer::StartCopy(Chosen(game.string()), nullptr);
    // StartCopy does not wait for the game, so the report is polled for up to 1200 times 50 ms,
    // one minute.
    for (int wait = 0; wait < 1200 && !fs::exists(report); ++wait)
        ::Sleep(50);
    ASSERT_TRUE(fs::exists(report)) << "the stand-in never ran";
    EXPECT_EQ(fs::path(ReadBytes(report)), root / "game");
}

// The stand-ins for a game that cannot start that Wine can give: the shell's own failure
// values, each told in words with its number.
TEST_F(PlatformWin32, AGameThatCannotStartIsNamedWithTheReason) {
    const fs::path notAProgram = root / "game" / "BattlefrontII.exe";
    WriteBytes(notAProgram, "not a program\r\n");
    const fs::path noProgram = root / "game" / "BattlefrontII.tamarvell-no-such-type";
    WriteBytes(noProgram, "data\r\n");
    // Each reason follows the quoted path directly, so the whole message is compared. A missing
    // folder is told like a missing file, with error 2.
    const struct {
        const char* name;
        fs::path file;
        const char* reason;
    } cases[] = {
        {"a file that is not a program", notAProgram,
         ": it is not a valid Windows program (error 11)"},
        {"a missing file", root / "game" / "missing.exe", ": the file was not found (error 2)"},
        {"a missing folder", root / "game" / "missing" / "BattlefrontII.exe",
         ": the file was not found (error 2)"},
        {"a file type with no program", noProgram,
         ": no program is associated with its file type (error 31)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { installer::StartCopy(Chosen(c.file.string()), nullptr); }),
                  "Tamarvell could not start \"" + c.file.string() + "\"" + c.reason);
    }
}

// The wide form of a path of any length, as the tests need for names beyond MAX_PATH.
std::wstring LongForm(const std::string& path) {
    // The prefix lifts the MAX_PATH limit but also turns off the system's tidying of paths: the
    // path must be absolute, with backslashes and no "." or ".." parts.
    return L"\\\\?\\" + fs::path(path).wstring();
}

std::string ReadLong(const std::string& path) {
    const HANDLE file = ::CreateFileW(LongForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The marker keeps a file that cannot be opened apart from an empty one, which gives an empty
    // string.
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string bytes;
    char buffer[65536];
    DWORD count = 0;
    // At the end of the file ReadFile succeeds with a count of 0, so both conditions are needed to
    // stop.
    while (::ReadFile(file, buffer, sizeof buffer, &count, nullptr) && count > 0)
        bytes.append(buffer, count);
    ::CloseHandle(file);
    return bytes;
}

void WriteLong(const std::string& path, const std::string& bytes) {
    // CREATE_ALWAYS empties an existing file, so nothing of a longer old content stays behind the
    // new bytes.
    const HANDLE file = ::CreateFileW(LongForm(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    EXPECT_TRUE(
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size());
    ::CloseHandle(file);
}

// A game whose mission file's path is 259 characters, the longest the game can open: the
// kept original beside it is longer than MAX_PATH, the temporary file never is.
class PlatformWin32LongPath : public PlatformWin32 {
  protected:
    void SetUp() override {
        PlatformWin32::SetUp();
        // The folder's name fills what is left up to 259. With a root of 40 characters, fixed is
        // 40 + 1 + 25 = 66, the name gets 193 letters, and the whole path is 40 + 1 + 193 + 25 =
        // 259.
        const std::size_t fixed =
            root.string().size() + 1 + std::strlen("\\data\\_lvl_pc\\mission.lvl");
        // The subtraction below is unsigned and would wrap to a huge length if root were too long;
        // the name also needs at least one letter.
        ASSERT_LT(fixed, 259u);
        game = root / std::string(259 - fixed, 'g');
        WriteBytes(game / "BattlefrontII.exe", "MZ stand-in");
        gameFile = (game / "data" / "_lvl_pc" / "mission.lvl").string();
        ASSERT_EQ(gameFile.size(), 259u);
        WriteBytes(gameFile, oldGameBytes);
        // Adds 17 characters, 276 in all, so this file is reached only through the long form.
        kept = gameFile + ".before-tamarvell";
        installer::ActivationReset();
        installer::ChooseGame((game / "BattlefrontII.exe").string());
    }
    // The kept original goes first, through its long form, since calls bound to MAX_PATH cannot
    // delete it. When no such file exists, the failed deletion does no harm.
    void TearDown() override {
        ::DeleteFileW(LongForm(kept).c_str());
        PlatformWin32::TearDown();
    }
    fs::path level() const { return game / "data" / "_lvl_pc"; }

    fs::path game;
    // This gameFile hides the base's gameFile() in these tests, while ExpectUnchanged still looks
    // at the base's file and must not be used for this game.
    std::string gameFile, kept;
};

TEST_F(PlatformWin32LongPath, MakeKeepsTheGameFileAndRestoreBringsItBack) {
    ASSERT_EQ(installer::platform::GamePath(installer::GameMissionFile()), gameFile);
    Make();
    EXPECT_TRUE(ReadBytes(gameFile) == ReadBytes(templateFile()));
    EXPECT_TRUE(ReadLong(kept) == oldGameBytes);
    EXPECT_EQ(Listing(level()),
              (std::vector<std::string>{"mission.lvl", "mission.lvl.before-tamarvell"}));

    // Without a default copy, the kept original comes back and stays.
    fs::remove(defaultFile());
    Restore();
    EXPECT_TRUE(ReadBytes(gameFile) == oldGameBytes);
    EXPECT_TRUE(ReadLong(kept) == oldGameBytes);

    // A file Tamarvell did not keep, beside the game's own, is named with it, and nothing
    // changes.
    WriteLong(kept, "short");
    bar.positions.clear();
    const std::string said = ErrorOf([&] { Restore(); });
    EXPECT_EQ(said, std::string("\"").append(kept) +
                        "\" is a file of 5 bytes that Tamarvell did not put there, where it keeps "
                        "the game's own mission file \"" +
                        gameFile + "\" before replacing it; move it away first");
    EXPECT_TRUE(bar.positions.empty());
    EXPECT_TRUE(ReadBytes(gameFile) == oldGameBytes);
    EXPECT_TRUE(ReadLong(kept) == "short");

    // A short game file that Tamarvell kept itself comes back, however short.
    ASSERT_TRUE(::DeleteFileW(LongForm(kept).c_str()));
    WriteLong(gameFile, "short");
    Make();
    EXPECT_TRUE(ReadLong(kept) == "short");
    Make();
    Restore();
    EXPECT_TRUE(ReadLong(gameFile) == "short");
    EXPECT_TRUE(ReadLong(kept) == "short");
}

TEST_F(PlatformWin32LongPath, TheTemporaryFileIsNoLongerThanTheGameFile) {
    {
        // The temporary file exists beside the game's file as long as this object does, and is
        // gone at the end of the block.
        installer::platform::detail::TempFile temp(gameFile);
        std::vector<std::string> names = Listing(level());
        ASSERT_EQ(names.size(), 2u);
        // Picks the other name whichever way the listing is sorted.
        const std::string name = names[0] == "mission.lvl" ? names[1] : names[0];
        EXPECT_TRUE(installer::platform::detail::IsTempName(name)) << name;
        // Equal length means an equally long name: "~tv1234.tmp" has 11 characters, as has
        // "mission.lvl". The temporary file therefore stays at 259 and opens without the long
        // form.
        EXPECT_EQ((level() / name).string().size(), gameFile.size()) << name;
    }
    EXPECT_EQ(Listing(level()), std::vector<std::string>{"mission.lvl"});
    // A leftover there goes with the next Make.
    WriteBytes(level() / "~tv1234.tmp", "left over");
    Make();
    EXPECT_EQ(Listing(level()),
              (std::vector<std::string>{"mission.lvl", "mission.lvl.before-tamarvell"}));
}

TEST_F(PlatformWin32, ADeviceIsNamedAndNeverRead) {
    // The system itself opens NUL without an error, so this refusal comes from a check in
    // OpenExisting and has a text of its own.
    EXPECT_EQ(ErrorOf([&] { platform::OpenExisting("NUL", platform::Access::Read); }),
              "\"NUL\" is a device, not a regular file");
}

} // namespace
} // namespace tamarvell::test

int main(int argc, char** argv) {
    // Handled before GoogleTest starts, because the parent takes the first byte of the child's
    // output as its state, and any test output ahead of it would be misread.
    if (argc == 3 && std::string(argv[1]) == "--hold")
        return tamarvell::test::Hold(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
