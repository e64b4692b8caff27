#pragma once

// The main window's rules that need no toolkit, shared by the Qt and the Win32 front end.

#include "ErrorAdvice.h"
#include "installer/finding/FoundCopy.h"

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

// The error box's text for an error that carries none of its own.
inline constexpr char kUnknownError[] = "Unknown error";

// The error box's message: the error's text with a period, unless it is empty or its last
// character is not above the period itself (so none after a space, "!", ")" or a quote).
std::string ErrorBoxText(std::string_view errorText);

// Runs one of the window's handlers. Whatever it throws ends it and goes to show as the error
// box's message: for any std::exception (the installer's errors, std::filesystem_error,
// std::bad_alloc) its text and, where it names a file, whose it is and what to do; else
// kUnknownError. No handler catches anything itself; outside the handlers only the Windows
// start-up catches, for a window that cannot be made.
template <class Handler, class Show> void RunHandler(Handler&& handler, Show&& show) {
    try {
        handler();
    } catch (const std::exception& error) {
        show(ErrorBoxMessage(error, installer::ShownDataFolders()));
    } catch (...) {
        show(ErrorBoxText(kUnknownError));
    }
}

// The error box's caption: the executable's file name without folder, cut at its first dot,
// its first character kept and the rest in lower case ("C:\x\TAMARVELL.EXE" gives "Tamarvell").
std::string ApplicationTitle(std::string_view executablePath);

// The map drop-down's entries as the window shows them, in list order: a vector of them, or a
// store that gives the text at a position (a list of millions need not be a vector of strings).
class EntryTexts {
  public:
    EntryTexts() = default; // no entries
    EntryTexts(const std::vector<std::string>& entries)
        : size_(entries.size()),
          at_([&entries](std::size_t i) -> std::string_view { return entries[i]; }) {}
    EntryTexts(std::size_t size, std::function<std::string_view(std::size_t)> at)
        : size_(size), at_(std::move(at)) {}

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view operator[](std::size_t i) const { return at_(i); }

  private:
    std::size_t size_ = 0;
    std::function<std::string_view(std::size_t)> at_;
};

// How long Browse waits for the finders; a disk that does not answer costs no more.
inline constexpr std::chrono::milliseconds kCopySearchLimit{1000};

// Where the open dialog starts when a copy that was found decides it.
struct DialogStart {
    std::string folder;   // the folder it opens in: the executable's
    std::string fileName; // its file-name box: the executable's name
};

// Until a file has been chosen in this run, the dialog opens on the first copy found, with its
// executable in the file-name box, so that a player with one copy presses Open. None where no
// copy was found or once a file has been chosen: then it starts as before, in the home folder
// and afterwards with the previous path.
std::optional<DialogStart> FoundCopyStart(const std::vector<installer::TFoundCopy>& copies,
                                          bool fileChosen);

// The map entry selected at `selected` (-1: none), or none when that is no entry: what Make gets.
std::optional<std::string> SelectedEntry(const EntryTexts& entries, int selected);

// The entry that Browse, and the guard when none is selected, select: the first, or none (-1)
// in an empty list.
constexpr int FirstEntry(std::size_t entries) {
    return entries == 0 ? -1 : 0;
}

// What the map drop-down's guard leaves: the entry to select (-1: none) and, when the field
// differs from that entry's text, the text to put in it.
struct GuardOutcome {
    int select;
    std::optional<std::string> replaceField;
};

// The guard run on key down, typed character and key up: an entry is selected when there is
// one, and the field shows exactly its text.
GuardOutcome GuardDropDown(const EntryTexts& entries, int selected, std::string_view field);

// What a typed character does under auto-complete when some entry matches.
struct Completion {
    int select;            // the first entry, in list order, that begins with the typed text
    std::size_t typedUpTo; // the field shows the whole entry, highlighted from here to its end
};

// The character is appended to the field's part before its highlighted text (the whole field
// when nothing is highlighted), and the first entry that begins with the result, without
// regard to case, is chosen. No match: the character takes its usual way into the field.
// Texts are the shown ones (UTF-8), positions count their bytes, typed is one character's.
std::optional<Completion> AutoComplete(const EntryTexts& entries, std::string_view field,
                                       std::size_t highlightStart, std::size_t highlightLength,
                                       std::string_view typed);
inline std::optional<Completion> AutoComplete(const EntryTexts& entries, std::string_view field,
                                              std::size_t highlightStart,
                                              std::size_t highlightLength, char typed) {
    return AutoComplete(entries, field, highlightStart, highlightLength,
                        std::string_view(&typed, 1));
}

// Whether a typed character takes part in auto-complete: any the keyboard types as text, not
// a control character (Backspace, Ctrl with a letter, Delete) nor half of a UTF-16 pair.
constexpr bool Completes(char32_t typed) {
    return typed >= U' ' && typed != U'\x7f' && !(typed >= 0xD800 && typed <= 0xDFFF);
}

// Whether a key that edited the map field (a character, Backspace, Delete, cut, paste; not one
// that moves through the entries) leaves no entry selected: one that changed the field's text,
// and Backspace on a field that held text even where it removed nothing. The field keeps its
// text and caret; the guard on the key's release then selects an entry again.
constexpr bool EditDeselects(std::string_view before, std::string_view after, bool backspace) {
    return before != after || (backspace && !before.empty());
}

// The file Launch starts: the one the path box names. Browse puts the chosen file's path there
// as the window shows it, which need not be the file system's name for it (Qt shows a no-break
// space as a space); while the box still shows that text, it names the chosen file, by the file
// system's name. Any other text is a path of its own, whose copy (and launcher) is its own.
std::string LaunchPath(std::string_view pathBoxText, std::string_view chosenAsShown,
                       std::string_view chosen);

} // namespace ui
