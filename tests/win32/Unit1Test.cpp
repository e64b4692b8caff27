// The real main window under Wine and Xvfb: its start-up, Browse, the drop-down's guard, Make
// and Restore on real files, and the error box, driven by the messages a user's input sends.

#include "Unit1.h"
#include "HoldClock.h"
#include "ProgressBarAdapter.h"
#include "TestFiles.h"
#include "WindowFixture.h"
#include "resource.h"

#include "installer/MissionRecord.h"
#include "installer/State.h"
#include "installer/platform/WideText.h"

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>

namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::string>;

// This program's application title, as the error box's caption shows it.
constexpr const char* kTitle = "tamarvell_window_tests";

using installer::platform::win32::Utf16;
using tamarvell::test::Filler;
using tamarvell::test::ReadBytes;
using tamarvell::test::WriteBytes;

std::string Utf8(const wchar_t* text) {
    return installer::platform::win32::Utf8Shown(text);
}

// Reads at most 1,023 characters, because the buffer keeps one place for the terminator; longer
// text is cut there. The buffer starts zeroed, so a window without text gives an empty string.
std::string TextOf(HWND window) {
    wchar_t text[1024] = {};
    ::GetWindowTextW(window, text, 1024);
    return Utf8(text);
}

// Screen coordinates turned into those of the parent's client area, which the layout tables use. A
// null source window means the screen, and the RECT is passed as two points, so both corners move
// in one call.
RECT ClientRectOf(HWND control) {
    RECT rect;
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The font is read back from the handle the control reports. If the control reports none, the
// LOGFONTA stays zeroed and every comparison with a real face or height fails.
LOGFONTA FontOf(HWND control) {
    LOGFONTA font{};
    const auto handle = reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0));
    ::GetObjectA(handle, sizeof font, &font);
    return font;
}

// An error box's message: the error's own line, then whose file it is and what to do.
std::string Box(const std::string& own, const std::string& whose, const std::string& todo) {
    return own + "\n\n" + whose + "\n" + todo;
}
std::string Quoted(const fs::path& path) {
    std::string quoted(1, '"');
    quoted += path.string();
    quoted += '"';
    return quoted;
}

// Counts the position messages a progress bar receives.
LRESULT CALLBACK CountPositions(HWND bar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR count) {
    // Counts messages, not changes: setting 100 again on a bar already at 100 still adds one. The
    // counter's address travels as the subclass's reference data, so the int must outlive the
    // subclass. The message is passed on, so the bar still moves as it would unwatched.
    if (message == PBM_SETPOS)
        ++*reinterpret_cast<int*>(count);
    return ::DefSubclassProc(bar, message, wParam, lParam);
}

