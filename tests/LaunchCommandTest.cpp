// Which command starts which copy of the game, from what the system reports: a table of the
// copies' kinds against what is installed.

#include "installer/LaunchCommand.h"
#include "TestFiles.h"
#include "installer/IoError.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using installer::CopySource;
using installer::SteamClient;
using installer::TFoundCopy;
using installer::platform::TLaunchCommand;
using installer::platform::TLaunchFacts;
using tamarvell::test::ErrorOf;
using File = TLaunchFacts::File;

// These paths go in through the facts and are expected back as the first word of the command. Each
// program has a different one, so a failed comparison shows which program was picked instead.
constexpr const char* kSteam = "/usr/bin/steam";
constexpr const char* kFlatpak = "/usr/bin/flatpak";
constexpr const char* kXdgOpen = "/usr/bin/xdg-open";
constexpr const char* kWine = "/usr/bin/wine";

constexpr const char* kSnap = "/usr/bin/snap";

// What is on the PATH; flatpakSteam: Flatpak's Steam is deployed; snapSteam: the Steam snap is
// installed.
struct Installed {
    // The native Steam; Flatpak's and the Snap's have fields of their own below.
    bool steam = false;
    // Apart from flatpakSteam, because starting Flatpak's Steam takes both: the flatpak program to
    // run it and Steam deployed in it. The snap pair below works the same way.
    bool flatpak = false;
    bool flatpakSteam = false;
    bool xdgOpen = false;
    bool wine = false;
    bool snap = false;
    bool snapSteam = false;
};
constexpr Installed kEverything{.steam = true,
                                .flatpak = true,
                                .flatpakSteam = true,
                                .xdgOpen = true,
                                .wine = true,
                                .snap = true,
                                .snapSteam = true};
// Used with a program this system can run, to show that such a copy needs no other program, and
// with an unlisted Steam library, to get the error.
constexpr Installed kNothing{};

// A copy at path as a finder (or the user) gives it.
struct Copy {
    CopySource source;
    // Which Steam lists the copy's library. It is a preference and no condition: a copy of
    // Flatpak's Steam still starts through the native one where Flatpak's is not installed.
    SteamClient steam;
    std::string path;
};

// Must stay above the copies that are built from it: objects of one source file are initialized in
// the order they are written, and a copy placed earlier would read a string not yet constructed.
const std::string kLibrary = "/home/player/.local/share/Steam/steamapps/common/SWBF2/GameData";
const std::string kOwnFolder = "/home/player/Games/SWBF2/GameData";
// Has the same path as the Flatpak copy below and differs in the client alone, so with both Steams
// installed it must be the client, not the path, that decides between them.
const Copy kNativeSteam{CopySource::Steam, SteamClient::Native, kLibrary + "/BattlefrontII.exe"};
const Copy kFlatpakSteam{CopySource::Steam, SteamClient::Flatpak, kLibrary + "/BattlefrontII.exe"};
// The Flatpak Steam's older root, and the Snap's.
const Copy kOldFlatpakSteam{CopySource::Steam, SteamClient::Flatpak,
                            "/home/player/.var/app/com.valvesoftware.Steam/data/Steam/steamapps/"
                            "common/SWBF2/GameData/BattlefrontII.exe"};
// The Snap's Steam is preferred for this copy alone: the native copy goes to the native Steam even
// where the Snap's is installed.
const Copy kSnapSteam{CopySource::Steam, SteamClient::Snap,
                      "/home/player/snap/steam/common/.local/share/Steam/steamapps/common/SWBF2/"
                      "GameData/BattlefrontII.exe"};
// Below steamapps/common/ of a library no Steam lists.
const Copy kUnlisted{CopySource::Chosen, SteamClient::Unknown,
                     "/mnt/Games/SteamApps/Common/SWBF2/GameData/BattlefrontII.exe"};
