// Folders named outside the system's code page, through the real window and real files: Browse,
// the map list's 8-bit entries, Make, Restore, the kept original and Launch. locales.sh runs this
// program once in each locale, in a Wine prefix and server of its own, and names the code page
// that Wine must give there (--code-page=N). The files are reached by \\?\ paths of the test's
// own, which Windows takes as spelled.

#include "TestFiles.h"
#include "Unit1.h"
#include "WindowFixture.h"
#include "resource.h"

#include "installer/MissionRecord.h"
#include "installer/State.h"

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

UINT gCodePage = 0; // from the command line

using tamarvell::test::Filler;

std::string Utf8Of(const std::wstring& text) {
    std::string narrow(text.size() * 4, '\0');
    narrow.resize(static_cast<std::size_t>(
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                              static_cast<int>(narrow.size()), nullptr, nullptr)));
    return narrow;
}

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Files by \\?\ paths, so that "Game." stays "Game.".
std::wstring Exact(const std::wstring& path) {
    return L"\\\\?\\" + path;
}

void MakeFolders(const std::wstring& path) {
    for (std::size_t at = path.find(L'\\', 3); at != std::wstring::npos;
         at = path.find(L'\\', at + 1))
        ::CreateDirectoryW(Exact(path.substr(0, at)).c_str(), nullptr);
    if (!::CreateDirectoryW(Exact(path).c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS)
        throw std::runtime_error("cannot make " + Utf8Of(path));
}

void Write(const std::wstring& path, const std::string& bytes) {
    MakeFolders(path.substr(0, path.find_last_of(L'\\')));
    const HANDLE file = ::CreateFileW(Exact(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool wrote =
        file != INVALID_HANDLE_VALUE &&
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    if (!wrote)
        throw std::runtime_error("cannot write " + Utf8Of(path));
}

bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(Exact(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The whole file, or "(missing)".
std::string Read(const std::wstring& path) {
    const HANDLE file = ::CreateFileW(Exact(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "(missing)";
    std::string bytes(::GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    const bool ok =
        ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
        read == bytes.size();
    ::CloseHandle(file);
    if (!ok)
        throw std::runtime_error("cannot read " + Utf8Of(path));
    return bytes;
}

void RemoveAll(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    const HANDLE find = ::FindFirstFileW(Exact(folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveAll(folder + L"\\" + name);
            else
                ::DeleteFileW(Exact(folder + L"\\" + name).c_str());
        } while (::FindNextFileW(find, &entry));
        ::FindClose(find);
    }
    ::RemoveDirectoryW(Exact(folder).c_str());
}

std::wstring FolderOfThisProgram() {
    std::wstring self(32768, L'\0');
    self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return self.substr(0, self.find_last_of(L'\\'));
}

// The map list's entries beyond plain ASCII, as the system's code page shows each byte.
constexpr char kList[] = "kashyyyk#cor\xE9#\xE9ta#";
struct Shown {
    UINT codePage;
    const wchar_t* corE9;
    const wchar_t* e9ta;
};
constexpr Shown kShown[] = {
    {1252, L"cor\u00E9", L"\u00E9ta"},
    {1251, L"cor\u0439", L"\u0439ta"},
};

// A Tamarvell folder and a game folder, each by its name below the test's folder.
class Unit1Names : public tamarvell::test::WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_EQ(::GetACP(), gCodePage)
            << "Wine runs in another code page than the locale should give: nothing is proved";
        for (const Shown& shown : kShown) {
            if (shown.codePage == gCodePage)
                shown_ = &shown;
        }
        ASSERT_NE(shown_, nullptr) << "no entries known for code page " << gCodePage;
        folder_ = root.wstring();
        const std::size_t size =
            installer::MissionPatchOffset + installer::TMissionRecord::kSize + 100;
        templateBytes = Filler(size, 1);
        defaultBytes = Filler(size, 2);
        oldGameBytes = Filler(size, 3);
    }

    void TearDown() override {
        form.reset();
        ::SetCurrentDirectoryW(folder_.c_str());
        RemoveAll(folder_ + L"\\t");
        WindowFixture::TearDown();
    }

    // Tamarvell's folder with its data, the current directory as at start-up.
    std::wstring MakeHome(const std::wstring& name) {
        const std::wstring home = folder_ + L"\\t\\" + name;
        Write(home + L"\\data\\list.bft", kList);
        Write(home + L"\\data\\new\\mission.lvl", templateBytes);
        Write(home + L"\\data\\old\\mission.lvl", defaultBytes);
        if (!::SetCurrentDirectoryW(home.c_str()))
            throw std::runtime_error("cannot enter " + Utf8Of(home));
        return home;
    }

    // A game folder: the stand-in game as BattlefrontII.exe and its own mission file.
    std::wstring MakeGame(const std::wstring& name, const std::string& missionBytes) {
        const std::wstring game = folder_ + L"\\t\\" + name;
        Write(game + L"\\data\\_lvl_pc\\mission.lvl", missionBytes);
        if (!::CopyFileW((FolderOfThisProgram() + L"\\game_stand_in.exe").c_str(),
                         Exact(game + L"\\BattlefrontII.exe").c_str(), FALSE))
            throw std::runtime_error("cannot copy the stand-in game");
        return game;
    }

    void Browse(const std::wstring& executable) { WindowFixture::Browse(Utf8Of(executable)); }
    void Make(int entry) {
        ::SendMessageW(Control(IDC_C1), CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
        Click(IDC_B1);
    }
    std::wstring Entry(int index) const {
        wchar_t text[64] = {};
        ::SendMessageW(Control(IDC_C1), CB_GETLBTEXT, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(text));
        return text;
    }
    std::string Patched(const char* map) const {
        const auto record = installer::RecordForEntry(map);
        std::string bytes = templateBytes;
        bytes.replace(installer::MissionPatchOffset, installer::TMissionRecord::kSize,
                      std::string(record->bytes.begin(), record->bytes.end()));
        return bytes;
    }
    // The stand-in's report of its working folder, once it has run.
    static std::string WaitForReport(const std::wstring& game) {
        for (int wait = 0; wait < 1200 && !Exists(game + L"\\cwd.txt"); ++wait)
            ::Sleep(50);
        return Read(game + L"\\cwd.txt");
    }

    const Shown* shown_ = nullptr;
    std::wstring folder_;
};

struct Case {
    const char* name;
    const wchar_t* home;
    const wchar_t* game; // empty: Chinese folders that make the game's mission file 259 long
};

class EveryName : public Unit1Names, public ::testing::WithParamInterface<Case> {};

TEST_P(EveryName, MakesRestoresKeepsAndLaunchesThere) {
    const Case& c = GetParam();
    std::wstring gameName = c.game;
    const std::wstring tail = L"\\data\\_lvl_pc\\mission.lvl";
    if (gameName.empty()) {
        const std::size_t base = folder_.size() + std::wcslen(L"\\t\\");
        ASSERT_LT(base + tail.size(), 200u);
        for (std::size_t left = 259 - base - tail.size(); left > 0;) {
            const std::size_t part = left > 100 ? 80 : left;
            for (std::size_t i = 0; i < part; ++i)
                gameName += i % 2 ? L'\u620F' : L'\u6E38'; // 游戏
            left -= part;
            if (left > 0) {
                gameName += L'\\';
                --left;
            }
        }
    }
    const std::wstring home = MakeHome(c.home);
    const std::wstring game = MakeGame(gameName, oldGameBytes);
    const std::wstring gameFile = game + tail;
    if (!*c.game) {
        ASSERT_EQ(gameFile.size(), 259u);
    }
    const std::wstring kept = gameFile + L".before-tamarvell";

    Open();
    EXPECT_EQ(installer::State().HomeDir, Utf8Of(home));
    ASSERT_EQ(::SendMessageW(Control(IDC_C1), CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Entry(1), shown_->corE9);
    EXPECT_EQ(Entry(2), shown_->e9ta);

    Browse(game + L"\\BattlefrontII.exe");
    EXPECT_EQ(WindowText(Control(IDC_NEW)), game + L"\\BattlefrontII.exe");
    EXPECT_EQ(installer::State().LevelDir, Utf8Of(game) + "\\data\\_lvl_pc\\");

    Make(0);
    ASSERT_TRUE(errors.empty()) << errors.front().text;
    EXPECT_TRUE(Read(gameFile) == Patched("kas"));
    EXPECT_TRUE(Read(kept) == oldGameBytes);
    EXPECT_TRUE(Read(home + L"\\data\\new\\mission.lvl") == Patched("kas"));
    // The record comes from the entry's own bytes, which the shown text need not give back.
    Make(1);
    ASSERT_TRUE(errors.empty()) << errors.front().text;
    EXPECT_TRUE(Read(gameFile) == Patched("cor"));
    Make(2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "No mission is known for the map \"" + Utf8Of(shown_->e9ta) + "\"");
    EXPECT_TRUE(Read(gameFile) == Patched("cor"));

    Click(IDC_BUTTON2);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(Read(gameFile) == defaultBytes);
    EXPECT_TRUE(Read(kept) == oldGameBytes);

    Click(IDC_L);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(WaitForReport(game), Utf8Of(game));
}

INSTANTIATE_TEST_SUITE_P(
    Unit1, EveryName,
    ::testing::Values(Case{"Cyrillic", L"Тамарвелл", L"Игры"},
                      Case{"Chinese", L"塔马维尔", L"游戏"},
                      Case{"Polish", L"Narzędzia żółw", L"Gry żółw łódź"},
                      Case{"Emoji", L"Tamarvell \U0001F3AE", L"Spiele \U0001F3AE"},
                      Case{"Chinese259", L"塔马维尔", L""}),
    [](const ::testing::TestParamInfo<Case>& test) { return std::string(test.param.name); });

// Typed text is matched on the shown text: the character the code page shows for byte 0xE9
// completes "\xE9ta", and the highlight counts the field's own characters.
TEST_F(Unit1Names, ACharacterOfTheCodePageCompletesItsEntry) {
    MakeHome(L"Тамарвелл 游戏");
    const std::wstring game = MakeGame(L"Gry żółw", oldGameBytes);
    Open();
    Browse(game + L"\\BattlefrontII.exe");
    ASSERT_TRUE(field);
    ::SetFocus(field);
    ::SendMessageW(field, EM_SETSEL, 0, -1);
    ::SendMessageW(field, WM_KEYDOWN, 'E', 1);
    ::SendMessageW(field, WM_CHAR, shown_->e9ta[0], 1);
    ::SendMessageW(field, WM_KEYUP, 'E', static_cast<LPARAM>(0xC0000001));
    EXPECT_EQ(::SendMessageW(Control(IDC_C1), CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(WindowText(field), shown_->e9ta);
    DWORD start = 0, end = 0;
    ::SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 3u);
    Click(IDC_B1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "No mission is known for the map \"" + Utf8Of(shown_->e9ta) + "\"");
}

// Windows drops the dot at the end of "Game.", so a plain path would reach "Game": Make and
// Restore reach "Game." itself, and Launch, which the shell would start in "Game", says so.
TEST_F(Unit1Names, AFolderEndingInADotIsReachedAsItIsNamed) {
    MakeHome(L"Tamarvell");
    const std::wstring dotted = MakeGame(L"Game.", oldGameBytes);
    const std::string otherBytes = Filler(oldGameBytes.size(), 4);
    const std::wstring plain = MakeGame(L"Game", otherBytes);
    const std::wstring tail = L"\\data\\_lvl_pc\\mission.lvl";
    Open();
    Browse(dotted + L"\\BattlefrontII.exe");
    EXPECT_EQ(WindowText(Control(IDC_NEW)), dotted + L"\\BattlefrontII.exe");

    Make(0);
    ASSERT_TRUE(errors.empty()) << errors.front().text;
    EXPECT_TRUE(Read(dotted + tail) == Patched("kas"));
    EXPECT_TRUE(Read(dotted + tail + L".before-tamarvell") == oldGameBytes);
    Click(IDC_BUTTON2);
    ASSERT_TRUE(errors.empty()) << errors.front().text;
    EXPECT_TRUE(Read(dotted + tail) == defaultBytes);
    // "Game" is untouched.
    EXPECT_TRUE(Read(plain + tail) == otherBytes);
    EXPECT_FALSE(Exists(plain + tail + L".before-tamarvell"));

    Click(IDC_L);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              "Tamarvell cannot start \"" + Utf8Of(dotted) +
                  "\\BattlefrontII.exe\": Windows would take it for \"" + Utf8Of(plain) +
                  "\\BattlefrontII.exe\", as it drops a dot or a space at the end of "
                  "a name; rename the folder.");
    ::Sleep(1000);
    EXPECT_FALSE(Exists(plain + L"\\cwd.txt"));
    EXPECT_FALSE(Exists(dotted + L"\\cwd.txt"));
}

BOOL CALLBACK FindOpenDialog(HWND window, LPARAM found) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (process != ::GetCurrentProcessId() || !::IsWindowVisible(window) ||
        std::wcscmp(name, L"#32770") != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

HWND OpenDialogOfThisProcess() {
    HWND found = nullptr;
    ::EnumWindows(FindOpenDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The system's own open dialog: the name typed into it comes back as it is, emoji included, and
// it shows its filter as before.
TEST_F(Unit1Names, TheRealOpenDialogGivesTheNameAsTyped) {
    MakeHome(L"Тамарвелл");
    const std::wstring game = MakeGame(L"Gry żółw \U0001F3AE", oldGameBytes);
    const std::wstring executable = game + L"\\BattlefrontII.exe";
    // The system's own dialog, in place of the fixture's answer.
    const auto realDialog = ui::win32::OpenDialogSeam().Answer(nullptr);
    Open();
    std::wstring filter;
    std::thread player([&] {
        HWND dialog = nullptr;
        for (int wait = 0; !dialog && wait < 1200; ++wait) {
            ::Sleep(50);
            dialog = OpenDialogOfThisProcess();
        }
        if (!dialog)
            return;
        filter = WindowText(::GetDlgItem(dialog, 0x470)); // the file type box
        // The file name box: the explorer dialog's combo box, or the old dialog's edit.
        HWND box = ::GetDlgItem(dialog, 0x47C);
        if (!box)
            box = ::GetDlgItem(dialog, 0x480);
        ::SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(executable.c_str()));
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
    });
    Click(IDC_BUTTON1);
    player.join();
    EXPECT_EQ(filter, L"Battlefront2ExecuteFile");
    EXPECT_EQ(WindowText(Control(IDC_NEW)), executable);
    Make(0);
    ASSERT_TRUE(errors.empty()) << errors.front().text;
    EXPECT_TRUE(Read(game + L"\\data\\_lvl_pc\\mission.lvl") == Patched("kas"));
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--code-page=", 12) == 0)
            gCodePage = static_cast<UINT>(std::strtoul(argv[i] + 12, nullptr, 10));
    }
    if (gCodePage == 0) {
        std::fprintf(stderr, "usage: %s --code-page=N (the ANSI code page Wine must give)\n",
                     argv[0]);
        return 2;
    }
    return RUN_ALL_TESTS();
}
