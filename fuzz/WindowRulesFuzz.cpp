// The window's rules that need no toolkit, each against its stated properties: the selected
// entry, the drop-down's guard, auto-complete, the error box's text and the application's title.

#include "ui/common/WindowRules.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Aborting is how a broken rule reaches libFuzzer, which reports the abort as a crash and keeps
// the input; the message names the rule.
void Expect(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "window rules: %s\n", what);
        std::abort();
    }
}

// Changes A to Z only, with no regard to the locale, so bytes above 127 compare exactly.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// An empty prefix matches every text. The size test comes first because the loop indexes `text` by
// the prefix's length.
bool BeginsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (AsciiLower(text[i]) != AsciiLower(prefix[i]))
            return false;
    }
    return true;
}

void CheckSelectedEntry(const std::vector<std::string>& entries, int selected) {
    const std::optional<std::string> entry = ui::SelectedEntry(entries, selected);
    const bool inList = selected >= 0 && selected < static_cast<int>(entries.size());
    Expect(entry.has_value() == inList, "an entry made up or missed");
    if (entry)
        Expect(*entry == entries[static_cast<std::size_t>(selected)],
               "another entry than selected");
}

void CheckGuard(const std::vector<std::string>& entries, int selected, const std::string& field) {
    const ui::GuardOutcome outcome = ui::GuardDropDown(entries, selected, field);
    const int count = static_cast<int>(entries.size());
    if (count == 0)
        Expect(outcome.select == -1, "an entry selected in an empty list");
    else if (selected >= 0 && selected < count)
        Expect(outcome.select == selected, "the selection changed");
    else
        Expect(outcome.select == 0, "not the first entry when none was selected");
    // The checks above have pinned `select` to -1 or an index of the list, so the subscript stays
    // within it.
    const std::string text = outcome.select < 0 ? "" : entries[outcome.select];
    // This comparison is exact, unlike auto-complete's: a field "COR" beside the entry "cor" must
    // be replaced.
    Expect(outcome.replaceField.has_value() == (field != text), "the field replaced needlessly");
    if (outcome.replaceField)
        Expect(*outcome.replaceField == text, "the field does not show the entry");
    // Once applied, the guard leaves everything as it is.
    const ui::GuardOutcome again = ui::GuardDropDown(entries, outcome.select, text);
    Expect(again.select == outcome.select && !again.replaceField, "a second guard changes it");
}

void CheckAutoComplete(const std::vector<std::string>& entries, const std::string& field,
                       std::size_t highlightStart, std::size_t highlightLength, char typed) {
    const std::optional<ui::Completion> completion =
        ui::AutoComplete(entries, field, highlightStart, highlightLength, typed);
    // The typed character replaces the highlight and whatever follows it; with no highlight it
    // goes at the end. Field "corus" with 2 characters highlighted from 3 and "x" typed gives
    // "corx"; highlighted from 1 instead, it gives "cx".
    const std::string typedText =
        (highlightLength > 0 ? field.substr(0, highlightStart) : field) + typed;
    // The list's size stands for "no match". The loop stops once `first` moves off it, so of
    // several matching entries the lowest index counts.
    std::size_t first = entries.size();
    for (std::size_t i = 0; i < entries.size() && first == entries.size(); ++i) {
        if (BeginsWithIgnoringCase(entries[i], typedText))
            first = i;
    }
    Expect(completion.has_value() == (first < entries.size()), "a match missed or invented");
    if (completion) {
        Expect(completion->select == static_cast<int>(first), "not the first match in list order");
        Expect(completion->typedUpTo == typedText.size(), "the highlight starts elsewhere");
    }
}

void CheckErrorBoxText(const std::string& text) {
    const std::string shown = ui::ErrorBoxText(text);
    // The last byte is compared by value, where '.' is 46: "failed" gains a period and so does
    // "why?" ('?' is 63), while "done." and "stop!" ('!' is 33) stay as they are. The cast makes
    // bytes above 127 count as greater even where char is signed.
    const bool period = !text.empty() && static_cast<unsigned char>(text.back()) > '.';
    Expect(shown == (period ? text + "." : text), "the period rule");
}

void CheckApplicationTitle(const std::string& path) {
    const std::string title = ui::ApplicationTitle(path);
    // Both slashes separate. "C:\Games\MAKER.v2.exe" gives the name "MAKER.v2.exe" and the stem
    // "MAKER", for which the title must be "Maker"; a first letter in lower case stays so. A name
    // without a dot is its own stem.
    const std::size_t separator = path.find_last_of("\\/");
    const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    const std::string stem = name.substr(0, name.find('.'));
    // Equal sizes must hold before the loop below indexes `title` by the stem's length.
    Expect(title.size() == stem.size(), "not the name up to its first dot");
    for (std::size_t i = 0; i < stem.size(); ++i)
        Expect(title[i] == (i == 0 ? stem[0] : AsciiLower(stem[i])), "the case rule");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Every value is drawn from one input in turn, so reordering or adding draws changes what
    // saved inputs mean. Once the input runs out, the draws still return values within their
    // ranges.
    FuzzedDataProvider input(data, size);
    std::vector<std::string> entries(input.ConsumeIntegralInRange<std::size_t>(0, 12));
    for (std::string& entry : entries)
        entry = input.ConsumeRandomLengthString(40);
    // Reaches below 0 and past the longest list of 12, so selections outside the list are tried
    // too.
    const int selected = input.ConsumeIntegralInRange<int>(-2, 14);
    const std::string field = input.ConsumeRandomLengthString(40);
    const std::size_t highlightStart = input.ConsumeIntegralInRange<std::size_t>(0, field.size());
    // Bounded by what is left after the start, so the highlight never runs past the field's end.
    const std::size_t highlightLength =
        input.ConsumeIntegralInRange<std::size_t>(0, field.size() - highlightStart);
    const char typed = input.ConsumeIntegral<char>();
    const std::string text = input.ConsumeRandomLengthString(60);

    CheckSelectedEntry(entries, selected);
    CheckGuard(entries, selected, field);
    CheckAutoComplete(entries, field, highlightStart, highlightLength, typed);
    CheckErrorBoxText(text);
    CheckApplicationTitle(text);
    CheckApplicationTitle(field);
    return 0;
}
