// The error box's words for each failure a player meets, as both windows show them.

#include "ui/common/ErrorAdvice.h"
#include "installer/IoError.h"
#include "ui/common/WindowRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

using installer::InstallError;
using installer::IoError;
using installer::TFileRole;
using installer::TProblem;

// In the order data, data/new, data/old. The advice needs them where the failing path alone is not
// enough: a missing template at data/new/mission.lvl must also send the player to data/old for the
// default mission file.
const installer::TDataFolders kFolders{"/home/p/Tamarvell/data", "/home/p/Tamarvell/data/new",
                                       "/home/p/Tamarvell/data/old"};

// Builds an error that has only a code: the code decides the first line of the message, and role
// and path decide the advice below it. It is returned rather than thrown, so that the throw stands
// in each case; role and path have to be set before that throw.
IoError Io(int code, TFileRole role, const std::string& path) {
    IoError error(code);
    error.Concerns(role, path);
    return error;
}

// The counterpart of Io for an error that brings its own sentence: text becomes the first line,
// and problem takes the place of the code in choosing the advice.
InstallError Install(const std::string& text, TProblem problem, TFileRole role,
                     const std::string& path) {
    InstallError error(text, problem);
    error.Concerns(role, path);
    return error;
}

// Each case holds a function that throws, and the loop at the end calls it twice, so a case must
// throw an equal error every time and change nothing. A full message is the error's own line, a
// blank line, and then the advice, which names the file or folder where the first line does not
// and ends with what the player can do.
TEST(ErrorAdvice, EachFailureSaysWhoseFileItIsAndWhatToDoBelowItsOwnLine) {
    const std::string kTemplate = "/home/p/Tamarvell/data/new/mission.lvl";
    // It ends in mission.lvl just as the template does, so the file name cannot tell whose file
    // failed; the advice has to go by the role.
    const std::string kGame = "/games/BF2/GameData/data/_lvl_pc/mission.lvl";
    const std::string kLevel = "/games/BF2/GameData/data/_lvl_pc";
    // The pairs matter more than the single cases. Codes 2 and 3 on the template give the same
    // advice, as a missing file and a missing folder have the same remedy. Code 3 on the level
    // folder instead means that the chosen file is outside the game. Code 5 reads "cannot be
    // written" for the game file but "cannot be read" for the map list, and code 32 asks to close
    // the game or another program, depending on whose file is held.
    const struct {
        const char* label;
        std::function<void()> fail;
        std::string message;
    } cases[] = {
        {"no template", [&] { throw Io(2, TFileRole::Template, kTemplate); },
         "File not found.\n\n"
         "Tamarvell's mission template is missing: \"/home/p/Tamarvell/data/new/mission.lvl\".\n"
         "Put the mission template that came with your map pack in "
         "\"/home/p/Tamarvell/data/new\", and its default mission file in "
         "\"/home/p/Tamarvell/data/old\"."},
        {"no data/new folder", [&] { throw Io(3, TFileRole::Template, kTemplate); },
         "Invalid filename.\n\n"
         "Tamarvell's mission template is missing: \"/home/p/Tamarvell/data/new/mission.lvl\".\n"
         "Put the mission template that came with your map pack in "
         "\"/home/p/Tamarvell/data/new\", and its default mission file in "
         "\"/home/p/Tamarvell/data/old\"."},
        {"no default copy",
         [] { throw Io(2, TFileRole::DefaultCopy, "/home/p/Tamarvell/data/old/mission.lvl"); },
         "File not found.\n\n"
         "Tamarvell's default mission file is missing: "
         "\"/home/p/Tamarvell/data/old/mission.lvl\".\n"
         "Put the default mission file that came with your map pack in "
         "\"/home/p/Tamarvell/data/old\"."},
        {"no map list", [] { throw Io(2, TFileRole::MapList, "/home/p/Tamarvell/data/list.bft"); },
         "File not found.\n\n"
         "Tamarvell's map list is missing: \"/home/p/Tamarvell/data/list.bft\".\n"
         "Put the map list that came with Tamarvell (list.bft) back in "
         "\"/home/p/Tamarvell/data\"."},
        {"no data folder", [] { throw Io(3, TFileRole::DataFolder, "/home/p/Tamarvell/data"); },
         "Invalid filename.\n\n"
         "Tamarvell's data folder is missing: \"/home/p/Tamarvell/data\".\n"
         "Put the data folder that came with Tamarvell back there."},
        {"a template too short",
         [&] {
             // The text comes without a full stop, and the message must add it before the blank
             // line. As the text already names the file, the advice does not repeat the path, and
             // it asks for the template only, where the missing template's advice speaks of the
             // default mission file too.
             throw Install("The mission template \"" + kTemplate +
                               "\" is too short to hold a mission record",
                           TProblem::TooShort, TFileRole::Template, kTemplate);
         },
         "The mission template \"/home/p/Tamarvell/data/new/mission.lvl\" is too short to hold "
         "a mission record.\n\n"
         "Put the mission template that came with your map pack in "
         "\"/home/p/Tamarvell/data/new\"."},
        {"an empty default copy",
         [] {
             // The path "d" has no folder in it, so the data/old in the expected advice can only
             // come from kFolders.
             throw Install("The default mission file \"d\" is empty, so there is nothing to "
                           "restore",
                           TProblem::Empty, TFileRole::DefaultCopy, "d");
         },
         "The default mission file \"d\" is empty, so there is nothing to restore.\n\n"
         "Put the default mission file that came with your map pack in "
         "\"/home/p/Tamarvell/data/old\"."},
        {"a level folder that may not be written",
         [&] { throw Io(5, TFileRole::LevelFolder, kLevel); },
         "File access denied.\n\n"
         "The game's level folder cannot be written: \"/games/BF2/GameData/data/_lvl_pc\".\n"
         "Close the game, and make the folder writable for you."},
        {"a write-protected disk", [&] { throw Io(19, TFileRole::LevelFolder, kLevel); },
         "I/O error 19.\n\n"
         "The game's level folder cannot be written: \"/games/BF2/GameData/data/_lvl_pc\".\n"
         "Close the game, and make the folder writable for you."},
        {"a read-only game file", [&] { throw Io(5, TFileRole::GameFile, kGame); },
         "File access denied.\n\n"
         "The game's mission file cannot be written: "
         "\"/games/BF2/GameData/data/_lvl_pc/mission.lvl\".\n"
         "Close the game, and make the file and its folder writable for you."},
        {"a game file held by the game", [&] { throw Io(32, TFileRole::GameFile, kGame); },
         "I/O error 32.\n\n"
         "The game's mission file is in use: \"/games/BF2/GameData/data/_lvl_pc/mission.lvl\".\n"
         "Close the game first, then try again."},
        {"a template held by another program",
         [&] { throw Io(32, TFileRole::Template, kTemplate); },
         "I/O error 32.\n\n"
         "Tamarvell's mission template is in use: \"/home/p/Tamarvell/data/new/mission.lvl\".\n"
         "Close the program that holds it, then try again."},
        {"a file chosen outside any game",
         [] { throw Io(3, TFileRole::LevelFolder, "/home/p/Documents/data/_lvl_pc"); },
         "Invalid filename.\n\n"
         "The chosen file is not in the game's folder: there is no "
         "\"/home/p/Documents/data/_lvl_pc\".\n"
         "Choose the game's BattlefrontII.exe with Browse."},
        {"a full disk", [&] { throw Io(101, TFileRole::GameFile, kGame); },
         "Disk full.\n\n"
         "The game's mission file could not be written, as its disk is full: "
         "\"/games/BF2/GameData/data/_lvl_pc/mission.lvl\".\n"
         "Free some space on that disk, then try again."},
        {"the kept original on a full disk",
         [&] { throw Io(101, TFileRole::KeptFile, kGame + ".before-tamarvell"); },
         "Disk full.\n\n"
         "The game's own mission file that Tamarvell keeps could not be written, as its disk is "
         "full: \"/games/BF2/GameData/data/_lvl_pc/mission.lvl.before-tamarvell\".\n"
         "Free some space on that disk, then try again."},
        {"a record that may not be written",
         [] { throw Io(5, TFileRole::Record, "/home/p/Tamarvell/data/installed-and-kept.txt"); },
         "File access denied.\n\n"
         "Tamarvell's record of what it installed and kept cannot be written: "
         "\"/home/p/Tamarvell/data/installed-and-kept.txt\".\n"
         "Make the folder \"/home/p/Tamarvell/data\" and the files in it readable and writable "
         "for you."},
        {"an unreadable map list",
         [] { throw Io(5, TFileRole::MapList, "/home/p/Tamarvell/data/list.bft"); },
         "File access denied.\n\n"
         "Tamarvell's map list cannot be read: \"/home/p/Tamarvell/data/list.bft\".\n"
         "Make the folder \"/home/p/Tamarvell/data\" and the files in it readable and writable "
         "for you."},
        {"a disk that fails", [&] { throw Io(1117, TFileRole::GameFile, kGame); },
         "I/O error 1117.\n\n"
         "The game's mission file could not be used: "
         "\"/games/BF2/GameData/data/_lvl_pc/mission.lvl\".\n"
         "Check that the disk is working, then try again."},
        {"a map list that is a named pipe",
         [] {
             // The text has the relative "data/list.bft" while the role's path is the full one, so
             // the advice must show the full path: a player cannot tell from the relative one
             // where to look.
             throw Install("\"data/list.bft\" is a named pipe, not a regular file",
                           TProblem::NotAFile, TFileRole::MapList,
                           "/home/p/Tamarvell/data/list.bft");
         },
         "\"data/list.bft\" is a named pipe, not a regular file.\n\n"
         "That is where Tamarvell's map list goes: \"/home/p/Tamarvell/data/list.bft\".\n"
         "Move it away, and put the map list that came with Tamarvell (list.bft) back in "
         "\"/home/p/Tamarvell/data\"."},
        {"a folder at the game file's name",
         [&] {
             // The same problem as the named pipe, with another role: Tamarvell has no copy of the
             // game's file for the player to put back, so the advice ends at moving the folder
             // away.
             throw Install("\"" + kGame + "\" is a folder, not a regular file", TProblem::NotAFile,
                           TFileRole::GameFile, kGame);
         },
         "\"/games/BF2/GameData/data/_lvl_pc/mission.lvl\" is a folder, not a regular file.\n\n"
         "That is where the game's mission file goes: "
         "\"/games/BF2/GameData/data/_lvl_pc/mission.lvl\".\n"
         "Move it away, then try again."},
        {"a file Launch cannot start",
         [] {
             // The file at fault is the player's choice and is named in the text, so the advice
             // leaves the path out and goes straight to choosing another one.
             throw Install("Tamarvell could not start \"/x/notes.txt\": it is neither a Windows "
                           "program nor one this system can run",
                           TProblem::CannotStart, TFileRole::Executable, "/x/notes.txt");
         },
         "Tamarvell could not start \"/x/notes.txt\": it is neither a Windows program nor one "
         "this system can run.\n\n"
         "Choose the game's BattlefrontII.exe with Browse, or repair the game."},
        // Where the error says it all, or names no file, nothing is added.
        {"a text that tells it all",
         [&] {
             // Role and path are set here as in the cases above, yet nothing may follow the text:
             // the problem Told alone holds the advice back.
             throw Install("\"k\" is a file of 13 bytes that Tamarvell did not put there; move it "
                           "away first",
                           TProblem::Told, TFileRole::KeptFile, "k");
         },
         "\"k\" is a file of 13 bytes that Tamarvell did not put there; move it away first."},
        {"a code whose file is not known", [] { throw IoError(2); }, "File not found."},
        {"not the installer's", [] { throw std::runtime_error("Disk full"); }, "Disk full."},
    };
    for (const auto& c : cases) {
        // A fresh list for each case, so that the count below is of this case's messages only.
        std::vector<std::string> shown;
        ui::RunHandler(c.fail, [&](const std::string& message) { shown.push_back(message); });
        // ASSERT rather than EXPECT, because shown[0] is read further down and must exist; a wrong
        // count ends the whole test, so later cases do not run.
        ASSERT_EQ(shown.size(), 1u) << c.label;
        // RunHandler takes the folders from the state; the table is given them here.
        try {
            // Called again to get hold of the error object, as the callback above receives only a
            // text. Caught by reference to the base class, it keeps its own type, and the plain
            // runtime_error of the last case takes the same way as the installer's errors.
            c.fail();
        } catch (const std::exception& error) {
            // The whole text is compared here, and the handler's own message only up to its first
            // line break. For "File not found." with advice, the break is at 15 and the first 15
            // characters are taken; a message without advice has no break, and substr then takes
            // all of it.
            EXPECT_EQ(ui::ErrorBoxMessage(error, kFolders), c.message) << c.label;
            // The first line is the error's own, as the box showed it before.
            EXPECT_EQ(shown[0].substr(0, shown[0].find('\n')), ui::ErrorBoxText(error.what()))
                << c.label;
        }
    }
}

// Guards the rule for nested steps: the innermost one that sees the failure settles role and path,
// and the steps around it must leave them as they are. Otherwise the player would be sent to the
// wrong file.
TEST(ErrorAdvice, TheStepNearestTheFailureNamesItsFile) {
    // The copy names the game file; the record's write inside it names the record.
    try {
        // The error starts with code 5 and no file. On its way out it passes the inner call first,
        // which gives it Record and "record"; the outer call, with GameFile and "game", must then
        // change nothing.
        installer::Concerning(TFileRole::GameFile, "game", [] {
            installer::Concerning(TFileRole::Record, "record", [] { throw IoError(5); });
        });
        // Reached only if the error was swallowed on the way; without this line the test would
        // then pass unchecked.
        FAIL() << "nothing thrown";
    } catch (const IoError& error) {
        EXPECT_EQ(error.role(), TFileRole::Record);
        EXPECT_EQ(error.path(), "record");
        // The code has to survive both steps, since the first line of the player's message is made
        // from it.
        EXPECT_EQ(error.code(), 5);
    }
    // A step that does not fail returns its value through it.
    EXPECT_EQ(installer::Concerning(TFileRole::GameFile, "game", [] { return 7; }), 7);
}

} // namespace
