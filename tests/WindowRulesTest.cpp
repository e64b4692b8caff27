/*
 * Checks the rules behind the window as plain functions, with no window open: title, error texts,
 * where the file dialog starts, the selection in a list, completion while typing and the path to
 * launch. The tests share no state, and nearly all of them walk a table of inputs and expected
 * results, so a new case is a new row. Where a result may be absent, its presence is compared
 * before its fields are read.
 */
#include "ui/common/WindowRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Entries = std::vector<std::string>;

// The folder part ends at the last slash of either kind, whatever system the test runs on. What
// remains is cut at its first dot, so my.tool.exe gives my and .hidden gives an empty title. The
// first letter keeps its case and the others are lowered: TAMARVELL.EXE becomes Tamarvell, while
// tamarvell stays as it is.
TEST(WindowRules, ApplicationTitleIsTheFileNameCutAtTheFirstDotInLowerCaseButTheFirst) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Games\\Tamarvell\\Tamarvell.exe", "Tamarvell"},
        {"C:\\x\\TAMARVELL.EXE", "Tamarvell"},
        {"/opt/tamarvell/Tamarvell", "Tamarvell"},
        {"/opt/tamarvell/tamarvell", "tamarvell"},
        {"C:\\x\\my.tool.exe", "my"},
        {"C:\\x\\MY.TOOL.EXE", "My"},
        {"Tamarvell.exe", "Tamarvell"},
        {"C:\\x\\.hidden", ""},
        {"", ""},
    };
    for (const auto& [path, title] : cases)
        EXPECT_EQ(ui::ApplicationTitle(path), title) << path;
}

// The last byte is compared with the period's code, 0x2E. A slash, 0x2F, is just above it and gets
// a period; a closing bracket, 0x29, and a quotation mark, 0x22, are below it and do not. The byte
// 0xE9 has to count as 233: as a signed char it would be negative and get none. An empty text has
// no last character and stays empty.
TEST(WindowRules, ErrorBoxTextAddsAPeriodOnlyAfterCharactersAboveIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"File not found", "File not found."},
        {"I/O error 32", "I/O error 32."},
        {"Stop!", "Stop!"},
        {"Stop ", "Stop "},
        {"(see above)", "(see above)"},
        {"Done.", "Done."},
        {"a/", "a/."},
        {"No mission is known for the map \"xyz\"", "No mission is known for the map \"xyz\""},
        {"", ""},
        {"caf\xe9", "caf\xe9."},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(ui::ErrorBoxText(text), shown) << text;
}

