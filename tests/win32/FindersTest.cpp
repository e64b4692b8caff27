// The game finders and the open dialog they start, in a Wine prefix that finder.sh made for this
// program alone: Steam's and GOG's registry values, Steam's folders and a disc copy. The copies
// to find, in order, come from the script, one a line ("Steam|executable|folder").

#include "TempFolder.h"
#include "TestFiles.h"
#include "Unit1.h"
#include "resource.h"

#include "installer/State.h"
#include "installer/finding/Finders.h"
#include "installer/platform/Faults.h"

#include <windows.h>

#include <commctrl.h>
#include <dlgs.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace {

using installer::CopySource;
using installer::TFoundCopy;

struct Expected {
    std::string source;
    std::string executable;
    std::string folder;
};

std::vector<Expected> ExpectedCopies() {
    std::vector<Expected> copies;
    const char* text = std::getenv("TAMARVELL_EXPECTED_COPIES");
    std::istringstream lines(text ? text : "");
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find('|');
        const std::size_t second = line.find('|', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        copies.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1),
                          line.substr(second + 1)});
    }
    return copies;
}

std::string SourceName(CopySource source) {
    switch (source) {
    case CopySource::Steam:
        return "Steam";
    case CopySource::Gog:
        return "GOG";
    case CopySource::Disc:
        return "Disc";
    case CopySource::Chosen:
        break;
    // Linux's launchers: never found on Windows.
    case CopySource::HeroicGog:
    case CopySource::HeroicSideload:
    case CopySource::Lutris:
    case CopySource::Bottles:
    case CopySource::WinePrefix:
        return "Linux";
    }
    return "Chosen";
}

std::string Described(const std::vector<TFoundCopy>& copies) {
    std::string text;
    for (const TFoundCopy& copy : copies)
        text += "\n  " + SourceName(copy.source) + "|" + copy.executable + "|" + copy.folder;
    return text.empty() ? " none" : text;
}

std::string Described(const std::vector<Expected>& copies) {
    std::string text;
    for (const Expected& copy : copies)
        text += "\n  " + copy.source + "|" + copy.executable + "|" + copy.folder;
    return text.empty() ? " none" : text;
}

bool Same(const std::vector<TFoundCopy>& found, const std::vector<Expected>& expected) {
    if (found.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (SourceName(found[i].source) != expected[i].source ||
            found[i].executable != expected[i].executable || found[i].folder != expected[i].folder)
            return false;
    }
    return true;
}

TEST(Finders, FindsExactlyTheCopiesThereAreInOrder) {
    const std::vector<Expected> expected = ExpectedCopies();
    // Twice: the second search meets the workers of the first.
    for (int run = 0; run < 2; ++run) {
        const std::vector<TFoundCopy> found =
            installer::FindCopiesWithin(std::chrono::milliseconds(5000));
        EXPECT_TRUE(Same(found, expected)) << "the finder found:" << Described(found)
                                           << "\nwhere the prefix holds:" << Described(expected);
    }
}

// A folder that does not answer (a network drive that is gone, say) is left out alone, with
// what lies below it; the others are still found.
TEST(Finders, AFolderThatDoesNotAnswerIsLeftOutAlone) {
    const char* silent = std::getenv("TAMARVELL_SILENT_FOLDERS");
    ASSERT_TRUE(silent && *silent) << "finder.sh names no folder to silence (run it by finder.sh)";
    std::istringstream prefixes(silent);
    for (std::string prefix; std::getline(prefixes, prefix);) {
        std::vector<Expected> expected;
        for (const Expected& copy : ExpectedCopies()) {
            if (copy.executable.rfind(prefix, 0) != 0)
                expected.push_back(copy);
        }
        installer::platform::faults::Stall(prefix);
        const std::vector<TFoundCopy> found =
            installer::FindCopiesWithin(std::chrono::milliseconds(1000));
        installer::platform::faults::Unstall();
        EXPECT_TRUE(Same(found, expected))
            << "with " << prefix << " silent, the finder found:" << Described(found)
            << "\nwhere the others are:" << Described(expected);
    }
}