// Its path has no steamapps/common folder, so unlike the unlisted copy above it is no Steam game:
// it runs through Wine, or by itself if this system can run it.
const Copy kOwn{CopySource::Chosen, SteamClient::Unknown, kOwnFolder + "/BattlefrontII.exe"};

// The link carries the game's Steam id, the same 6060 that FoundCopyOf gives a Steam copy. What
// differs between these four commands is the program that receives the link.
const std::vector<std::string> kRunSteam = {kSteam, "steam://rungameid/6060"};
const std::vector<std::string> kRunFlatpak = {kFlatpak, "run", "com.valvesoftware.Steam",
                                              "steam://rungameid/6060"};
// Names no Steam at all: xdg-open passes the link to whatever the desktop has registered for it.
// That is why it comes last, after the Steams known to be installed.
const std::vector<std::string> kOpenSteam = {kXdgOpen, "steam://rungameid/6060"};
const std::vector<std::string> kRunSnap = {kSnap, "run", "steam", "steam://rungameid/6060"};

// One case of the table. Either argv or error is filled in, never both, and an empty argv is what
// sends the row to the error check.
struct Row {
    const char* label;
    Copy copy;
    File file;
    Installed installed;
    std::vector<std::string> argv; // empty: the error
    std::string error;             // the reason after the executable's name
};

// Turns a row into the facts that the system would report. A program that is not installed leaves
// its field unset, and the fields of the other launchers, the Wine prefix and the Windows shell
// are not touched here.
TLaunchFacts FactsOf(const Copy& copy, File file, const Installed& installed) {
    TLaunchFacts facts;
    facts.path = copy.path;
    // Cuts at the last slash and drops it, so kOwn gives "/home/player/Games/SWBF2/GameData". The
    // path must hold a forward slash: without one the whole path would stay as the folder.
    facts.folder = copy.path.substr(0, copy.path.find_last_of('/'));
    facts.file = file;
    if (installed.steam)
        facts.steam = kSteam;
    if (installed.flatpak)
        facts.flatpak = kFlatpak;
    // Set without looking at installed.flatpak, so that a row can describe each half of the pair
    // on its own.
    facts.flatpakSteam = installed.flatpakSteam;
    if (installed.xdgOpen)
        facts.xdgOpen = kXdgOpen;
    if (installed.wine)
        facts.wine = kWine;
    if (installed.snap)
        facts.snap = kSnap;
    facts.snapSteam = installed.snapSteam;
    return facts;
}

TFoundCopy FoundCopyOf(const Copy& copy) {
    TFoundCopy found;
    found.executable = copy.path;
    found.source = copy.source;
    found.steam = copy.steam;
    // Other copies get no id. The unlisted library's copy is still expected to start with 6060 in
    // its link, so the id there cannot come from this field.
    if (copy.source == CopySource::Steam)
        found.launcherId = "6060";
    return found;
}

