#include "ui/common/WindowRules.h"
#include "ui/common/Layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Entries = std::vector<std::string>;

TEST(ApplicationTitle, IsTheFileNameCutAtTheFirstDotInLowerCaseButTheFirst) {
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

TEST(ErrorBoxText, AddsAPeriodOnlyAfterCharactersAboveIt) {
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

TEST(RunHandler, ShowsWhatEveryThrowSaysOnceAndNothingWithoutOne) {
    const struct {
        const char* label;
        std::function<void()> handler;
        std::vector<std::string> shown;
    } cases[] = {
        {"no throw", [] {}, {}},
        {"an error's text", [] { throw std::runtime_error("Disk full"); }, {"Disk full"}},
        {"an empty text", [] { throw std::runtime_error(""); }, {""}},
        {"the library's", [] { throw std::bad_alloc(); }, {std::bad_alloc().what()}},
        {"no std::exception", [] { throw 42; }, {"Unknown error"}},
        {"a text that is no exception", [] { throw "Disk full"; }, {"Unknown error"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> shown;
        ui::RunHandler(c.handler, [&](const std::string& what) { shown.push_back(what); });
        EXPECT_EQ(shown, c.shown) << c.label;
    }
}

TEST(Layout, ScalesWithTheTextHeightRounded) {
    const struct {
        int design, textHeight, pixels;
    } cases[] = {
        {501, 13, 501}, {501, 14, 540}, {213, 14, 229}, {489, 12, 451},
        {25, 12, 23},   {13, 26, 26},   {1, 20, 2},     {0, 14, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::Scaled(c.design, c.textHeight), c.pixels)
            << c.design << " at " << c.textHeight;
    static_assert(ui::PlaceOf("C1").width == 185 && ui::PlaceOf("PB1").top == 184);
}

TEST(GuardDropDown, LeavesAnEntrySelectedAndShownExactly) {
    const Entries maps{"coruscant", "dagobah", "kashyyyk"};
    const struct {
        const char* name;
        Entries entries;
        int selected;
        const char* field;
        int select;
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

TEST(AutoComplete, PicksTheFirstEntryThatBeginsWithTheTypedText) {
    const Entries maps{"coruscant", "dagobah", "Kashyyyk", "kamino", "mos eisley", "mustafar"};
    const struct {
        const char* name;
        const char* field;
        std::size_t start, length;
        char typed;
        std::optional<int> select;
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
TEST(AutoComplete, MatchesTheShownUtf8TextByItsBytes) {
    const Entries maps{"Kashyyyk", "\xC5\xBC\xC3\xB3\xC5\x82w",
                       "\xC5\xBB"
                       "aba",
                       "\xD0\xB9ta"};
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

} // namespace
