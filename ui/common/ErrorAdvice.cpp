#include "ErrorAdvice.h"

#include "WindowRules.h"
#include "installer/IoError.h"

#include <cctype>

namespace ui {

namespace {

using installer::FileError;
using installer::TFileRole;
using installer::TProblem;

// What went wrong, as the player meets it.
enum class TWhat {
    Missing,
    NotAGame,
    Denied,
    InUse,
    Full,
    NotAFile,
    TooShort,
    Empty,
    CannotStart,
    Other,
    Told
};

// Sorts by the system's code for an IoError and by the problem for an InstallError. Any other
// FileError falls through to Told and so adds no advice.
TWhat WhatOf(const FileError& error) {
    if (const auto* io = dynamic_cast<const installer::IoError*>(&error)) {
        switch (io->code()) {
        case 2:
        case 3:
            // A folder missing on the way to the game's file: the chosen file is no game's.
            return error.role() == TFileRole::LevelFolder ? TWhat::NotAGame : TWhat::Missing;
        case 5:
        case 19: // a write-protected disk
            return TWhat::Denied;
        case 32: // held by another program without sharing
        case 33:
            return TWhat::InUse;
        case 101:
        case 112:
            return TWhat::Full;
        // A code not listed still gets advice: the general "could not be used" line and a hint to
        // check the disk.
        default:
            return TWhat::Other;
        }
    }
    if (const auto* install = dynamic_cast<const installer::InstallError*>(&error)) {
        switch (install->problem()) {
        case TProblem::NotAFile:
            return TWhat::NotAFile;
        case TProblem::TooShort:
            return TWhat::TooShort;
        case TProblem::Empty:
            return TWhat::Empty;
        case TProblem::CannotStart:
            return TWhat::CannotStart;
        case TProblem::Told:
            break;
        }
    }
    return TWhat::Told;
}

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// The cast to unsigned char matters for a byte above 127: as a negative char it would be outside
// what std::toupper accepts.
std::string Capitalised(std::string text) {
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// Whose the file is, as a sentence names it.
std::string Noun(TFileRole role) {
    // The phrases keep a small "the" so that they also fit inside a sentence; Whose raises the
    // first letter where one opens the line.
    switch (role) {
    case TFileRole::MapList:
        return "Tamarvell's map list";
    case TFileRole::DataFolder:
        return "Tamarvell's data folder";
    case TFileRole::Template:
        return "Tamarvell's mission template";
    case TFileRole::DefaultCopy:
        return "Tamarvell's default mission file";
    case TFileRole::Record:
        return "Tamarvell's record of what it installed and kept";
    case TFileRole::LevelFolder:
        return "the game's level folder";
    case TFileRole::GameFile:
        return "the game's mission file";
    case TFileRole::KeptFile:
        return "the game's own mission file that Tamarvell keeps";
    case TFileRole::Executable:
        return "the chosen file";
    case TFileRole::Unknown:
        break;
    }
    return "";
}

bool IsTheGames(TFileRole role) {
    return role == TFileRole::LevelFolder || role == TFileRole::GameFile ||
           role == TFileRole::KeptFile;
}

// What puts a missing file of Tamarvell's back; empty for a file that nobody puts back.
std::string PutBack(TFileRole role, const installer::TDataFolders& folders) {
    switch (role) {
    case TFileRole::MapList:
        return "Put the map list that came with Tamarvell (list.bft) back in " +
               Quoted(folders.data) + ".";
    // For a missing folder, "there" means the path that Whose prints in the line above.
    case TFileRole::DataFolder:
        return "Put the data folder that came with Tamarvell back there.";
    case TFileRole::Template:
        return "Put the mission template that came with your map pack in " +
               Quoted(folders.templates) + ", and its default mission file in " +
               Quoted(folders.defaults) + ".";
    case TFileRole::DefaultCopy:
        return "Put the default mission file that came with your map pack in " +
               Quoted(folders.defaults) + ".";
    case TFileRole::Executable:
        return "Choose the game's BattlefrontII.exe with Browse.";
    default:
        return "";
    }
}

// The line that says whose the file is, with its path; empty where the error's own line does.
std::string Whose(TWhat what, TFileRole role, const std::string& path) {
    const std::string noun = Noun(role);
    const std::string at = ": " + Quoted(path) + ".";
    switch (what) {
    case TWhat::Missing:
        return Capitalised(noun) + " is missing" + at;
    case TWhat::NotAGame:
        return "The chosen file is not in the game's folder: there is no " + Quoted(path) + ".";
    // Only the role is known here, not whether a read or a write failed, so the role picks the
    // verb: these three are reported as unreadable, every other role as not writable.
    case TWhat::Denied: {
        const bool read = role == TFileRole::MapList || role == TFileRole::DefaultCopy ||
                          role == TFileRole::Executable;
        return Capitalised(noun) + (read ? " cannot be read" : " cannot be written") + at;
    }
    case TWhat::InUse:
        return Capitalised(noun) + " is in use" + at;
    case TWhat::Full:
        return Capitalised(noun) + " could not be written, as its disk is full" + at;
    case TWhat::NotAFile:
        return "That is where " + noun + " goes" + at;
    case TWhat::Other:
        return Capitalised(noun) + " could not be used" + at;
    default:
        return "";
    }
}

// The one thing to do.
std::string ToDo(TWhat what, TFileRole role, const installer::TDataFolders& folders) {
    switch (what) {
    case TWhat::Missing:
    case TWhat::Empty:
        // A missing map list gets its own instruction from PutBack; a missing game file gets none
        // there and falls to the general sentence.
        if (const std::string put = PutBack(role, folders); !put.empty())
            return put;
        return "Put the file back, then try again.";
    // The role is not looked at: this problem gets the template's advice whatever file it is
    // reported for.
    case TWhat::TooShort:
        return "Put the mission template that came with your map pack in " +
               Quoted(folders.templates) + ".";
    case TWhat::NotAFile: {
        std::string put = PutBack(role, folders);
        if (put.empty())
            return "Move it away, then try again.";
        // The sentence now continues after a comma: "Put the data folder..." becomes "Move it
        // away, and put the data folder...". The empty case has already returned, so there is a
        // first character.
        put[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(put[0])));
        return "Move it away, and " + put;
    }
    case TWhat::NotAGame:
        return "Choose the game's BattlefrontII.exe with Browse.";
    case TWhat::Denied:
        if (IsTheGames(role))
            return role == TFileRole::LevelFolder
                       ? "Close the game, and make the folder writable for you."
                       : "Close the game, and make the file and its folder writable for you.";
        if (role == TFileRole::Executable)
            return "Choose the game's BattlefrontII.exe with Browse, or make it readable for you.";
        // With the game's files and the executable dealt with above, what remains is Tamarvell's
        // own, hence the advice about its data folder.
        return "Make the folder " + Quoted(folders.data) +
               " and the files in it readable and writable for you.";
    case TWhat::InUse:
        return IsTheGames(role) ? "Close the game first, then try again."
                                : "Close the program that holds it, then try again.";
    case TWhat::Full:
        return "Free some space on that disk, then try again.";
    case TWhat::CannotStart:
        return "Choose the game's BattlefrontII.exe with Browse, or repair the game.";
    case TWhat::Other:
        return "Check that the disk is working, then try again.";
    case TWhat::Told:
        break;
    }
    return "";
}

} // namespace

std::string ErrorAdvice(const std::exception& error, const installer::TDataFolders& folders) {
    // The pointer form of dynamic_cast gives null for an error that is no FileError, where the
    // reference form would throw. An unknown role stops here too, since Noun has no words for it.
    const auto* failure = dynamic_cast<const FileError*>(&error);
    if (!failure || failure->role() == TFileRole::Unknown)
        return "";
    const TWhat what = WhatOf(*failure);
    const std::string whose = Whose(what, failure->role(), failure->path());
    std::string todo = ToDo(what, failure->role(), folders);
    // The line break goes in only between two lines that both exist. A missing map list gives
    // "Tamarvell's map list is missing: ..." and, below it, "Put the map list that came with
    // Tamarvell (list.bft) back in ...".
    if (whose.empty())
        return todo;
    return todo.empty() ? whose : whose + "\n" + todo;
}

std::string ErrorBoxMessage(const std::exception& error, const installer::TDataFolders& folders) {
    std::string message = ErrorBoxText(error.what());
    // The empty line is added only together with advice, so an error without any leaves no blank
    // space at the end of the box.
    if (const std::string advice = ErrorAdvice(error, folders); !advice.empty())
        message += "\n\n" + advice;
    return message;
}

} // namespace ui