// The text passes through the same period rule as the error box, so Disk full arrives as "Disk
// full." An empty message still makes one call with an empty text, which differs from no call at
// all. The bad_alloc row asks the library for its wording, since that differs between
// implementations.
TEST(WindowRules, RunHandlerShowsWhatEveryThrowSaysOnceAndNothingWithoutOne) {
    const struct {
        const char* label;
        std::function<void()> handler;
        std::vector<std::string> shown;
    } cases[] = {
        {"no throw", [] {}, {}},
        {"an error's text", [] { throw std::runtime_error("Disk full"); }, {"Disk full."}},
        {"an empty text", [] { throw std::runtime_error(""); }, {""}},
        {"the library's",
         [] { throw std::bad_alloc(); },
         {std::string(std::bad_alloc().what()) + "."}},
        {"no std::exception", [] { throw 42; }, {"Unknown error."}},
        {"a text that is no exception", [] { throw "Disk full"; }, {"Unknown error."}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> shown;
        // Every call is collected, so a message shown twice fails just as a missing one does.
        ui::RunHandler(c.handler, [&](const std::string& what) { shown.push_back(what); });
        EXPECT_EQ(shown, c.shown) << c.label;
    }
}

TEST(WindowRules, FoundCopyStartIsTheFirstCopysExecutableUntilAFileIsChosen) {
    using installer::TFoundCopy;
    // Only the executable decides.
    const auto copy = [](const char* executable) {
        TFoundCopy found;
        found.executable = executable;
        return found;
    };
    const TFoundCopy steam =
        copy("C:\\Steam\\steamapps\\common\\SWBF2\\GameData\\BattlefrontII.exe");
    const TFoundCopy gog = copy("D:\\GOG\\SWBF2\\GameData\\BattlefrontII.exe");
    const TFoundCopy linux =
        copy("/home/p/.steam/steam/steamapps/common/SWBF2/gamedata/battlefrontii.exe");
    const struct {
        std::vector<TFoundCopy> copies;
        bool chosen;
        // Empty for two reasons: no copy was found, or a file has been chosen already, which wins
        // over the found copies.
        std::optional<ui::DialogStart> start;
    } cases[] = {
        {{}, false, std::nullopt},
        {{steam, gog},
         false,
         ui::DialogStart{"C:\\Steam\\steamapps\\common\\SWBF2\\GameData", "BattlefrontII.exe"}},
        {{gog}, false, ui::DialogStart{"D:\\GOG\\SWBF2\\GameData", "BattlefrontII.exe"}},
        {{steam, gog}, true, std::nullopt},
        // The name as the disk spells it.
        {{linux},
         false,
         ui::DialogStart{"/home/p/.steam/steam/steamapps/common/SWBF2/gamedata",
                         "battlefrontii.exe"}},
        // A copy at a drive's or the file system's root lies in the root itself.
        {{copy("C:\\BattlefrontII.exe")}, false, ui::DialogStart{"C:\\", "BattlefrontII.exe"}},
        {{copy("/BattlefrontII.exe")}, false, ui::DialogStart{"/", "BattlefrontII.exe"}},
    };
    for (const auto& c : cases) {
        const std::optional<ui::DialogStart> start = ui::FoundCopyStart(c.copies, c.chosen);
        ASSERT_EQ(start.has_value(), c.start.has_value()) << c.copies.size() << " " << c.chosen;
        if (start) {
            EXPECT_EQ(start->folder, c.start->folder);
            EXPECT_EQ(start->fileName, c.start->fileName);
        }
    }
}

// An index outside the list, below or above, gives no entry instead of reading past the end. An
// entry that is itself an empty text still counts as an entry, which is why the result is optional
// and not just a string.
TEST(WindowRules, SelectedEntryIsTheEntryAtTheSelectionOrNone) {
    const Entries maps{"coruscant", "dagobah"};
    const struct {
        Entries entries;
        int selected;
        std::optional<std::string> entry;
    } cases[] = {
        {maps, 0, "coruscant"},  {maps, 1, "dagobah"},     {maps, -1, std::nullopt},
        {maps, 2, std::nullopt}, {maps, -7, std::nullopt}, {{}, 0, std::nullopt},
        {{"", "cor"}, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::SelectedEntry(c.entries, c.selected), c.entry) << c.selected;
    EXPECT_EQ(ui::FirstEntry(2), 0);
    // An empty list has no index 0, so the result is -1, which the rows above treat as no
    // selection.
    EXPECT_EQ(ui::FirstEntry(0), -1);
}

// A valid selection wins over the typed text: with index 1 and dagobahx in the field, the index
// stays 1 and the field goes back to dagobah. An index outside the list, such as -1 or 7, falls
// back to 0. An empty list gives -1 and clears the field.
TEST(WindowRules, GuardDropDownLeavesAnEntrySelectedAndShownExactly) {
    const Entries maps{"coruscant", "dagobah", "kashyyyk"};
    const struct {
        const char* name;
        Entries entries;
        int selected;
        const char* field;
        int select;
        // No value means the field already shows the right text and is left alone; an empty text
        // means the field must be cleared.
        std::optional<std::string> replace;
    } cases[] = {
        {"in step", maps, 1, "dagobah", 1, std::nullopt},
        {"typed text", maps, 1, "dagobahx", 1, "dagobah"},
        {"nothing selected", maps, -1, "", 0, "coruscant"},
        {"nothing selected, field matches", maps, -1, "coruscant", 0, std::nullopt},
        {"selection out of range", maps, 7, "x", 0, "coruscant"},
        {"empty list", {}, -1, "typed", -1, ""},
        {"empty list, empty field", {}, -1, "", -1, std::nullopt},
        {"empty entry", {"", "cor"}, 0, "x", 0, ""},
    };
    for (const auto& c : cases) {
        const ui::GuardOutcome outcome = ui::GuardDropDown(c.entries, c.selected, c.field);
        EXPECT_EQ(outcome.select, c.select) << c.name;
        EXPECT_EQ(outcome.replaceField, c.replace) << c.name;
    }
}

// The text to match is the field up to the start of the highlighted part, plus the typed
// character. In mustafar with 1 and 7, the m stays and an o makes mo, which finds mos eisley at
// index 4. The first match in list order wins: ka gives Kashyyyk at 2, although kamino at 3 also
// fits.
TEST(WindowRules, AutoCompletePicksTheFirstEntryThatBeginsWithTheTypedText) {
    const Entries maps{"coruscant", "dagobah", "Kashyyyk", "kamino", "mos eisley", "mustafar"};
    const struct {
        const char* name;
        const char* field;
        // The highlighted part of the field; with a length of 0, start is the caret.
        std::size_t start, length;
        char typed;
        std::optional<int> select;
        // Length of the matched text including the new character, so 2 for mo; what follows in the
        // entry was not typed.
        std::size_t typedUpTo;
    } cases[] = {
        {"whole field highlighted", "coruscant", 0, 9, 'k', 2, 1},
        {"case does not matter", "coruscant", 0, 9, 'K', 2, 1},
        {"list order, not best match", "k", 1, 0, 'a', 2, 2},
        {"after the highlighted part's start", "mustafar", 1, 7, 'o', 4, 2},
        {"nothing highlighted: whole field", "mo", 2, 0, 's', 4, 3},
        {"no match", "coruscant", 0, 9, 'z', std::nullopt, 0},
        {"no match past the entry", "dagobah", 7, 0, 'x', std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const auto completion = ui::AutoComplete(maps, c.field, c.start, c.length, c.typed);
        // A mismatch ends the whole test at this row, so later rows are not tried.
        ASSERT_EQ(completion.has_value(), c.select.has_value()) << c.name;
        if (completion) {
            EXPECT_EQ(completion->select, *c.select) << c.name;
            EXPECT_EQ(completion->typedUpTo, c.typedUpTo) << c.name;
        }
    }
    EXPECT_FALSE(ui::AutoComplete({}, "", 0, 0, 'a'));
}

// The shown texts are UTF-8: a typed character is its bytes, positions count bytes, and only
// ASCII letters are matched without regard to case, so no byte of another character changes.
TEST(WindowRules, AutoCompleteMatchesTheShownUtf8TextByItsBytes) {
    // The third entry is split because a hex escape takes every hex digit that follows, and a and
    // b are hex digits; joined, they would become part of the escape.
    const Entries maps{"Kashyyyk", "\xC5\xBC\xC3\xB3\xC5\x82w",
                       "\xC5\xBB"
                       "aba",
                       "\xD0\xB9ta"};
    // In the third row the field is 7 bytes long with 5 highlighted from byte 2. The 2 bytes kept
    // and the 2 typed make 4, which is the expected typedUpTo, although only two letters were
    // typed.
    const struct {
        const char* name;
        const char* field;
        std::size_t start, length;
        const char* typed;
        std::optional<int> select;
        std::size_t typedUpTo;
    } cases[] = {
        {"a two-byte letter", "Kashyyyk", 0, 8, "\xC5\xBC", 1, 2},
        {"its capital is another letter", "Kashyyyk", 0, 8, "\xC5\xBB", 2, 2},
        {"the second letter after a completion", "\xC5\xBC\xC3\xB3\xC5\x82w", 2, 5, "\xC3\xB3", 1,
         4},
        {"Cyrillic", "", 0, 0, "\xD0\xB9", 3, 2},
        {"ASCII still ignores case", "\xD0\xB9ta", 0, 4, "k", 0, 1},
        {"no match", "Kashyyyk", 0, 8, "\xC4\x87", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const auto completion = ui::AutoComplete(maps, c.field, c.start, c.length, c.typed);
        ASSERT_EQ(completion.has_value(), c.select.has_value()) << c.name;
        if (completion) {
            EXPECT_EQ(completion->select, *c.select) << c.name;
            EXPECT_EQ(completion->typedUpTo, c.typedUpTo) << c.name;
        }
    }
}

// Takes a whole code point, so U+1F3AE passes as one character. 0xD83C and 0xDFAE are the two
// UTF-16 halves of that same character and are refused one by one; they are written as numbers
// because a character literal may not name a surrogate. 0x18 and 0x16 are what Ctrl+X and Ctrl+V
// send as characters.
TEST(WindowRules, CompletesTakesTheCharactersTypedAsTextButNoControlNorHalfAPair) {
    const std::pair<char32_t, bool> cases[] = {
        {U'k', true},      {U' ', true},          {U'~', true},    {U'\u00e9', true},
        {U'\u0439', true}, {U'\U0001F3AE', true}, {U'\b', false},  {U'\x18', false},
        {U'\x16', false},  {U'\x7f', false},      {0xD83C, false}, {0xDFAE, false},
    };
    // The cast prints the code point as a number.
    for (const auto& [typed, completes] : cases)
        EXPECT_EQ(ui::Completes(typed), completes) << static_cast<unsigned>(typed);
}

// A changed text is enough to deselect, so Delete and paste need no flag of their own. Backspace
// needs one: at the start of kas it leaves the text as it was and must still deselect. On an empty
// field it removes nothing and the selection stays.
TEST(WindowRules, AnEditDeselectsWhenItChangesTheFieldOrIsBackspaceOnText) {
    const struct {
        const char* name;
        const char* before;
        const char* after;
        bool backspace;
        bool deselects;
    } cases[] = {
        {"a letter that begins no entry", "cor", "corz", false, true},
        {"Delete", "kashyyyk", "ashyyyk", false, true},
        {"paste over the whole field", "cor", "kas", false, true},
        {"Backspace", "kas", "ka", true, true},
        {"Backspace with the caret at the start", "kas", "kas", true, true},
        {"Backspace on an empty field", "", "", true, false},
        {"a key that changed nothing", "cor", "cor", false, false},
        {"a letter into an empty list's field", "", "", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::EditDeselects(c.before, c.after, c.backspace), c.deselects) << c.name;
}

// While the box equals the shown text, the chosen path is launched, byte for byte; otherwise the
// box's own text is. In the second row the real folder has a no-break space, C2 A0, where the box
// shows a plain one, so launching the box's text would name another folder. In the fourth row the
// plain space was typed, no longer equals the shown text and is taken literally.
TEST(WindowRules, LaunchPathIsTheChosenFileWhileThePathBoxShowsItAndTheTextOtherwise) {
    const struct {
        const char* name;
        const char* box;
        const char* shown; // the chosen file's path as the box showed it
        const char* chosen;
        // An emptied box must give an empty path and not fall back to the chosen file.
        const char* launched;
    } cases[] = {
        {"as Browse left it", "/g/BattlefrontII.exe", "/g/BattlefrontII.exe",
         "/g/BattlefrontII.exe", "/g/BattlefrontII.exe"},
        {"shown under another name", "/SW BF2/BattlefrontII.exe", "/SW BF2/BattlefrontII.exe",
         "/SW\xC2\xA0"
         "BF2/BattlefrontII.exe",
         "/SW\xC2\xA0"
         "BF2/BattlefrontII.exe"},
        {"another file typed in", "/other/BattlefrontII.exe", "/g/BattlefrontII.exe",
         "/g/BattlefrontII.exe", "/other/BattlefrontII.exe"},
        {"the shown name typed over the real one", "/SW BF2/BattlefrontII.exe",
         "/SW\xC2\xA0"
         "BF2/BattlefrontII.exe",
         "/SW\xC2\xA0"
         "BF2/BattlefrontII.exe",
         "/SW BF2/BattlefrontII.exe"},
        {"emptied", "", "C:\\g\\BattlefrontII.exe", "C:\\g\\BattlefrontII.exe", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::LaunchPath(c.box, c.shown, c.chosen), c.launched) << c.name;
}

} // namespace