std::string TextOf(HWND window) {
    wchar_t text[1024] = {};
    ::GetWindowTextW(window, text, 1024);
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length > 0 ? length - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

// What the system's open dialog showed when it came up.
struct SeenDialog {
    bool came = false;
    std::string fileName; // its file-name box
    std::string lookIn;   // the folder its "Look in" box shows
};

BOOL CALLBACK FindOpenDialog(HWND window, LPARAM result) {
    char name[16] = {};
    ::GetClassNameA(window, name, sizeof name);
    if (std::string(name) != "#32770" || !::IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
}

HWND OpenDialogOf(DWORD thread) {
    HWND found = nullptr;
    ::EnumThreadWindows(thread, FindOpenDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The real window and the system's real open dialog, read back from its controls by a
// second thread while Browse waits in it, then answered with answer (IDOK: "Open").
class Unit1Dialog : public tamarvell::test::HomeAndGame {
  protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
        ::InitCommonControlsEx(&controls);
        HomeAndGame::SetUp();
        tamarvell::test::WriteBytes(root / "data" / "list.bft", "cor#kas#");
        form = std::make_unique<TForm1>();
        form->Show();
    }
    void TearDown() override {
        form.reset();
        HomeAndGame::TearDown();
    }

    SeenDialog Browse(int answer) {
        SeenDialog seen;
        const DWORD thread = ::GetCurrentThreadId();
        std::thread reader([&] {
            for (int i = 0; i < 1000; ++i) {
                const HWND dialog = OpenDialogOf(thread);
                if (!dialog) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    continue;
                }
                // The dialog fills its boxes as it starts; its "Look in" box comes last.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                seen.came = true;
                HWND name = ::GetDlgItem(dialog, cmb13);
                if (!name || !::IsWindowVisible(name))
                    name = ::GetDlgItem(dialog, edt1);
                seen.fileName = TextOf(name);
                seen.lookIn = TextOf(::GetDlgItem(dialog, cmb2));
                ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                               reinterpret_cast<LPARAM>(::GetDlgItem(dialog, answer)));
                return;
            }
        });
        ::SendMessageW(::GetDlgItem(form->Handle(), IDC_BUTTON1), BM_CLICK, 0, 0);
        reader.join();
        return seen;
    }

    std::string PathBox() const { return TextOf(::GetDlgItem(form->Handle(), IDC_NEW)); }

    std::unique_ptr<TForm1> form;
};

std::string NameOf(const std::string& path) {
    return path.substr(path.find_last_of("\\/") + 1);
}

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.find_last_of("\\/"));
}

TEST_F(Unit1Dialog, OpensOnTheFirstCopyFoundSoThatOpenChoosesIt) {
    const std::vector<Expected> expected = ExpectedCopies();
    if (expected.empty()) {
        // As before: in the home folder, with an empty file-name box.
        const SeenDialog seen = Browse(IDCANCEL);
        ASSERT_TRUE(seen.came) << "the open dialog did not come up";
        EXPECT_EQ(seen.fileName, "") << "the file-name box holds a name where no copy was found";
        EXPECT_EQ(seen.lookIn, NameOf(root.string()))
            << "the dialog does not start in Tamarvell's folder where no copy was found";
        EXPECT_EQ(PathBox(), "Path to BattlefrontII.exe");
        return;
    }
    const std::string& first = expected.front().executable;
    const SeenDialog seen = Browse(IDOK);
    ASSERT_TRUE(seen.came) << "the open dialog did not come up";
    EXPECT_EQ(seen.fileName, NameOf(first)) << "the file-name box does not hold the game's name";
    EXPECT_EQ(seen.lookIn, NameOf(FolderOf(first)))
        << "the dialog does not start in the first copy's GameData folder";
    // Pressing Open chose the copy.
    EXPECT_EQ(PathBox(), first);
    EXPECT_TRUE(installer::State().GameChosen);

    // Once a file has been chosen, the dialog starts with it as before.
    const SeenDialog again = Browse(IDCANCEL);
    ASSERT_TRUE(again.came) << "the open dialog did not come up again";
    EXPECT_EQ(again.lookIn, NameOf(FolderOf(first)));
    EXPECT_EQ(PathBox(), first);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