// Runs each row through LaunchCommandOf, which gets what is installed as plain data, so the
// outcome does not depend on the machine the test runs on. Neighbouring rows often differ in one
// installed program, which shows the order in which the ways to start a copy are tried.
TEST(LaunchCommand, EachCopyByWhatIsInstalled) {
    // Fields not named here stay false, so a field added to Installed counts as not installed in
    // the rows that exist already.
    const Installed onlyFlatpakSteam{.flatpak = true, .flatpakSteam = true};
    // The Steam missing here is Flatpak's; the native one is installed. A copy of Flatpak's Steam
    // must therefore fall back to the native Steam, and must do so before xdg-open, which is there
    // too.
    const Installed flatpakWithoutSteam{.steam = true, .flatpak = true, .xdgOpen = true};
    const std::vector<Row> rows = {
        // A Steam copy: the Steam that lists its library where it is there, else the first.
        {"Flatpak's copy, both Steams", kFlatpakSteam, File::WindowsProgram, kEverything,
         kRunFlatpak, ""},
        {"Flatpak's copy, flatpak without its Steam", kFlatpakSteam, File::WindowsProgram,
         flatpakWithoutSteam, kRunSteam, ""},
        {"Flatpak's copy, only xdg-open",
         kFlatpakSteam,
         File::WindowsProgram,
         {.xdgOpen = true, .wine = true},
         kOpenSteam,
         ""},
        {"the older Flatpak root's copy, both Steams", kOldFlatpakSteam, File::WindowsProgram,
         kEverything, kRunFlatpak, ""},
        // The Snap's copy through its Steam, else as any other.
        {"the Snap's copy, every Steam", kSnapSteam, File::WindowsProgram, kEverything, kRunSnap,
         ""},
        {"the Snap's copy, snap without its Steam",
         kSnapSteam,
         File::WindowsProgram,
         {.steam = true, .flatpak = true, .flatpakSteam = true, .xdgOpen = true, .snap = true},
         kRunSteam,
         ""},
        {"the Snap's copy, its Steam but no snap on the PATH",
         kSnapSteam,
         File::WindowsProgram,
         {.xdgOpen = true, .snapSteam = true},
         kOpenSteam,
         ""},
        {"the Snap's copy, only the Flatpak Steam",
         kSnapSteam,
         File::WindowsProgram,
         {.flatpak = true, .flatpakSteam = true, .snap = true},
         kRunFlatpak,
         ""},
        {"the Snap's copy, nothing",
         kSnapSteam,
         File::WindowsProgram,
         {.snap = true},
         {},
         "neither Steam nor xdg-open is installed"},
        {"the native Steam's copy, both Steams and the Snap", kNativeSteam, File::WindowsProgram,
         kEverything, kRunSteam, ""},
        {"the native Steam's copy, only Flatpak's Steam", kNativeSteam, File::WindowsProgram,
         onlyFlatpakSteam, kRunFlatpak, ""},
        {"the native Steam's copy, flatpak without its Steam and no xdg-open",
         kNativeSteam,
         File::WindowsProgram,
         {.flatpak = true, .wine = true},
         {},
         "neither Steam nor xdg-open is installed"},
        {"a Steam copy is never Wine's, nor runs by itself",
         kNativeSteam,
         File::Runnable,
         {.xdgOpen = true, .wine = true},
         kOpenSteam,
         ""},
        // Below steamapps/common/ in any case, though no Steam lists it: the first Steam.
        {"an unlisted library, both Steams", kUnlisted, File::WindowsProgram, kEverything,
         kRunSteam, ""},
        {"an unlisted library, only Flatpak's Steam", kUnlisted, File::WindowsProgram,
         onlyFlatpakSteam, kRunFlatpak, ""},
        {"an unlisted library, flatpak without its Steam",
         kUnlisted,
         File::WindowsProgram,
         {.flatpak = true, .xdgOpen = true},
         kOpenSteam,
         ""},
        {"an unlisted library, nothing",
         kUnlisted,
         File::WindowsProgram,
         kNothing,
         {},
         "neither Steam nor xdg-open is installed"},
        // A copy of the user's own: Wine, or itself.
        {"a Windows program", kOwn, File::WindowsProgram, kEverything, {kWine, kOwn.path}, ""},
        {"a Windows program without Wine",
         kOwn,
         File::WindowsProgram,
         {.steam = true, .flatpak = true, .flatpakSteam = true, .xdgOpen = true},
         {},
         "Wine is not installed"},
        {"a program of this system", kOwn, File::Runnable, kNothing, {kOwn.path}, ""},
        {"neither",
         kOwn,
         File::Other,
         kEverything,
         {},
         "it is neither a Windows program nor one this system can run"},
        // What is not there: told before anything is looked for.
        {"a missing file", kOwn, File::Missing, kEverything, {}, "the file does not exist"},
        {"a missing Steam copy",
         kFlatpakSteam,
         File::Missing,
         kEverything,
         {},
         "the file does not exist"},
        {"a folder", kNativeSteam, File::NotAFile, kEverything, {}, "it is not a file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const TLaunchFacts facts = FactsOf(row.copy, row.file, row.installed);
        // An empty command can therefore not be expected as a success.
        if (row.argv.empty()) {
            // Compares the whole message, with the path in quotes, so the reason in the row must
            // match to the last letter.
            EXPECT_EQ(ErrorOf([&] { installer::LaunchCommandOf(FoundCopyOf(row.copy), facts); }),
                      "Tamarvell could not start \"" + row.copy.path + "\": " + row.error);
            // Going on would call LaunchCommandOf once more outside ErrorOf, and its exception
            // would end the test before the remaining rows.
            continue;
        }
        const TLaunchCommand command = installer::LaunchCommandOf(FoundCopyOf(row.copy), facts);
        EXPECT_EQ(command.argv, row.argv);
        // The folder is the executable's own whichever program starts the game, also where the
        // command only passes a link to Steam.
        EXPECT_EQ(command.folder, facts.folder);
        // FactsOf sets no Wine prefix, so no row here has a reason for a variable. The table of
        // the Linux launchers below covers the ones that do.
        EXPECT_TRUE(command.environment.empty());
    }
}

// What is on the PATH or deployed as a Flatpak, for the copies of Linux's game launchers.
enum Program : unsigned {
    // Each value is one bit, so a row can join programs with | and take one away from the full set
    // with & ~.
    kHasHeroic = 1,
    kHasLutris = 2,
    kHasBottlesCli = 4,
    kHasFlatpak = 8,
    kHasFlatpakHeroic = 16,
    kHasFlatpakLutris = 32,
    kHasFlatpakBottles = 64,
    kHasXdgOpen = 128,
    kHasWine = 256,
    kHasSteam = 512,
    // The sum of the ten bits above, 1 + 2 + 4 up to 512. A program added to the list must be
    // added here as well, or the rows meant to have everything would lack it.
    kHasAll = 1023,
};

constexpr const char* kHeroic = "/usr/bin/heroic";
constexpr const char* kLutris = "/usr/games/lutris";
constexpr const char* kBottlesCli = "/usr/bin/bottles-cli";

// Builds a copy as a launcher's finder would report it. The program field stays as it is by
// default; the Bottles cases that start a program by its name set it afterwards.
TFoundCopy LauncherCopy(CopySource source, const std::string& id, bool flatpak,
                        const std::string& executable) {
    TFoundCopy copy;
    copy.executable = executable;
    // The game's folder is the part before GameData: "/home/player/Games/Heroic/SWBF2" for the
    // Heroic copy. A path without "/GameData/" would be kept whole, as rfind then gives npos.
    copy.folder = executable.substr(0, executable.rfind("/GameData/"));
    copy.source = source;
    copy.launcherId = id;
    // True where the files of the launcher's Flatpak name the copy. Like the Steam client it only
    // sets which one is tried first.
    copy.flatpak = flatpak;
    return copy;
}

// The same check for copies that belong to a launcher or lie in a Wine prefix. These rows also
// compare the environment, since a copy started by Wine itself needs its prefix there, while a
// launcher is expected to get none.
TEST(LaunchCommand, LinuxLaunchersCopiesByWhatIsInstalled) {
    const std::string heroicGame = "/home/player/Games/Heroic/SWBF2/GameData/BattlefrontII.exe";
    const std::string prefix = "/home/player/Games/swbf2";
    // The prefix is the folder that holds drive_c, and WINEPREFIX must name exactly that folder,
    // not drive_c or one below it.
    const std::string inPrefix =
        prefix + "/drive_c/Program Files/LucasArts/SWBF2/GameData/BattlefrontII.exe";
    // The last folder has the same name as the launcher id of the bottle's copies, "Gaming". The
    // command takes the bottle by that name and not by this path.
    const std::string bottle = "/home/player/.local/share/bottles/bottles/Gaming";
    const std::string inBottle = bottle + "/drive_c/GOG Games/SWBF2/GameData/BattlefrontII.exe";
    const TFoundCopy gog = LauncherCopy(CopySource::HeroicGog, "1421404701", false, heroicGame);
    const TFoundCopy flatpakGog =
        LauncherCopy(CopySource::HeroicGog, "1421404701", true, heroicGame);
    // An id Heroic made up, with what a link must not hold as it is.
    const TFoundCopy sideload =
        LauncherCopy(CopySource::HeroicSideload, "Xy9 k&m=1", false, heroicGame);
    // Shares its executable with the plain and the chosen copy below. Only the source tells them
    // apart: this one goes to Lutris, those two to Wine with the prefix in the environment.
    const TFoundCopy lutris = LauncherCopy(CopySource::Lutris, "7", false, inPrefix);
    const TFoundCopy flatpakLutris = LauncherCopy(CopySource::Lutris, "7", true, inPrefix);
    const TFoundCopy bottles = LauncherCopy(CopySource::Bottles, "Gaming", false, inBottle);
    const TFoundCopy flatpakBottles = LauncherCopy(CopySource::Bottles, "Gaming", true, inBottle);
    const TFoundCopy plain = LauncherCopy(CopySource::WinePrefix, "", false, inPrefix);
    const TFoundCopy chosen = LauncherCopy(CopySource::Chosen, "", false, inPrefix);

    // The digits of this id pass into the link as they are. The id of the game added by hand is
    // escaped, with space, & and = as %20, %26 and %3D, because a bare & would begin another
    // parameter of the link.
    const std::string gogLink = "heroic://launch?appName=1421404701&runner=gog";
    const std::vector<std::string> flatpakHeroic = {kFlatpak, "run", "com.heroicgameslauncher.hgl",
                                                    gogLink};
    const std::vector<std::string> flatpakLutrisRun = {kFlatpak, "run", "net.lutris.Lutris",
                                                       "lutris:rungameid/7"};
    // The first run is flatpak's and the second is bottles-cli's. --command has to stand before
    // the application's name, because flatpak passes what follows that name on to the program it
    // starts.
    const std::vector<std::string> flatpakBottlesRun = {kFlatpak,
                                                        "run",
                                                        "--command=bottles-cli",
                                                        "com.usebottles.bottles",
                                                        "run",
                                                        "--bottle=Gaming",
                                                        "--executable=" + inBottle};
    // A copy with a program name starts by --program in place of --executable. It is a second
    // object, so that bottles itself stays without a name for the rows that expect the path.
    TFoundCopy bottlesProgram = bottles;
    bottlesProgram.program = "Star Wars Battlefront II";
    TFoundCopy flatpakProgram = flatpakBottles;
    flatpakProgram.program = bottlesProgram.program;
    // Names that read as options, or as a shell's, are still one word each.
    TFoundCopy hostile = LauncherCopy(CopySource::Bottles, "--help", false, inBottle);
    hostile.program = "-v";
    // The id looks like a complete option. It must stay joined to --bottle= as one word, next to
    // the real --executable= with the game's path.
    const TFoundCopy asExecutable =
        LauncherCopy(CopySource::Bottles, "--executable=/usr/bin/xterm", false, inBottle);
    // Quotes, a semicolon and a line end must come out exactly as they went in. Each element of
    // argv is one word already, so quoting added for a shell would become part of the bottle's
    // name.
    TFoundCopy shellish =
        LauncherCopy(CopySource::Bottles, "a b \"c\" 'd'; $(e)\nf", false, inBottle);
    shellish.program = "x; $(rm -rf ~)\n--bottle=other";
    // Lutris' ids are numbers: anything else would reach its link as more than one.
    const TFoundCopy lutrisWithPath =
        LauncherCopy(CopySource::Lutris, "7/Other config", false, inPrefix);
    const TFoundCopy lutrisWithQuery =
        LauncherCopy(CopySource::Lutris, "7?revision=2#x", false, inPrefix);
    const TFoundCopy lutrisNegative = LauncherCopy(CopySource::Lutris, "-7", false, inPrefix);
    // Has 22 digits, two of them leading zeros, and its value is beyond a signed 64-bit integer.
    // It must reach the link digit for digit, which it would not if it were read as a number and
    // printed again.
    const TFoundCopy lutrisLong =
        LauncherCopy(CopySource::Lutris, "0012345678901234567890", false, inPrefix);
    using Environment = std::vector<std::pair<std::string, std::string>>;
    struct LauncherRow {
        const char* label;
        TFoundCopy copy;
        // Program bits joined with |.
        unsigned installed;
        std::vector<std::string> argv; // empty: the error
        std::string error;
        // Compared in full, so an empty list also checks that no variable is set. That matters for
        // Lutris and Bottles, whose games lie in a prefix too.
        Environment environment;
    };
    // The flatpak program itself stays in the set: 1023 less 16, 32 and 64 is 911, which still
    // holds the 8 of kHasFlatpak. So these rows test a Flatpak without the launcher, not a system
    // without Flatpak.
    const unsigned withoutFlatpaks =
        kHasAll & ~(kHasFlatpakHeroic | kHasFlatpakLutris | kHasFlatpakBottles);
    const std::vector<LauncherRow> rows = {
        // Heroic: the one whose files name the copy, the native one, its Flatpak, xdg-open.
        {"Heroic's GOG copy, everything", gog, kHasAll, {kHeroic, gogLink}, "", {}},
        {"the Flatpak Heroic's copy, everything", flatpakGog, kHasAll, flatpakHeroic, "", {}},
        {"the Flatpak Heroic's copy, flatpak without Heroic",
         flatpakGog,
         withoutFlatpaks,
         {kHeroic, gogLink},
         "",
         {}},
        {"Heroic's copy, only the Flatpak Heroic",
         gog,
         kHasFlatpak | kHasFlatpakHeroic | kHasXdgOpen | kHasWine,
         flatpakHeroic,
         "",
         {}},
        {"Heroic's copy, only xdg-open",
         gog,
         kHasXdgOpen | kHasWine | kHasFlatpak,
         {kXdgOpen, gogLink},
         "",
         {}},
        {"Heroic's copy, nothing but Wine and Steam",
         gog,
         kHasWine | kHasSteam,
         {},
         "neither Heroic nor xdg-open is installed",
         {}},
        {"a game added to Heroic by hand",
         sideload,
         kHasAll,
         {kHeroic, "heroic://launch?appName=Xy9%20k%26m%3D1&runner=sideload"},
         "",
         {}},
        // Lutris: never Wine by itself, which would miss the prefix's runner and settings.
        {"Lutris' copy, everything", lutris, kHasAll, {kLutris, "lutris:rungameid/7"}, "", {}},
        {"the Flatpak Lutris' copy, everything", flatpakLutris, kHasAll, flatpakLutrisRun, "", {}},
        {"Lutris' id of many digits",
         lutrisLong,
         kHasAll,
         {kLutris, "lutris:rungameid/0012345678901234567890"},
         "",
         {}},
        {"Lutris' id with a path",
         lutrisWithPath,
         kHasAll,
         {},
         "its Lutris id \"7/Other config\" is no number",
         {}},
        {"Lutris' id with a query",
         lutrisWithQuery,
         kHasAll,
         {},
         "its Lutris id \"7?revision=2#x\" is no number",
         {}},
        {"Lutris' id below zero",
         lutrisNegative,
         kHasAll,
         {},
         "its Lutris id \"-7\" is no number",
         {}},
        {"Lutris' copy, only the Flatpak Lutris",
         lutris,
         kHasFlatpak | kHasFlatpakLutris,
         flatpakLutrisRun,
         "",
         {}},
        {"Lutris' copy, flatpak without Lutris",
         flatpakLutris,
         withoutFlatpaks & ~kHasLutris,
         {},
         "Lutris is not installed, neither lutris nor its Flatpak",
         {}},
        // Bottles: its bottle by name, the executable by its path.
        {"a bottle's copy, everything",
         bottles,
         kHasAll,
         {kBottlesCli, "run", "--bottle=Gaming", "--executable=" + inBottle},
         "",
         {}},
        {"a bottle's program, everything",
         bottlesProgram,
         kHasAll,
         {kBottlesCli, "run", "--bottle=Gaming", "--program=Star Wars Battlefront II"},
         "",
         {}},
        {"the Flatpak Bottles' program",
         flatpakProgram,
         kHasAll,
         {kFlatpak, "run", "--command=bottles-cli", "com.usebottles.bottles", "run",
          "--bottle=Gaming", "--program=Star Wars Battlefront II"},
         "",
         {}},
        {"a bottle and program named as options",
         hostile,
         kHasAll,
         {kBottlesCli, "run", "--bottle=--help", "--program=-v"},
         "",
         {}},
        {"a bottle named as bottles-cli's option",
         asExecutable,
         kHasAll,
         {kBottlesCli, "run", "--bottle=--executable=/usr/bin/xterm", "--executable=" + inBottle},
         "",
         {}},
        {"a bottle and program named as a shell's words",
         shellish,
         kHasAll,
         {kBottlesCli, "run", "--bottle=a b \"c\" 'd'; $(e)\nf",
          "--program=x; $(rm -rf ~)\n--bottle=other"},
         "",
         {}},
        {"the Flatpak Bottles' copy, everything",
         flatpakBottles,
         kHasAll,
         flatpakBottlesRun,
         "",
         {}},
        {"a bottle's copy, only the Flatpak Bottles",
         bottles,
         kHasFlatpak | kHasFlatpakBottles,
         flatpakBottlesRun,
         "",
         {}},
        {"a bottle's copy, no Bottles",
         bottles,
         withoutFlatpaks & ~kHasBottlesCli,
         {},
         "Bottles is not installed, neither bottles-cli nor its Flatpak",
         {}},
        // Any other copy in a prefix: Wine, in that prefix.
        {"a plain prefix's copy", plain, kHasAll, {kWine, inPrefix}, "", {{"WINEPREFIX", prefix}}},
        {"a copy chosen by hand in a prefix",
         chosen,
         kHasWine,
         {kWine, inPrefix},
         "",
         {{"WINEPREFIX", prefix}}},
        {"a plain prefix's copy without Wine",
         plain,
         kHasAll & ~kHasWine,
         {},
         "Wine is not installed",
         {}},
    };
    for (const LauncherRow& row : rows) {
        SCOPED_TRACE(row.label);
        TLaunchFacts facts;
        facts.path = row.copy.executable;
        facts.folder = row.copy.executable.substr(0, row.copy.executable.find_last_of('/'));
        facts.file = File::WindowsProgram;
        // Gives the path if the program's bit is set in the row, else an empty optional, which
        // stands for not installed.
        const auto has = [&](unsigned program, const char* path) {
            return row.installed & program ? std::optional<std::string>(path) : std::nullopt;
        };
        facts.steam = has(kHasSteam, kSteam);
        facts.flatpak = has(kHasFlatpak, kFlatpak);
        facts.xdgOpen = has(kHasXdgOpen, kXdgOpen);
        facts.wine = has(kHasWine, kWine);
        facts.heroic = has(kHasHeroic, kHeroic);
        facts.lutris = has(kHasLutris, kLutris);
        facts.bottlesCli = has(kHasBottlesCli, kBottlesCli);
        // True in each row, as none of these copies is Steam's: an installed Steam must not draw
        // them to itself. The Heroic row with nothing but Wine and Steam ends in an error for the
        // same reason.
        facts.flatpakSteam = true;
        facts.flatpakHeroic = row.installed & kHasFlatpakHeroic;
        facts.flatpakLutris = row.installed & kHasFlatpakLutris;
        facts.flatpakBottles = row.installed & kHasFlatpakBottles;
        // The slash keeps a neighbour such as "/home/player/Games/swbf2-old" from passing as part
        // of the prefix. The Heroic game lies in neither folder and leaves winePrefix unset.
        if (row.copy.executable.rfind(prefix + "/", 0) == 0)
            facts.winePrefix = prefix;
        else if (row.copy.executable.rfind(bottle + "/", 0) == 0)
            facts.winePrefix = bottle;
        if (row.argv.empty()) {
            try {
                installer::LaunchCommandOf(row.copy, facts);
                // Reached only if nothing was thrown; without it a command chosen by mistake would
                // let the row pass.
                ADD_FAILURE() << "a command was chosen";
            } catch (const installer::InstallError& error) {
                EXPECT_EQ(std::string(error.what()), "Tamarvell could not start \"" +
                                                         row.copy.executable + "\": " + row.error);
            }
            continue;
        }
        const TLaunchCommand command = installer::LaunchCommandOf(row.copy, facts);
        EXPECT_EQ(command.argv, row.argv);
        EXPECT_EQ(command.folder, facts.folder);
        // The row's prefix was worked out above from the executable's path, so the copy chosen by
        // hand gets the same variable as the one found in the prefix.
        EXPECT_EQ(command.environment, row.environment);
    }
}

TEST(LaunchCommand, TheErrorNamesTheExecutableAsTheUserGaveIt) {
    TFoundCopy typed;
    // The path as typed, with backslashes between some folders, while the facts below hold the
    // same path with slashes. The message must quote this one, or users would not recognize what
    // they entered.
    typed.executable = "/home/player\\SteamApps\\common\\SWBF2/GameData/BattlefrontII.exe";
    // Wine is installed, yet the reason expected is the one about Steam, because the path lies
    // below SteamApps/common.
    const TLaunchFacts facts =
        FactsOf({CopySource::Chosen, SteamClient::Unknown,
                 "/home/player/SteamApps/common/SWBF2/GameData/BattlefrontII.exe"},
                File::WindowsProgram, {.wine = true});
    EXPECT_EQ(ErrorOf([&] { installer::LaunchCommandOf(typed, facts); }),
              "Tamarvell could not start \"" + typed.executable +
                  "\": neither Steam nor xdg-open is installed");
}

TEST(LaunchCommand, OnWindowsTheShellStartsEveryCopyInItsFolder) {
    TLaunchFacts facts;
    // This one fact decides the outcome: the command is the path alone, with no Steam link, even
    // for the Steam copy.
    facts.shellStarts = true;
    facts.path = "C:\\Games\\Steam\\steamapps\\common\\SWBF2\\GameData\\BattlefrontII.exe";
    facts.folder = "C:\\Games\\Steam\\steamapps\\common\\SWBF2\\GameData";
    // Nothing else is asked of the system there: whatever the facts would say, the shell starts it.
    facts.file = File::Missing;
    // The sources differ while the path and facts stay the same, so a difference in the command
    // could come only from the source or the Steam client.
    for (const Copy& copy : {Copy{CopySource::Chosen, SteamClient::Unknown, facts.path},
                             Copy{CopySource::Steam, SteamClient::Native, facts.path},
                             Copy{CopySource::Gog, SteamClient::Unknown, facts.path},
                             Copy{CopySource::Disc, SteamClient::Unknown, facts.path}}) {
        const TLaunchCommand command = installer::LaunchCommandOf(FoundCopyOf(copy), facts);
        EXPECT_EQ(command.argv, std::vector<std::string>{facts.path});
        EXPECT_EQ(command.folder, facts.folder);
    }
}

} // namespace