// Adds the keyboard side to the window fixture. Both helpers talk to field, the edit control that
// Open finds inside C1, so they can be used only after Open.
class Unit1 : public tamarvell::test::WindowFixture {
  protected:
    // One key as the keyboard sends it to C1's field: down, the typed character, up.
    void Key(UINT virtualKey, std::optional<char> typed) {
        ::SendMessageA(field, WM_KEYDOWN, virtualKey, 1);
        // The messages are sent straight to the field, with no message loop to turn a key press
        // into a character, so WM_CHAR has to be sent by hand. Delete, the arrows and Shift
        // produce no character and pass none; Backspace does produce one, '\b'.
        if (typed)
            ::SendMessageA(field, WM_CHAR, static_cast<unsigned char>(*typed), 1);
        ::SendMessageA(field, WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001));
    }
    // The end is exclusive: {1, 3} in "kas" is "as", and {3, 3} is a bare caret after the last
    // letter.
    std::pair<DWORD, DWORD> Highlight() const {
        DWORD start = 0, end = 0;
        ::SendMessageA(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                       reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
};

TEST_F(Unit1, StartsWithItsLayoutPromptAndFocus) {
    WriteList("cor#kas#");
    Open();
    const HWND window = form->Handle();
    EXPECT_EQ(TextOf(window), "Tamarvell");
    const auto style = static_cast<DWORD>(::GetWindowLongPtrA(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrA(window, GWL_EXSTYLE));
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    // WS_CAPTION is made of two bits, so it is compared whole; a plain bit test would also pass
    // for a window with only a border.
    EXPECT_TRUE((style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU));
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_TRUE(::IsWindowVisible(window));

    RECT client;
    ::GetClientRect(window, &client);
    EXPECT_EQ(client.right, 501);
    EXPECT_EQ(client.bottom, 213);
    // Right and bottom are written as start plus size, so each row shows the control's width and
    // height: Make starts at 200, is 193 wide and ends at 393. The enabled column is the state
    // before any game has been chosen.
    const struct {
        int id;
        const char* text;
        bool enabled;
        RECT place; // left, top, right, bottom
    } controls[] = {
        {IDC_I, "", true, {8, 8, 8 + 489, 8 + 41}},
        {IDC_B1, "Make", false, {200, 104, 200 + 193, 104 + 25}},
        {IDC_NEW, "Path to BattlefrontII.exe", true, {8, 64, 8 + 401, 64 + 25}},
        {IDC_BUTTON1, "Browse", true, {416, 64, 416 + 81, 64 + 25}},
        {IDC_L, "Launch SWBattlefront2", false, {8, 136, 8 + 489, 136 + 41}},
        {IDC_C1, "", false, {8, 104, 8 + 185, 104 + 21}},
        {IDC_BUTTON2, "Restore default \"mission.lvl\" file", false, {8, 184, 8 + 385, 184 + 25}},
        {IDC_PB, "", true, {400, 104, 400 + 97, 104 + 25}},
        {IDC_PB1, "", true, {400, 184, 400 + 97, 184 + 25}},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextOf(Control(c.id)), c.text);
        EXPECT_EQ(Enabled(c.id), c.enabled);
        const RECT at = ClientRectOf(Control(c.id));
        EXPECT_EQ(at.left, c.place.left);
        EXPECT_EQ(at.top, c.place.top);
        EXPECT_EQ(at.right, c.place.right);
        if (c.id != IDC_C1) { // the field's height follows its font
            EXPECT_EQ(at.bottom, c.place.bottom);
        }
    }
    EXPECT_EQ(::GetFocus(), Control(IDC_NEW));
    // Each '#' ends an entry, so "cor#kas#" makes two and the last '#' does not add an empty
    // third.
    EXPECT_EQ(::SendMessageA(Control(IDC_C1), CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(Selected(), CB_ERR);
    // The fixture makes its temporary folder the current directory, and that is the folder the
    // window must take as its home.
    EXPECT_EQ(installer::State().HomeDir, root.string());
    EXPECT_FALSE(installer::State().GameChosen);
    for (int bar : {IDC_PB, IDC_PB1}) {
        // With TRUE, PBM_GETRANGE returns the low limit, with FALSE the high one.
        EXPECT_EQ(::SendMessageA(Control(bar), PBM_GETRANGE, TRUE, 0), 0);
        EXPECT_EQ(::SendMessageA(Control(bar), PBM_GETRANGE, FALSE, 0), 100);
        EXPECT_EQ(::SendMessageA(Control(bar), PBM_GETPOS, 0, 0), 0);
    }
    const auto newStyle = static_cast<DWORD>(::GetWindowLongPtrA(Control(IDC_NEW), GWL_STYLE));
    // A multiline edit without ES_AUTOHSCROLL wraps its text, so a long path stays readable
    // without a scroll bar.
    EXPECT_TRUE((newStyle & ES_MULTILINE) && (newStyle & ES_READONLY));
    EXPECT_FALSE(newStyle & (ES_AUTOHSCROLL | WS_HSCROLL | WS_VSCROLL));
    const auto comboStyle = static_cast<DWORD>(::GetWindowLongPtrA(Control(IDC_C1), GWL_STYLE));
    // The combo's kind is a number in the low two bits, not a flag: CBS_DROPDOWNLIST is 3 and
    // contains the bit of CBS_DROPDOWN, which is 2. Only an equality test tells them apart.
    EXPECT_EQ(comboStyle & 3, static_cast<DWORD>(CBS_DROPDOWN));
    // Without sorting, entries keep the order of the list file, and the indexes used throughout
    // these tests rely on that.
    EXPECT_FALSE(comboStyle & CBS_SORT);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Unit1, UsesItsFontsAndTabOrder) {
    WriteList("cor#");
    Open();
    const LOGFONTA font = FontOf(Control(IDC_BUTTON1));
    EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
    // A negative height asks for the height of the characters rather than of the whole cell. At 96
    // dpi, 8 points is 8 * 96 / 72 = 10.7, rounded to 11; the launch button's 13 is 10 points in
    // the same way.
    EXPECT_EQ(font.lfHeight, -11);
    const LOGFONTA launch = FontOf(Control(IDC_L));
    EXPECT_STREQ(launch.lfFaceName, "Arial");
    EXPECT_EQ(launch.lfHeight, -13);
    EXPECT_EQ(launch.lfWeight, FW_BOLD);
    EXPECT_EQ(launch.lfCharSet, RUSSIAN_CHARSET);

    // The search for the next tab stop skips disabled controls, so a game has to be chosen first;
    // before that, four of the six would be missing from the round.
    Browse(Game());
    // Tab from the path box runs through every control once, the bars never.
    const int order[] = {IDC_BUTTON1, IDC_L, IDC_C1, IDC_BUTTON2, IDC_B1, IDC_NEW};
    HWND at = Control(IDC_NEW);
    // Each control found is the start of the next search. The sixth step must come back to the
    // path box, which shows that the round is closed.
    for (int id : order) {
        at = ::GetNextDlgTabItem(form->Handle(), at, FALSE);
        EXPECT_EQ(at, Control(id)) << id;
    }
}

TEST_F(Unit1, ShowsListErrorsBeforeItOpensAndStillOpens) {
    const struct {
        const char* name;
        bool dataFolder;
        std::string text;
    } cases[] = {
        {"no list", true,
         Box("File not found.",
             "Tamarvell's map list is missing: " + Quoted(root / "data" / "list.bft") + ".",
             "Put the map list that came with Tamarvell (list.bft) back in " +
                 Quoted(root / "data") + ".")},
        {"no data folder", false,
         Box("Invalid filename.",
             "Tamarvell's data folder is missing: " + Quoted(root / "data") + ".",
             "Put the data folder that came with Tamarvell back there.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases start without the data folder. The first then makes it again, empty, so that
        // only the list is missing; the second leaves it away.
        fs::remove_all(root / "data");
        if (c.dataFolder)
            fs::create_directories(root / "data");
        errors.clear();
        Open();
        // A fatal check, because the lines below index errors[0].
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].text, c.text);
        EXPECT_EQ(errors[0].caption, kTitle);
        EXPECT_EQ(errors[0].type, static_cast<UINT>(MB_ICONERROR | MB_OK));
        EXPECT_EQ(errors[0].owner, form->Handle());
        // The fixture notes the owner's visibility at the moment the box is asked for. False here
        // and a visible window on the next line together prove the order: error first, then the
        // window.
        EXPECT_FALSE(errors[0].ownerVisible);
        EXPECT_TRUE(::IsWindowVisible(form->Handle()));
        EXPECT_EQ(TextOf(Control(IDC_NEW)), "Path to BattlefrontII.exe");
        EXPECT_EQ(::SendMessageA(Control(IDC_C1), CB_GETCOUNT, 0, 0), 0);
        // Open builds the new window before assigning it over the old one, so without this reset
        // two main windows would exist for a moment.
        form.reset();
    }
}

TEST_F(Unit1, BrowseCancelledChangesNothing) {
    WriteList("cor#kas#");
    Open();
    // An empty answer makes the fixture's dialog return false, as a cancelled one does.
    Browse(std::nullopt);
    ASSERT_EQ(dialogs.size(), 1u);
    // The fixture ends each part of the filter with '|', so this is one pair: a description and
    // the pattern it stands for.
    EXPECT_EQ(dialogs[0].filter, "Battlefront2ExecuteFile|BattlefrontII.exe|");
    EXPECT_EQ(dialogs[0].flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_ENABLESIZING));
    EXPECT_EQ(dialogs[0].initialFolder, root.string());
    EXPECT_EQ(dialogs[0].fileName, "");
    EXPECT_EQ(dialogs[0].owner, form->Handle());
    EXPECT_TRUE(dialogs[0].plain);
    EXPECT_EQ(TextOf(Control(IDC_NEW)), "Path to BattlefrontII.exe");
    for (int id : {IDC_B1, IDC_L, IDC_C1, IDC_BUTTON2})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(Selected(), CB_ERR);
    EXPECT_FALSE(installer::State().GameChosen);
}

TEST_F(Unit1, BrowseConfirmedEnablesEverythingAndRemembersThePath) {
    WriteList("cor#kas#");
    Open();
    Browse(Game());
    EXPECT_EQ(TextOf(Control(IDC_NEW)), Game());
    for (int id : {IDC_B1, IDC_NEW, IDC_BUTTON1, IDC_L, IDC_C1, IDC_BUTTON2})
        EXPECT_TRUE(Enabled(id)) << id;
    // Confirming Browse also selects the first entry, so Make has a map to work with at once.
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(TextOf(field), "cor");
    EXPECT_TRUE(installer::State().GameChosen);
    // The level folder is derived from the folder that holds the chosen executable and ends in a
    // backslash.
    EXPECT_EQ(installer::State().LevelDir, (root / "game").string() + "\\data\\_lvl_pc\\");

    const std::string other = (root / "other" / "BattlefrontII.exe").string();
    Browse(other);
    ASSERT_EQ(dialogs.size(), 2u);
    // The second dialog opens with the path chosen last, where the first one opened with an empty
    // name.
    EXPECT_EQ(dialogs[1].fileName, Game());
    EXPECT_EQ(TextOf(Control(IDC_NEW)), other);
    EXPECT_EQ(installer::State().LevelDir, (root / "other").string() + "\\data\\_lvl_pc\\");
    // Only the game's folder follows the choice; the home folder stays where the program was
    // started.
    EXPECT_EQ(installer::State().HomeDir, root.string());
    // A cancelled Browse keeps the last choice.
    Browse(std::nullopt);
    EXPECT_EQ(dialogs[2].fileName, other);
    EXPECT_EQ(TextOf(Control(IDC_NEW)), other);
}

// An empty list file is not an error, unlike a missing one: no box appears, the drop-down is
// enabled, and there is simply no entry to select.
TEST_F(Unit1, BrowseWithAnEmptyListSelectsNothing) {
    WriteList("");
    Open();
    Browse(Game());
    EXPECT_TRUE(Enabled(IDC_C1));
    EXPECT_EQ(Selected(), CB_ERR);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Unit1, TheDropDownAlwaysShowsASelectedEntry) {
    WriteList("cor#kas#Kashyyyk#mos eisley#");
    Open();
    Browse(Game());
    ::SetFocus(field);
    // The indexes are cor 0, kas 1, Kashyyyk 2, mos eisley 3. A typed letter replaces the
    // highlight, and the first entry that begins with the result, whatever its case, is completed
    // with the added part highlighted. With "kas" and the caret at 3, 'h' gives "kash", which
    // leads to Kashyyyk with {4, 8} highlighted. When nothing matches, or on Backspace or Delete,
    // entry 0 comes back fully highlighted.
    const struct {
        const char* name;
        int startAt;                       // entry selected before the key
        std::pair<DWORD, DWORD> highlight; // of the field before the key
        UINT key;
        std::optional<char> typed;
        int selected;
        const char* shows;
        std::pair<DWORD, DWORD> highlightAfter;
    } cases[] = {
        {"first letter, all highlighted", 0, {0, 3}, 'K', 'k', 1, "kas", {1, 3}},
        {"capital first letter", 0, {0, 3}, 'M', 'M', 3, "mos eisley", {1, 10}},
        {"second letter after a completion", 1, {1, 3}, 'A', 'a', 1, "kas", {2, 3}},
        {"letter that begins nothing", 2, {0, 8}, 'Z', 'z', 0, "cor", {0, 3}},
        {"letter appended to the whole field", 1, {3, 3}, 'H', 'h', 2, "Kashyyyk", {4, 8}},
        {"Backspace", 2, {8, 8}, VK_BACK, '\b', 0, "cor", {0, 3}},
        {"Backspace over the highlight", 1, {1, 3}, VK_BACK, '\b', 0, "cor", {0, 3}},
        {"Delete", 2, {0, 0}, VK_DELETE, std::nullopt, 0, "cor", {0, 3}},
        {"arrow down", 1, {0, 3}, VK_DOWN, std::nullopt, 2, "Kashyyyk", {0, 8}},
        {"arrow up", 3, {0, 10}, VK_UP, std::nullopt, 2, "Kashyyyk", {0, 8}},
    };
    for (const auto& c : cases) {
        // Each case sets its own entry and highlight, so it does not depend on the one before. The
        // entry goes first, because selecting it rewrites the field that the highlight is then
        // placed in.
        SCOPED_TRACE(c.name);
        ::SendMessageA(Control(IDC_C1), CB_SETCURSEL, static_cast<WPARAM>(c.startAt), 0);
        ::SendMessageA(field, EM_SETSEL, c.highlight.first,
                       static_cast<LPARAM>(c.highlight.second));
        Key(c.key, c.typed);
        // Index, text and highlight are checked separately: the field could show an entry's name
        // while the list has no entry selected.
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(TextOf(field), c.shows);
        EXPECT_EQ(Highlight(), c.highlightAfter);
    }
    // Text that is no entry never stays, whatever reached the field.
    ::SetWindowTextA(field, "typed");
    // Shift types nothing, so it is the key event alone that makes the window put the field right.
    // The last row left entry 2 selected, and that is the entry that returns.
    Key(VK_SHIFT, std::nullopt);
    EXPECT_EQ(TextOf(field), "Kashyyyk");
    EXPECT_EQ(Selected(), 2);
    ::SendMessageA(Control(IDC_C1), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ::SetWindowTextA(field, "typed");
    // With no entry selected there is nothing to return to, so the first entry is taken instead.
    Key(VK_SHIFT, std::nullopt);
    EXPECT_EQ(TextOf(field), "cor");
    EXPECT_EQ(Selected(), 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Unit1, WithAnEmptyListTypedTextIsGone) {
    WriteList("");
    Open();
    Browse(Game());
    ::SetFocus(field);
    for (char c : std::string("xy")) {
        // The virtual key code of a letter is its capital's character code, so 'x' is sent as key
        // 'X' with 'x' as the typed character.
        Key(static_cast<UINT>(std::toupper(c)), c);
        // There is no first entry to fall back on here, so the only valid field is an empty one,
        // after each single key.
        EXPECT_EQ(TextOf(field), "");
        EXPECT_EQ(Selected(), CB_ERR);
    }
    Key(VK_BACK, '\b');
    EXPECT_EQ(TextOf(field), "");
    EXPECT_TRUE(errors.empty());
}

class Unit1WithFiles : public Unit1 {
  protected:
    // The base set-up comes first, since the list is written under the folder it prepares. Entry 1
    // is the long name "kashyyyk", which the tests expect to lead to the record for "kas".
    void SetUp() override {
        Unit1::SetUp();
        WriteList("cor#kashyyyk#");
    }
    int Position(int bar) const {
        return static_cast<int>(::SendMessageA(Control(bar), PBM_GETPOS, 0, 0));
    }
};

TEST_F(Unit1WithFiles, MakeAndRestoreWorkOnTheFilesAndRunTheirBars) {
    Open();
    // The counters are attached before Browse, so the totals below would also catch a bar that
    // moved when the game was chosen. They are locals, which is why both subclasses are removed
    // before the test ends.
    int makeUpdates = 0, restoreUpdates = 0;
    ::SetWindowSubclass(Control(IDC_PB), CountPositions, 1,
                        reinterpret_cast<DWORD_PTR>(&makeUpdates));
    ::SetWindowSubclass(Control(IDC_PB1), CountPositions, 1,
                        reinterpret_cast<DWORD_PTR>(&restoreUpdates));
    Browse(Game());
    ::SendMessageA(Control(IDC_C1), CB_SETCURSEL, 1, 0);
    Click(IDC_B1);
    // The text after << is evaluated only when the check fails, and then errors has a first
    // element.
    EXPECT_TRUE(errors.empty()) << errors[0].text;
    const auto record = installer::RecordForEntry("kas");
    std::string patched = templateBytes;
    // The expected file is the untouched template with 26 bytes exchanged at the patch offset;
    // everything around them must stay as it was.
    patched.replace(installer::MissionPatchOffset, 26,
                    std::string(record->bytes.begin(), record->bytes.end()));
    // Make leaves the record in the template as well as in the game's file, so both are compared
    // with the same bytes. Comparing inside EXPECT_TRUE keeps a failure from printing whole binary
    // files.
    EXPECT_TRUE(ReadBytes(templateFile()) == patched);
    EXPECT_TRUE(ReadBytes(gameFile()) == patched);
    // 50, then 35,000 times 100, then 0: one message each.
    EXPECT_EQ(makeUpdates, 35002);
    EXPECT_EQ(Position(IDC_PB), 0);
    EXPECT_EQ(restoreUpdates, 0);

    Click(IDC_BUTTON2);
    EXPECT_TRUE(errors.empty());
    // Restore puts the default mission file in place; it does not undo the patch on the template.
    EXPECT_TRUE(ReadBytes(gameFile()) == defaultBytes);
    EXPECT_EQ(restoreUpdates, 35002);
    EXPECT_EQ(Position(IDC_PB1), 0);
    // The count from Make is unchanged, so Restore moved only its own bar.
    EXPECT_EQ(makeUpdates, 35002);
    ::RemoveWindowSubclass(Control(IDC_PB), CountPositions, 1);
    ::RemoveWindowSubclass(Control(IDC_PB1), CountPositions, 1);
}

// A player's game, whose own file is shorter than the record's place: Make, Make with another
// map, Restore and Make again all go through, and the game's own file is kept from the first.
TEST_F(Unit1WithFiles, MakeAndRestoreAgainAndAgainOnAShortGameFile) {
    WriteBytes(gameFile(), oldGameBytes);
    Open();
    Browse(Game());
    const fs::path kept = gameFile().string() + ".before-tamarvell";
    // Every expectation starts again from the original template, so a second Make must fully
    // replace the first one's record. Nothing of "kas" may be left once "cor" has been made.
    const auto patched = [&](const char* prefix) {
        const auto record = installer::RecordForEntry(prefix);
        std::string bytes = templateBytes;
        // replace returns a reference to the local string, but the lambda's deduced return type is
        // a plain std::string, so the caller gets its own copy.
        return bytes.replace(installer::MissionPatchOffset, 26,
                             std::string(record->bytes.begin(), record->bytes.end()));
    };
    // A null prefix marks Restore, whose entry number has no influence on the expected result. The
    // game's file goes from old to kas, cor, default and kas again.
    const struct {
        int button;
        int entry; // for Make
        const char* prefix;
    } steps[] = {
        {IDC_B1, 1, "kas"}, {IDC_B1, 0, "cor"}, {IDC_BUTTON2, 0, nullptr}, {IDC_B1, 1, "kas"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.prefix ? step.prefix : "Restore");
        ::SendMessageA(Control(IDC_C1), CB_SETCURSEL, static_cast<WPARAM>(step.entry), 0);
        Click(step.button);
        ASSERT_TRUE(errors.empty()) << errors[0].text;
        EXPECT_TRUE(ReadBytes(gameFile()) == (step.prefix ? patched(step.prefix) : defaultBytes));
        // The kept copy is made once: later steps find a patched or default file in the game and
        // must not save that over the player's own.
        EXPECT_TRUE(ReadBytes(kept) == oldGameBytes);
        // The exact listing also shows that no temporary file stays behind in the game's folder.
        EXPECT_EQ(tamarvell::test::Listing(gameFile().parent_path()),
                  (std::vector<std::string>{"mission.lvl", "mission.lvl.before-tamarvell"}));
    }
}

// On the window's own clock each full bar stays at least its hold: from the moment it is on the
// screen full to the moment it is there empty. How much longer is printed, not asserted.
TEST_F(Unit1WithFiles, EachFullBarStaysAtLeastItsHoldOnTheWindowsClock) {
    Open();
    Browse(Game());
    struct Shown {
        HWND bar;
        int position;
        std::chrono::steady_clock::time_point at;
    };
    // Declared before the answer that refers to it, so it is still there when the answer is taken
    // away.
    std::vector<Shown> shown;
    // The position is read inside the notice and the time taken right after it, so each entry
    // describes what the screen shows at that moment.
    const auto barShownAnswer = ui::win32::BarShownSeam().Answer([&](HWND bar) {
        shown.push_back({bar, static_cast<int>(::SendMessageA(bar, PBM_GETPOS, 0, 0)),
                         std::chrono::steady_clock::now()});
    });
    Click(IDC_B1);
    Click(IDC_BUTTON2);
    ASSERT_TRUE(errors.empty()) << errors[0].text;

    const HWND bars[] = {Control(IDC_PB), Control(IDC_PB1)};
    // Each click gives three notices, at 50, 100 and 0, however many position messages the bar
    // receives in between.
    ASSERT_EQ(shown.size(), 6u);
    for (std::size_t click = 0; click < 2; ++click) {
        SCOPED_TRACE(click);
        // Click 0 owns entries 0 to 2 and click 1 entries 3 to 5.
        const Shown* seen = &shown[3 * click];
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(seen[i].bar, bars[click]);
        EXPECT_EQ(seen[0].position, 50);
        EXPECT_EQ(seen[1].position, 100);
        EXPECT_EQ(seen[2].position, 0);
        // The hold runs from the full bar to the empty one; the time spent at 50 does not count.
        const std::chrono::duration<double, std::milli> held = seen[2].at - seen[1].at;
        EXPECT_GE(held, ui::kFullBarHold);
        std::printf("full bar held %.1f ms for a hold of %lld ms\n", held.count(),
                    ui::kFullBarHold.count());
    }
}

// The hold's wait on Windows may end late, never early, whatever the timer's tick.
TEST(HoldClock, TheWindowsWaitNeverEndsEarly) {
    const ui::THoldClock& clock = ui::win32::PreciseHoldClock();
    using std::chrono::milliseconds;
    // The usual Windows timer tick is about 15.6 ms. The waits cover none at all, less than one
    // tick, just over one, and 40 ms, which falls between the second tick and the third.
    for (const milliseconds wait : {milliseconds(0), milliseconds(1), milliseconds(5),
                                    milliseconds(16), milliseconds(17), milliseconds(40)}) {
        // The end is fixed before the wait begins and compared on the same clock, so another
        // clock's rounding cannot make a wait look early. With a wait of 0 the moment has already
        // come.
        const ui::THoldClock::TimePoint until = clock.Now() + wait;
        clock.WaitUntil(until);
        const auto late = clock.Now() - until;
        EXPECT_GE(late.count(), 0) << wait.count() << " ms";
        std::printf("a wait of %lld ms ended %.2f ms late\n", wait.count(),
                    std::chrono::duration<double, std::milli>(late).count());
    }
}

TEST_F(Unit1WithFiles, AMissingTemplateShowsTheErrorBoxAndTheWindowGoesOn) {
    Open();
    Browse(Game());
    // Removed only after the window has opened and the game is chosen, so the failure belongs to
    // the click on Make.
    fs::remove(templateFile());
    Click(IDC_B1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              Box("File not found.",
                  "Tamarvell's mission template is missing: " + Quoted(templateFile()) + ".",
                  "Put the mission template that came with your map pack in " +
                      Quoted(root / "data" / "new") + ", and its default mission file in " +
                      Quoted(root / "data" / "old") + "."));
    EXPECT_EQ(errors[0].caption, kTitle);
    EXPECT_EQ(errors[0].type, static_cast<UINT>(MB_ICONERROR | MB_OK));
    EXPECT_TRUE(errors[0].ownerVisible);
    // Make had already set its first position when the missing template stopped it, and the bar
    // stays there.
    EXPECT_EQ(Position(IDC_PB), 50);
    EXPECT_FALSE(fs::exists(gameFile()));

    // The window carries on: Restore still works.
    Click(IDC_BUTTON2);
    // Still the one box from Make: Restore added none, since it needs the default file and not the
    // template.
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(ReadBytes(gameFile()) == defaultBytes);
}

// The path box names the file Launch starts: the chosen one while it shows that, and whatever
// other file its text names once it has been changed; the game starts in its own folder.
TEST_F(Unit1, LaunchStartsTheFileThePathBoxNames) {
    WriteList("cor#");
    const fs::path chosen = Game();
    const fs::path other = root / "other copy" / "BattlefrontII.exe";
    for (const fs::path& exe : {chosen, other})
        PutStandInGame(exe);
    const struct {
        const char* label;
        std::optional<fs::path> typed; // none: the box as Browse left it
        fs::path started;
    } cases[] = {
        {"the chosen file", std::nullopt, chosen},
        {"another game typed in", other, other},
        {"the chosen file typed in again", chosen, chosen},
    };
    Open();
    Browse(Game());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Setting the window's text works on a read-only edit too, so this changes the box without
        // a trip through Browse.
        if (c.typed)
            ::SetWindowTextW(Control(IDC_NEW), c.typed->wstring().c_str());
        // Old reports go first, in both folders; a report found after the click can then only come
        // from this case.
        for (const fs::path& exe : {chosen, other})
            fs::remove(exe.parent_path() / "cwd.txt");
        Click(IDC_L);
        // The game runs as a process of its own, so its report is polled for: up to 1,200 waits of
        // 50 ms, one minute in all.
        const std::optional<fs::path> startedIn = StartedIn(c.started.parent_path());
        ASSERT_TRUE(startedIn) << "the game was not started";
        EXPECT_EQ(*startedIn, c.started.parent_path());
        const fs::path& notStarted = c.started == chosen ? other : chosen;
        EXPECT_FALSE(fs::exists(notStarted.parent_path() / "cwd.txt"));
        // Launching leaves the path box as it was.
        EXPECT_EQ(TextOf(Control(IDC_NEW)), c.started.string());
    }
    EXPECT_TRUE(errors.empty()) << errors[0].text;
}

TEST_F(Unit1WithFiles, NothingWorksBeforeBrowseAndLaunchNamesAMissingGame) {
    Open();
    // Before Browse nothing happens, whether or not a click reaches the disabled buttons.
    Click(IDC_B1);
    Click(IDC_BUTTON2);
    Click(IDC_L);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(fs::exists(gameFile()));

    // The fixture's dialog accepts a path without looking for the file, so the missing game is
    // first noticed by Launch.
    const std::string missing = (root / "nowhere" / "BattlefrontII.exe").string();
    Browse(missing);
    Click(IDC_L);
    ASSERT_EQ(errors.size(), 1u);
    // The shell's failure in words, with its number; no period after the bracket.
    EXPECT_EQ(errors[0].text,
              "Tamarvell could not start \"" + missing +
                  "\": the file was not found (error 2)\n\nChoose the game's BattlefrontII.exe "
                  "with Browse, or repair the game.");
    EXPECT_EQ(errors[0].caption, kTitle);
}

// A player's first minutes: each box names the file, whose it is and what to do, as the Linux
// window's do, and a refused Make or Restore leaves its bar where the refusal found it.
TEST_F(Unit1WithFiles, EveryFirstRunBoxSaysWhichFileWhoseItIsAndWhatToDo) {
    const fs::path notes = root / "Documents" / "notes.txt";
    WriteBytes(notes, "not a game");
    // The running game holds its file without sharing it.
    HANDLE held = INVALID_HANDLE_VALUE;
    const struct {
        const char* label;
        // Run after Open and Browse, so that what it spoils is met by the click and not by the
        // start-up.
        std::function<void()> arrange;
        int button;
        std::string text;
        // 0 when the refusal comes before the bar moves, 50 when it comes after Make's first step.
        int bar;
    } cases[] = {
        {"Restore with no default copy and nothing kept", [&] { fs::remove(defaultFile()); },
         IDC_BUTTON2,
         Box("File not found.",
             "Tamarvell's default mission file is missing: " + Quoted(defaultFile()) + ".",
             "Put the default mission file that came with your map pack in " +
                 Quoted(root / "data" / "old") + "."),
         0},
        {"Make with no data folder", [&] { fs::remove_all(root / "data"); }, IDC_B1,
         Box("Invalid filename.",
             "Tamarvell's data folder is missing: " + Quoted(root / "data") + ".",
             "Put the data folder that came with Tamarvell back there."),
         50},
        {"a template too short for the record",
         [&] { WriteBytes(templateFile(), tamarvell::test::Filler(5000, 1)); }, IDC_B1,
         "The mission template " + Quoted(templateFile()) +
             " is too short to hold a mission record.\n\nPut the mission template that came "
             "with your map pack in " +
             Quoted(root / "data" / "new") + ".",
         50},
        {"a read-only game file",
         [&] { ASSERT_TRUE(::SetFileAttributesW(gameFile().c_str(), FILE_ATTRIBUTE_READONLY)); },
         IDC_B1,
         Box("File access denied.",
             "The game's mission file cannot be written: " + Quoted(gameFile()) + ".",
             "Close the game, and make the file and its folder writable for you."),
         0},
        {"a game file held by the running game",
         [&] {
             // Share mode 0 keeps everyone else from opening the file. Windows reports that as a
             // sharing violation, number 32, which is the number in the expected text.
             held = ::CreateFileW(gameFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
             // A fatal check inside a lambda leaves only the lambda; the test itself goes on to
             // the click.
             ASSERT_NE(held, INVALID_HANDLE_VALUE);
         },
         IDC_BUTTON2,
         Box("I/O error 32.", "The game's mission file is in use: " + Quoted(gameFile()) + ".",
             "Close the game first, then try again."),
         0},
        {"a file chosen outside any game", [&] { Browse(notes.string()); }, IDC_B1,
         Box("Invalid filename.",
             "The chosen file is not in the game's folder: there is no " +
                 Quoted(notes.parent_path() / "data" / "_lvl_pc") + ".",
             "Choose the game's BattlefrontII.exe with Browse."),
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case from a whole home and game, as a new player has them.
        form.reset();
        ::SetFileAttributesW(gameFile().c_str(), FILE_ATTRIBUTE_NORMAL);
        // Windows' DeleteFile refuses a read-only file, so the attribute is put back to normal
        // before the folders are removed.
        fs::remove_all(root / "data");
        fs::remove_all(levelDir());
        WriteList("cor#kashyyyk#");
        WriteBytes(templateFile(), templateBytes);
        WriteBytes(defaultFile(), defaultBytes);
        WriteBytes(gameFile(), oldGameBytes);
        errors.clear();
        Open();
        Browse(Game());
        // Without the data folder, Open would already show a box of its own and the count below
        // would be two. The last case uses this step to choose a second file over the first.
        c.arrange();
        Click(c.button);

        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].text, c.text);
        EXPECT_EQ(errors[0].caption, kTitle);
        EXPECT_EQ(Position(c.button == IDC_B1 ? IDC_PB : IDC_PB1), c.bar);
        // The handle shares nothing, so it must be closed before the file can be read for the
        // comparison below.
        if (held != INVALID_HANDLE_VALUE) {
            ::CloseHandle(held);
            held = INVALID_HANDLE_VALUE;
        }
        EXPECT_TRUE(ReadBytes(gameFile()) == oldGameBytes) << "the game's file changed";
    }
    ::SetFileAttributesW(gameFile().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A game folder that may not be written, which read-only-game.sh mounts read-only on the Linux
// side (root passes every permission check, a read-only mount stops it too) and names in
// TAMARVELL_READ_ONLY_GAME: Make and Restore stop before their bars move, in the same words as
// the Linux window's.
TEST_F(Unit1WithFiles, AGameFolderThatCannotBeWrittenStopsMakeAndRestoreBeforeTheirBars) {
    const char* named = std::getenv("TAMARVELL_READ_ONLY_GAME");
    // Without the variable, or with an empty one, the test fails instead of passing without having
    // checked anything.
    ASSERT_TRUE(named && *named) << "run by read-only-game.sh, which mounts the game read-only";
    const fs::path game = named;
    const fs::path level = game.parent_path() / "data" / "_lvl_pc";
    const std::string before = ReadBytes(level / "mission.lvl");
    Open();
    // One counter serves both bars, since neither may receive a single position message.
    int updates = 0;
    ::SetWindowSubclass(Control(IDC_PB), CountPositions, 1, reinterpret_cast<DWORD_PTR>(&updates));
    ::SetWindowSubclass(Control(IDC_PB1), CountPositions, 1, reinterpret_cast<DWORD_PTR>(&updates));
    Browse(game.string());
    for (const int button : {IDC_B1, IDC_BUTTON2}) {
        errors.clear();
        Click(button);
        ASSERT_EQ(errors.size(), 1u) << button;
        // Wine reports a read-only disk as access denied or as a write-protected one.
        const std::string own = errors[0].text.substr(0, errors[0].text.find('\n'));
        EXPECT_TRUE(own == "File access denied." || own == "I/O error 19.") << own;
        EXPECT_EQ(errors[0].text.substr(own.size()),
                  "\n\nThe game's level folder cannot be written: " + Quoted(level) +
                      ".\nClose the game, and make the folder writable for you.");
    }
    // Not even the first step to 50 was taken: the folder is checked before either bar starts.
    EXPECT_EQ(updates, 0) << "a bar moved";
    EXPECT_TRUE(ReadBytes(level / "mission.lvl") == before);
    ::RemoveWindowSubclass(Control(IDC_PB), CountPositions, 1);
    ::RemoveWindowSubclass(Control(IDC_PB1), CountPositions, 1);
}

} // namespace
