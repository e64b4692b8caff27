/*
 * Works out the main window's texts, selections and paths from plain strings and positions, and
 * leaves it to the caller to apply them. The drop-down functions read the entries through
 * EntryTexts and take a selection as an index, where -1 means none. An empty optional means there
 * is nothing to select, replace or start from.
 */
#include "WindowRules.h"

#include <algorithm>

namespace ui {

namespace {

// ASCII only: a byte of a UTF-8 character never changes, whatever the C locale says of it.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The size test comes first because std::equal reads as many characters of the text as the prefix
// has. An empty prefix matches every text.
bool BeginsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return Lower(a) == Lower(b); });
}

bool IsEntry(const EntryTexts& entries, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < entries.size();
}

} // namespace

std::string ApplicationTitle(std::string_view executablePath) {
    std::string_view name = executablePath;
    if (const std::size_t separator = name.find_last_of("\\/"); separator != name.npos)
        name.remove_prefix(separator + 1);
    // Without a dot, find returns npos and substr keeps the whole name; a name that starts with a
    // dot gives an empty title.
    std::string title(name.substr(0, name.find('.')));
    if (!title.empty())
        std::transform(title.begin() + 1, title.end(), title.begin() + 1, Lower);
    return title;
}

std::string ErrorBoxText(std::string_view errorText) {
    std::string text(errorText);
    // Read as unsigned, the last byte of a non-ASCII UTF-8 character is above the period, so such
    // a text gets one too.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

std::optional<DialogStart> FoundCopyStart(const std::vector<installer::TFoundCopy>& copies,
                                          bool fileChosen) {
    if (fileChosen || copies.empty())
        return std::nullopt;
    // A found path is the system's: on Windows with backslashes, on POSIX none in a name.
    const std::string& executable = copies.front().executable;
    const std::size_t separator = executable.find_last_of("\\/");
    if (separator == std::string::npos)
        return std::nullopt;
    // "C:\game.exe" lies in "C:\", not in the drive-relative "C:"; "/game.exe" in "/".
    const std::size_t folderEnd =
        separator == 0 || (separator == 2 && executable[1] == ':') ? separator + 1 : separator;
    // For "C:\game.exe" the separator is at 2 and folderEnd is 3, which gives "C:\" and
    // "game.exe".
    return DialogStart{executable.substr(0, folderEnd), executable.substr(separator + 1)};
}

std::optional<std::string> SelectedEntry(const EntryTexts& entries, int selected) {
    if (!IsEntry(entries, selected))
        return std::nullopt;
    return std::string(entries[static_cast<std::size_t>(selected)]);
}

GuardOutcome GuardDropDown(const EntryTexts& entries, int selected, std::string_view field) {
    // Select is -1 only for an empty list; the text is then empty, so whatever the field holds is
    // cleared.
    const int select = IsEntry(entries, selected) ? selected : FirstEntry(entries.size());
    const std::string_view text =
        select < 0 ? std::string_view() : entries[static_cast<std::size_t>(select)];
    if (field == text)
        return {select, std::nullopt};
    return {select, std::string(text)};
}

std::optional<Completion> AutoComplete(const EntryTexts& entries, std::string_view field,
                                       std::size_t highlightStart, std::size_t highlightLength,
                                       std::string_view typed) {
    // With entries "Endor" and "Hoth", the field "Hoth" highlighted from 1 and "o" typed, this
    // gives "Ho", so the result is entry 1 with the highlight from 2. A highlight must start
    // within the field, or substr throws.
    std::string typedText(highlightLength > 0 ? field.substr(0, highlightStart) : field);
    typedText += typed;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (BeginsWithIgnoringCase(entries[i], typedText))
            return Completion{static_cast<int>(i), typedText.size()};
    }
    return std::nullopt;
}

std::string LaunchPath(std::string_view pathBoxText, std::string_view chosenAsShown,
                       std::string_view chosen) {
    // The comparison is exact: one changed character makes the box's own text the path.
    return std::string(pathBoxText == chosenAsShown ? chosen : pathBoxText);
}

} // namespace ui
