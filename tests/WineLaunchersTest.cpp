// Finding the game's copies where Heroic, Lutris, Bottles and Wine prefixes keep it, in a fake
// home on real folders, and reading those launchers' files.

#include "installer/finding/WineLaunchers.h"
#include "SteamHome.h"
#include "TempFolder.h"
#include "WineHome.h"
#include "installer/finding/Bottles.h"
#include "installer/finding/Finders.h"
#include "installer/finding/Heroic.h"
#include "installer/finding/Lutris.h"
#include "installer/platform/Faults.h"
#include "installer/platform/Posix.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tamarvell::test {
namespace {

using installer::CopySource;
using installer::TFoundCopy;
using namespace std::chrono_literals;

// Compares in order, entry by entry. The expected executable is not stored in WineCopy but built
// from the folder, so the found path must also have the spelling used on disk.
void ExpectCopies(const std::vector<TFoundCopy>& found, const std::vector<WineCopy>& expected) {
    // ASSERT leaves just this function, so a wrong count keeps the loop from reading past the
    // shorter list while the calling test goes on. The lambda runs only when the check fails, and
    // lists the folders found.
    ASSERT_EQ(found.size(), expected.size()) << [&] {
        std::string folders;
        for (const TFoundCopy& copy : found)
            folders += "\n  " + copy.folder;
        return "found:" + folders;
    }();
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found[i].folder, expected[i].folder.string());
        EXPECT_EQ(found[i].source, expected[i].source);
        EXPECT_EQ(found[i].launcherId, expected[i].launcherId);
        EXPECT_EQ(found[i].flatpak, expected[i].flatpak);
        EXPECT_EQ(found[i].program, expected[i].program);
        EXPECT_EQ(found[i].executable,
                  (expected[i].folder / "GameData" / "BattlefrontII.exe").string());
    }
}

class WineFinder : public TempFolder {
  protected:
    // Every source's copy, found in the environment the home names.
    std::vector<TFoundCopy> FindIn(const WineHome& wine) {
        // The object has a name so that the environment it sets lasts through the search; a
        // temporary would be gone at the end of this statement.
        const ScopedHome scoped(wine.home, wine.configHome.string(), wine.dataHome.string(),
                                wine.winePrefix.string());
        // Half a minute is far more than these small folders need, so a busy machine does not make
        // a source drop out. The tests of stalled folders use one second.
        return installer::FindCopiesWithin(30s);
    }
    // A test that stops early at a failed ASSERT never reaches its own Unstall. Ending the stall
    // here, ahead of the base class, keeps it from lasting into the next test.
    void TearDown() override {
        installer::platform::faults::Unstall();
        TempFolder::TearDown();
    }
};

// Three entries name the GOG folder, two in Heroic's list and one in the Flatpak Lutris' database,
// yet the expected list has it once. The second search shows up an order or a result that changes
// from run to run.
TEST_F(WineFinder, FindsEachCopyOnceInTheSourcesOrder) {
    const WineHome wine(root);
    ExpectCopies(FindIn(wine), wine.copies);
    // Again: the same, in the same order.
    ExpectCopies(FindIn(wine), wine.copies);
}

// Runs the same home twice without the two variables: first with the files where the defaults do
// not look, then after moving them to where they do.
TEST_F(WineFinder, TheXdgFoldersDefaultToTheHomesOwn) {
    WineHome wine(root);
    {
        // Without XDG_CONFIG_HOME and XDG_DATA_HOME, ~/.config and ~/.local/share: here only the
        // Flatpaks' files and ~/.wine; Heroic names no prefix, and the GOG copy Heroic no longer
        // knows is the Flatpak Lutris'.
        const ScopedHome scoped(wine.home);
        ExpectCopies(installer::FindCopiesWithin(30s),
                     {wine.copies[2],
                      {wine.copies[0].folder, CopySource::Lutris, "9", true},
                      wine.copies[6],
                      wine.copies[7]});
    }
    // rename does not create the parent of its target, so .local has to exist first; .config lies
    // directly in the home.
    fs::create_directories(wine.home / ".local");
    fs::rename(wine.configHome, wine.home / ".config");
    fs::rename(wine.dataHome, wine.home / ".local" / "share");
    // The move changes the real path of what lay below the data folder, which among the copies is
    // the bottle Gaming: <home>/xdg-data/bottles/... becomes <home>/.local/share/bottles/.... The
    // launchers' own files name folders below Games, so they stay right without a change.
    for (WineCopy& copy : wine.copies) {
        const std::string folder = copy.folder.string();
        const std::string data = wine.dataHome.string();
        // True when the folder begins with the old data path. It is a comparison of text, and the
        // copies hold real paths, so it relies on the test's root being free of links.
        if (folder.rfind(data, 0) == 0)
            copy.folder = (wine.home / ".local" / "share").string() + folder.substr(data.size());
    }
    const ScopedHome scoped(wine.home);
    ExpectCopies(installer::FindCopiesWithin(30s), wine.copies);
}

TEST_F(WineFinder, SteamComesFirstAndKeepsACopyFoundTwice) {
    const SteamHome steam(root);
    WineHome wine(root);
    // Heroic's Flatpak was given the native Steam's copy by hand as well.
    WriteBytes(wine.flatpakHeroicConfig / "sideload_apps" / "library.json",
               "{\"games\": [{\"app_name\": \"again\", \"install\": {\"executable\": \"" +
                   (steam.games[0].folder / "GameData" / "BattlefrontII.exe").string() + "\"}}]}");
    const std::vector<TFoundCopy> found = FindIn(wine);
    // The sum leaves no room for the copy that was entered twice. Being fatal, this check also
    // guards the indexes and the iterator arithmetic below.
    ASSERT_EQ(found.size(), steam.games.size() + wine.copies.size());
    for (std::size_t i = 0; i < steam.games.size(); ++i) {
        EXPECT_EQ(found[i].folder, steam.games[i].folder.string());
        EXPECT_EQ(found[i].source, CopySource::Steam);
    }
    // What follows Steam's entries must equal the full list of the other sources, so the duplicate
    // neither takes a place nor changes the order.
    ExpectCopies({found.begin() + static_cast<std::ptrdiff_t>(steam.games.size()), found.end()},
                 wine.copies);
}

// Starts from an executable's path and asks which source it belongs to. The launcher id and the
// flatpak flag have to agree with what the search reports for the same folder.
TEST_F(WineFinder, EachCopyIsKnownForLaunchByTheSourceThatFoundItFirst) {
    const WineHome wine(root);
    const ScopedHome scoped(wine.home, wine.configHome.string(), wine.dataHome.string(),
                            wine.winePrefix.string());
    for (const WineCopy& expected : wine.copies) {
        SCOPED_TRACE(expected.folder);
        // Named as the user may choose it: in another case, through a link.
        const std::string chosen = (expected.folder / "GameData" / "BattlefrontII.exe").string();
        const TFoundCopy copy = installer::CopyOf(chosen, 30s);
        EXPECT_EQ(copy.executable, chosen);
        EXPECT_EQ(copy.folder, expected.folder.string());
        EXPECT_EQ(copy.source, expected.source);
        EXPECT_EQ(copy.launcherId, expected.launcherId);
        EXPECT_EQ(copy.flatpak, expected.flatpak);
    }
    // The path through the link differs as text from the one Bottles leads to, so the bottle is
    // recognised only if both are brought to the same real folder.
    fs::create_directory_symlink(wine.copies[5].folder, root / "linked");
    EXPECT_EQ(installer::CopyOf((root / "linked" / "GameData" / "BattlefrontII.exe").string(), 30s)
                  .source,
              CopySource::Bottles);
    // A complete copy in a folder that no launcher names and no prefix holds: it is still
    // accepted, with Chosen as its source.
    const std::string elsewhere = AddGame(root / "elsewhere") / "GameData" / "BattlefrontII.exe";
    EXPECT_EQ(installer::CopyOf(elsewhere, 30s).source, CopySource::Chosen);
}

// A file of size bytes, quickly: the rest is a hole.
void WriteSparse(const fs::path& path, const std::string& start, std::uintmax_t size) {
    WriteBytes(path, start);
    fs::resize_file(path, size);
}

// Openers and closers balance, so the text is well formed and its depth is the one thing a parser
// can object to: a depth of 3 with square brackets gives [[[]]].
std::string Nested(std::size_t depth, char open, char close) {
    return std::string(depth, open) + std::string(depth, close);
}

// Each case spoils one file of an otherwise complete home and names the copies that must survive.
// The point is as much that the others stay, in their order, as that the spoiled one goes.
TEST_F(WineFinder, BrokenAndHugeFilesLeaveOutOnlyWhatTheyHold) {
    struct Case {
        const char* label;
        std::function<void(const WineHome&)> spoil;
        // The copies still found, as indexes into the home's copies (-1: the GOG copy as the
        // Flatpak Lutris' game; -2: Lutris' prefix as a plain prefix).
        std::vector<int> expected;
    };
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // Two things change when Heroic's GOG list is lost. The copy at 0 returns under the Flatpak
    // Lutris, and so moves behind the native Lutris' entries, and 8 vanishes because its prefix
    // was known just through a game in that list.
    const std::vector<int> withoutHeroicGog = {1, 2, 3, 4, -1, 5, 6, 7};
    // 3 and 4 lie below Games, where only rows of this database lead, so no other source takes
    // them over.
    const std::vector<int> withoutLutris = {0, 1, 2, 5, 6, 7, 8};
    const auto gogList = [](const WineHome& w) {
        return w.heroicConfig / "gog_store" / "installed.json";
    };
    const auto yaml = [](const WineHome& w) {
        return w.lutrisData / "games" / "star-wars-battlefront-ii-1700000000.yml";
    };
    const auto database = [](const WineHome& w) { return w.lutrisData / "pga.db"; };
    const std::vector<Case> cases = {
        {"Heroic's list cut short",
         [&](const WineHome& w) { WriteBytes(gogList(w), "{\"installed\": [{\"appName\": "); },
         withoutHeroicGog},
        {"Heroic's list of another shape",
         [&](const WineHome& w) { WriteBytes(gogList(w), "[{\"installed\": 3}]"); },
         withoutHeroicGog},
        {"Heroic's list nested too deep",
         [&](const WineHome& w) {
             WriteBytes(gogList(w), "{\"installed\": " + Nested(200000, '[', ']') + "}");
         },
         withoutHeroicGog},
        {"Heroic's list too large",
         [&](const WineHome& w) {
             // The original list followed by spaces is still valid JSON. Only its size, now above
             // the limit by the length of the list, can be the reason to refuse it.
             const std::string list = ReadBytes(gogList(w));
             WriteBytes(gogList(w), list + std::string(installer::kHeroicFileLimit, ' '));
         },
         withoutHeroicGog},
        {"Heroic's list a folder",
         [&](const WineHome& w) {
             fs::remove(gogList(w));
             fs::create_directories(gogList(w));
         },
         withoutHeroicGog},
        {"Heroic's game settings broken",
         [&](const WineHome& w) {
             // The settings file leads to the prefix and nothing else, so 8 is lost while the GOG
             // copy at 0, which comes from the list, stays.
             WriteBytes(w.heroicConfig / "GamesConfig" / "1421404701.json", "{\"1421404701\": {");
         },
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"Lutris' database random bytes",
         [&](const WineHome& w) { WriteBytes(database(w), Filler(64 * 1024, 7)); }, withoutLutris},
        {"Lutris' database cut short",
         [&](const WineHome& w) {
             // The first half still begins with SQLite's header, so this file looks like a
             // database at first and differs from the random bytes above.
             const std::string bytes = ReadBytes(database(w));
             WriteBytes(database(w), bytes.substr(0, bytes.size() / 2));
         },
         withoutLutris},
        {"Lutris' database too large",
         [&](const WineHome& w) {
             // Growing the file leaves the rows at its start as they were and adds zeros at the
             // end, so a reader that ignored the size could still come upon the games.
             fs::resize_file(database(w), installer::kLutrisDatabaseLimit + 4096);
         },
         withoutLutris},
        {"Lutris' games a view without end",
         [&](const WineHome& w) {
             // The old file goes first, because creating the table games a second time would fail.
             // The view then yields rows without end, each with installed as 0, so a query for
             // installed games never gets a match and a limit on the number of results would never
             // stop it.
             fs::remove(database(w));
             WriteLutrisDatabase(database(w), {},
                                 "DROP TABLE games; CREATE VIEW games AS WITH RECURSIVE r(id) AS "
                                 "(SELECT 1 UNION ALL SELECT id + 1 FROM r) SELECT id, "
                                 "0 AS installed, '' AS directory, '' AS configpath FROM r");
         },
         withoutLutris},
        {"a game's YAML broken: its prefix is searched",
         [&](const WineHome& w) { WriteBytes(yaml(w), "game: [exe\n  prefix: {\n"); }, all},
        {"a game's YAML nested too deep: its prefix is searched",
         [&](const WineHome& w) { WriteBytes(yaml(w), "game: " + Nested(100000, '[', ']')); }, all},
        {"a game's YAML too large: its prefix is searched",
         [&](const WineHome& w) {
             // The text at the start is valid and names another executable. If it were read
             // despite its size, the copy would be lost as in the next case; refused, it leaves
             // the prefix to be searched.
             WriteSparse(yaml(w), "game:\n  exe: x.exe\n", installer::kLutrisConfigLimit + 1);
         },
         all},
        {"a game's YAML names another executable: the prefix stays a plain one",
         [&](const WineHome& w) {
             // A readable exe is taken at its word: this Lutris entry starts something else, so
             // the game in its prefix is not offered as Lutris'. It comes back at the end of the
             // list as a plain prefix's copy.
             WriteBytes(yaml(w), "game:\n  exe: drive_c/windows/notepad.exe\n");
         },
         {0, 1, 2, 4, 5, 6, 7, 8, -2}},
        {"a bottle that is a file, a drive_c that is a file",
         [&](const WineHome& w) {
             // Two things a scan of the bottles' folder can trip over: an entry that is no folder,
             // and a bottle whose drive_c cannot be opened as one.
             WriteBytes(w.bottles / "A file", "not a bottle");
             fs::create_directories(w.bottles / "Broken");
             WriteBytes(w.bottles / "Broken" / "drive_c", "not a drive");
         },
         all},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.label);
        // Each case gets a root of its own, 0, 1, 2 and so on, so one spoiled home cannot affect
        // the next.
        const WineHome wine(root / std::to_string(i));
        c.spoil(wine);
        std::vector<WineCopy> expected;
        for (const int index : c.expected) {
            // The negative numbers stand for copies that exist in the home but are reported by
            // another source than in its own list, so the entry is put together here from the
            // folder and the new source.
            if (index == -1)
                expected.push_back({wine.copies[0].folder, CopySource::Lutris, "9", true});
            else if (index == -2)
                expected.push_back({wine.copies[3].folder, CopySource::WinePrefix, "", false});
            else
                expected.push_back(wine.copies[static_cast<std::size_t>(index)]);
        }
        ExpectCopies(FindIn(wine), expected);
    }
}

TEST_F(WineFinder, ASourceThatDoesNotAnswerIsLeftOutAlone) {
    const WineHome wine(root);
    // Everything in the native Bottles' folder waits, as on a dead network mount. The deadline
    // is Launch's own: long enough for the sources that answer on a loaded machine.
    installer::platform::faults::Stall(wine.bottles.string());
    {
        // The inner block ends this environment before FindIn sets its own further down.
        const ScopedHome scoped(wine.home, wine.configHome.string(), wine.dataHome.string(),
                                wine.winePrefix.string());
        // Only 5 is absent. WINEPREFIX also names a bottle below the stalled folder, so the search
        // of plain prefixes meets the same wait and still has to deliver 7 and 8. The Flatpak's
        // bottle at 6 lies elsewhere and is not held up.
        ExpectCopies(installer::FindCopiesWithin(1s),
                     {wine.copies[0], wine.copies[1], wine.copies[2], wine.copies[3],
                      wine.copies[4], wine.copies[6], wine.copies[7], wine.copies[8]});
        // Looking up one copy has to work in the same situation: the chosen file lies in the
        // Flatpak's bottle, and the stalled native folder must not keep it from being recognised.
        EXPECT_EQ(
            installer::CopyOf(wine.copies[6].folder / "GameData" / "BattlefrontII.exe", 1s).source,
            CopySource::Bottles);
    }
    installer::platform::faults::Unstall();
    // Once the folder answers again the full list is back, so a source that was given up once is
    // asked again by the next search.
    ExpectCopies(FindIn(wine), wine.copies);

    // A prefix Heroic names, on a disk that does not answer: only its copy is left out.
    const fs::path heroicPrefix = wine.copies[8].folder.parent_path().parent_path().parent_path();
    installer::platform::faults::Stall(heroicPrefix.string());
    {
        const ScopedHome scoped(wine.home, wine.configHome.string(), wine.dataHome.string(),
                                wine.winePrefix.string());
        // The range ends before index 8, so it holds the first eight copies, including the one in
        // ~/.wine, which has the same source as the stalled prefix.
        ExpectCopies(installer::FindCopiesWithin(1s),
                     {wine.copies.begin(), wine.copies.begin() + 8});
    }
    installer::platform::faults::Unstall();
}

TEST(HeroicFiles, GamesAndPrefixesAreReadAsHeroicWritesThem) {
    struct Case {
        const char* json;
        std::vector<installer::THeroicGame> gog, sideload;
    };
    // In the first list just two entries are usable: the others lack a field, have a number as the
    // path, hold a NUL character in it or are not objects. Where a key is given twice the last
    // value counts, so game 6 gets /g. Text that is cut short, empty, null or not UTF-8 gives
    // empty lists and no error.
    const std::vector<Case> cases = {
        {R"({"installed": [{"appName": "1", "install_path": "/a"}, {"appName": "2"},
             {"install_path": "/c"}, {"appName": "3", "install_path": 4},
             {"appName": "5", "install_path": "/e\u0000x"}, "text", {"appName": "6",
             "install_path": "/f", "install_path": "/g"}]})",
         {{"1", "/a"}, {"6", "/g"}},
         {}},
        // Heroic once kept the list as an object of entries.
        {R"({"installed": {"x": {"appName": "1", "install_path": "/a"}}})", {{"1", "/a"}}, {}},
        {R"({"games": [{"app_name": "s", "install": {"executable": "/g/x.exe"}},
             {"app_name": "t", "install": "/g"}, {"app_name": "u"}]})",
         {},
         {{"s", "/g/x.exe"}}},
        {"", {}, {}},
        {"{\"installed\": [", {}, {}},
        {"null", {}, {}},
        {"\xff\xfe{}", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Both readers get each text, which also checks that the GOG reader finds nothing in a
        // library of games added by hand, and the other way round.
        EXPECT_EQ(installer::HeroicGogGamesOf(c.json), c.gog);
        EXPECT_EQ(installer::HeroicSideloadGamesOf(c.json), c.sideload);
    }
    // The settings are looked up by the game's own id. An id that is not there, a prefix that is
    // no string and an entry that is no object all give no prefix.
    EXPECT_EQ(installer::HeroicWinePrefixOf(R"({"7": {"winePrefix": "/p"}})", "7"), "/p");
    EXPECT_EQ(installer::HeroicWinePrefixOf(R"({"7": {"winePrefix": "/p"}})", "8"), std::nullopt);
    EXPECT_EQ(installer::HeroicWinePrefixOf(R"({"7": {"winePrefix": 1}})", "7"), std::nullopt);
    EXPECT_EQ(installer::HeroicWinePrefixOf(R"({"7": "/p"})", "7"), std::nullopt);
}

TEST(LutrisFiles, TheYamlsGameExeAndPrefix) {
    struct Case {
        const char* yaml;
        const char* exe;
        const char* prefix;
    };
    // Only exe and prefix directly below the top-level game count: not those of wine, of a nested
    // mapping, of a list or of a second document. Aliases are not followed, so "game: *b" gives
    // nothing. The two values are independent: a list as the exe leaves it empty while the prefix
    // beside it is still read.
    const std::vector<Case> cases = {
        {"game:\n  exe: /g/x.exe\n  prefix: /p\nwine:\n  exe: /not/this\n", "/g/x.exe", "/p"},
        {"game: {exe: \"a b/x.exe\", args: [1, {exe: /nested}]}\n", "a b/x.exe", ""},
        {"system:\n  game:\n    exe: /deeper\nexe: /top\n", "", ""},
        {"? game\n: exe: /complex/key\n", "/complex/key", ""},
        {"game:\n  ? [exe]\n  : /a\n  exe: /b\n", "/b", ""},
        {"base: &b {exe: /x}\ngame: *b\n", "", ""},
        {"- game:\n    exe: /in/a/list\n", "", ""},
        {"game:\n  exe: [/list]\n  prefix: /p\n", "", "/p"},
        {"game:\n  exe: /x\n---\ngame:\n  prefix: /second/document\n", "/x", ""},
        {"game: [exe\n", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaml);
        const installer::TLutrisConfig config = installer::LutrisConfigOf(c.yaml);
        EXPECT_EQ(config.exe, c.exe);
        EXPECT_EQ(config.prefix, c.prefix);
    }
}

TEST(BottlesFiles, TheBottlesNameIsItsTopLevelOne) {
    // The name may contain spaces and stand plain or in quotes, and a Name further in, such as the
    // one below Parameters, is passed over even when it comes first.
    EXPECT_EQ(installer::BottleNameOf("Name: Gaming Rig\nPath: Gaming-Rig\n"), "Gaming Rig");
    EXPECT_EQ(installer::BottleNameOf("Parameters:\n  Name: inner\nName: 'outer'\n"), "outer");
    // From here on no name results: it is empty, a list, inside a top-level list, or in YAML that
    // does not parse.
    EXPECT_EQ(installer::BottleNameOf("Name: ''\n"), std::nullopt);
    EXPECT_EQ(installer::BottleNameOf("Name: [a]\n"), std::nullopt);
    EXPECT_EQ(installer::BottleNameOf("- Name: in a list\n"), std::nullopt);
    EXPECT_EQ(installer::BottleNameOf("Name: \"unterminated\n"), std::nullopt);
}

// Takes the unusual layouts as they are first, then changes one file at a time. Besides the copies
// expected, it checks that those to be left out stay out.
TEST_F(WineFinder, EachLaunchersOwnLayoutsAreReadAsItReadsThem) {
    struct Case {
        const char* label;
        std::function<void(const WineLayouts&)> change;
        // The copies found, as indexes into the layouts' copies (-1: the database lutris.conf
        // moved away from, read again).
        std::vector<int> expected;
    };
    // Indexes into WineLayouts' copies: 0 and 1 are Lutris', 2 to 9 Bottles' with the custom-path
    // one last, 10 to 13 the prefixes of Heroic's games.
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    const auto lutrisConf = [](const WineLayouts& w) {
        return w.home / ".config" / "lutris" / "lutris.conf";
    };
    const std::vector<Case> cases = {
        {"as the launchers wrote them", [](const WineLayouts&) {}, all},
        {"lutris.conf gone: the database in Lutris' data folder again",
         [&](const WineLayouts& w) { fs::remove(lutrisConf(w)); },
         {-1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"lutris.conf naming no database",
         [&](const WineLayouts& w) {
             // An empty value counts as none, and the one below services belongs to another
             // section. So the database in the data folder is read again and its single copy takes
             // the place of 0 and 1.
             WriteBytes(lutrisConf(w), "[lutris]\npga_path =\n\n[services]\npga_path = /no\n");
         },
         {-1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"lutris.conf naming a database that is not there",
         [&](const WineLayouts& w) {
             // A path that leads nowhere is different from no path: there is no return to the
             // usual database, and Lutris contributes nothing.
             WriteBytes(lutrisConf(w), "[lutris]\npga_path = " + (w.home / "gone.db").string());
         },
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"lutris.conf naming a relative database",
         [&](const WineLayouts& w) { WriteBytes(lutrisConf(w), "[lutris]\npga_path = pga.db\n"); },
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"Heroic's game settings gone: its game runs in config.json's prefix",
         [](const WineLayouts& w) {
             // Game 1111 now shares the default prefix with game 2222, so nothing leads to the
             // prefix tilde and 10 disappears; the copy in everyone is still listed once.
             fs::remove(w.home / ".config" / "heroic" / "GamesConfig" / "1111.json");
         },
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13}},
        {"Heroic's config.json gone: the shared prefix",
         [](const WineLayouts& w) { fs::remove(w.home / ".config" / "heroic" / "config.json"); },
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 12}},
        {"the custom-path bottle's folder gone: Bottles drops it",
         [](const WineLayouts& w) {
             // Four steps up from the game lead past LucasArts, Program Files and drive_c to the
             // bottle's own folder. The placeholder stays behind and now names a folder that is
             // gone.
             fs::remove_all(
                 w.copies[9].folder.parent_path().parent_path().parent_path().parent_path());
         },
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.label);
        const WineLayouts layouts(root / std::to_string(i));
        c.change(layouts);
        std::vector<WineCopy> expected;
        for (const int index : c.expected) {
            // The id 5 is that of the one row in the database at the usual place, and leftOut[0]
            // is the folder it names.
            if (index == -1)
                expected.push_back({layouts.leftOut[0], CopySource::Lutris, "5", false});
            else
                expected.push_back(layouts.copies[static_cast<std::size_t>(index)]);
        }
        const ScopedHome scoped(layouts.home);
        const std::vector<TFoundCopy> found = installer::FindCopiesWithin(30s);
        // A mismatch here ends ExpectCopies and not the test, so the loop below still runs and
        // reports a copy that should have been left out by its path.
        ExpectCopies(found, expected);
        for (const TFoundCopy& copy : found) {
            for (const fs::path& left : layouts.leftOut) {
                // In the cases that begin with -1 the copy from the usual database is expected, so
                // this one folder is exempt there; the rest of leftOut is still checked.
                if (!(c.expected.front() == -1 && left == layouts.leftOut[0])) {
                    EXPECT_NE(copy.folder, left.string());
                }
            }
        }
    }
}

TEST_F(WineFinder, ABottleElsewhereThatDoesNotAnswerIsLeftOutAlone) {
    const WineLayouts layouts(root);
    const ScopedHome scoped(layouts.home);
    // The custom-path bottle's disk waits, as a dead network mount or a drive gone to sleep.
    const fs::path elsewhere = layouts.copies[9].folder.parent_path().parent_path().parent_path();
    installer::platform::faults::Stall(elsewhere.string());
    std::vector<WineCopy> expected = layouts.copies;
    // Index 9 is the custom-path bottle. The other bottles, which belong to the same launcher,
    // must still arrive within the second.
    expected.erase(expected.begin() + 9);
    ExpectCopies(installer::FindCopiesWithin(1s), expected);
    installer::platform::faults::Unstall();
    ExpectCopies(installer::FindCopiesWithin(30s), layouts.copies);
}

TEST(HeroicFiles, TheDefaultPrefixAndTheHomeAsHeroicMakesThem) {
    // The value comes back with its "~" untouched, as expanding it is the job of a separate
    // function. It counts only as a string inside defaultSettings; one at the top level, or a
    // defaultSettings that is itself a string, gives nothing.
    EXPECT_EQ(
        installer::HeroicDefaultWinePrefixOf(
            R"({"defaultSettings": {"winePrefix": "~/P", "language": "en"}, "version": "v0"})"),
        "~/P");
    EXPECT_EQ(installer::HeroicDefaultWinePrefixOf(R"({"defaultSettings": {"language": "en"}})"),
              std::nullopt);
    EXPECT_EQ(installer::HeroicDefaultWinePrefixOf(R"({"winePrefix": "/top"})"), std::nullopt);
    EXPECT_EQ(installer::HeroicDefaultWinePrefixOf(R"({"defaultSettings": "/p"})"), std::nullopt);
    EXPECT_EQ(installer::HeroicDefaultWinePrefixOf("{\"defaultSettings\": {"), std::nullopt);
    struct Case {
        const char* path;
        const char* expanded;
    };
    // Heroic replaces the first "~" with the home, wherever it stands.
    for (const Case& c :
         {Case{"~", "/home/p"}, Case{"~/", "/home/p/"}, Case{"~/a", "/home/p/a"},
          Case{"~user/a", "/home/puser/a"}, Case{"/a/~/b", "/a//home/p/b"},
          Case{"~/a~b", "/home/p/a~b"}, Case{"/no/tilde", "/no/tilde"}, Case{"", ""}}) {
        SCOPED_TRACE(c.path);
        // The replacement works on plain text and does not tidy the path: "/a/~/b" becomes
        // "/a//home/p/b" with two slashes, and "~user/a" becomes "/home/puser/a". A second tilde
        // stays, as in "~/a~b".
        EXPECT_EQ(installer::ExpandedAsHeroic(c.path, "/home/p"), c.expanded);
    }
}

TEST(LutrisFiles, LutrisConfMovesTheDatabaseAsConfigParserReadsIt) {
    struct Case {
        const char* ini;
        std::optional<std::string> path; // "": moved to nothing Lutris could open
    };
    // Section names are matched with their case, keys without it, and "=" and ":" both separate.
    // An indented line continues the value above it, so the key below width is lost and "/a"
    // followed by "  b" gives two lines. "%%" means one percent sign; a single one or a %(home)s
    // that cannot be resolved gives an empty path. A key before the first section spoils the whole
    // file.
    const std::vector<Case> cases = {
        {"[lutris]\nwidth = 1200\npga_path = /d/pga.db\n\n[services]\ngog = True\n", "/d/pga.db"},
        {"[lutris]\nPGA_Path: /colon/pga.db  \n", "/colon/pga.db"},
        {"[lutris]\n  pga_path=/indented key\n", "/indented key"},
        {"[services]\npga_path = /other/section\n[lutris]\nwidth = 1\n", std::nullopt},
        {"[Lutris]\npga_path = /section/in/another/case\n", std::nullopt},
        {"pga_path = /before/any/section\n[lutris]\npga_path = /later\n", std::nullopt},
        {"[lutris]\npga_path =\n", std::nullopt},
        {"[lutris]\n# pga_path = /commented\n; pga_path = /too\n", std::nullopt},
        {"[lutris]\nwidth = 1\n  pga_path = /continues/width\n", std::nullopt},
        {"[lutris]\npga_path = /a\n  b\n\nwidth = 1\n", "/a\nb"},
        {"[lutris]\npga_path = /100%%/pga.db\n", "/100%/pga.db"},
        {"[lutris]\npga_path = /100%/pga.db\n", ""},
        {"[lutris]\npga_path = %(home)s/pga.db\n", ""},
        {"[lutris]\r\npga_path = /crlf/pga.db\r\n", "/crlf/pga.db"},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // The two kinds of nothing must stay apart: nullopt means that the setting does not move
        // the database, an empty string that it does, but to no usable place.
        EXPECT_EQ(installer::LutrisDatabasePathOf(c.ini), c.path);
    }
}

TEST(LutrisFiles, TheHomeAsPythonsExpanduserMakesIt) {
    // Root's home is asked of the system, since it need not be the same everywhere. The ASSERT
    // comes first because the cases below dereference the value.
    const std::optional<std::string> rootHome = installer::platform::posix::HomeOfUser("root");
    ASSERT_TRUE(rootHome) << "the user database has no root";
    struct Case {
        const char* path;
        const char* home;
        std::string expanded;
    };
    for (const Case& c : {Case{"~", "/home/p", "/home/p"}, Case{"~/", "/home/p", "/home/p/"},
                          Case{"~/a/b", "/home/p/", "/home/p/a/b"}, Case{"~", "/", "/"},
                          Case{"~/a", "/", "/a"}, Case{"~root/a", "/home/p", *rootHome + "/a"},
                          Case{"~nosuchuser-tamarvell/a", "/home/p", "~nosuchuser-tamarvell/a"},
                          Case{"a/~/b", "/home/p", "a/~/b"}, Case{"/a/~", "/home/p", "/a/~"},
                          Case{"", "/home/p", ""}}) {
        SCOPED_TRACE(c.path);
        // Only a tilde at the very start counts, unlike with Heroic. The home's closing slash is
        // not doubled: "~/a/b" with "/home/p/" gives "/home/p/a/b", and "~/a" with "/" gives "/a".
        // "~root" takes that user's own home, and an unknown user's path is left as it is.
        EXPECT_EQ(installer::ExpandedAsLutris(c.path, c.home), c.expanded);
    }
}

TEST(BottlesFiles, ProgramsAndPlaceholdersAsBottlesWritesThem) {
    // Four entries, each with its own oddity but the first: 0b has no path, 0c has no name, 0d is
    // marked as removed. The name below Parameters is there to show that just External_Programs is
    // read.
    const std::string yml = "External_Programs:\n"
                            "    0a:\n        executable: a.exe\n        name: First\n"
                            "        path: C:\\a\\a.exe\n"
                            "    0b:\n        name: No path\n"
                            "    0c:\n        path: /no/name\n"
                            "    0d:\n        name: '-v'\n        path: /d/d.exe\n"
                            "        removed: true\n"
                            "Name: Gaming\nParameters:\n    name: not a program\n";
    // An entry without a path is kept with an empty one, an entry without a name is dropped, and
    // the removed mark makes no difference. The order is that of the file.
    EXPECT_EQ(installer::BottleProgramsOf(yml),
              (std::vector<installer::TBottleProgram>{
                  {"First", "C:\\a\\a.exe"}, {"No path", ""}, {"-v", "/d/d.exe"}}));
    // No programs come from an empty mapping, a list in its place or YAML that does not parse.
    EXPECT_TRUE(installer::BottleProgramsOf("External_Programs: {}\n").empty());
    EXPECT_TRUE(installer::BottleProgramsOf("External_Programs:\n- name: listed\n").empty());
    EXPECT_TRUE(installer::BottleProgramsOf("External_Programs:\n    0a: {name: [x\n").empty());
    EXPECT_EQ(installer::PlaceholderPathOf("Path: /mnt/Other Disk/Bottle\n"),
              "/mnt/Other Disk/Bottle");
    // A placeholder whose Path is absent, empty or nested gives no folder, which is the case the
    // Broken-Placeholder bottle of WineLayouts has on disk.
    EXPECT_EQ(installer::PlaceholderPathOf("{}\n"), std::nullopt);
    EXPECT_EQ(installer::PlaceholderPathOf("Path: ''\n"), std::nullopt);
    EXPECT_EQ(installer::PlaceholderPathOf("Inner:\n  Path: /x\n"), std::nullopt);
}

TEST_F(WineFinder, LutrisDatabaseGivesItsInstalledGamesInIdOrderUpToItsCap) {
    // Out of order, with 2 not installed and 3 without directory or configuration. The last is
    // still expected in the result, so empty fields alone do not drop a game at this stage.
    std::vector<LutrisRow> rows = {{5, "/e", 1, "e-1"}, {2, "/b", 0, "b-1"}, {3, "", 1, ""}};
    // Adds ten rows more than the limit. With 3 and 5 that makes twelve installed games too many,
    // so the cap has to cut the list, and it cuts at the high ids.
    for (int id = 100; id < 100 + static_cast<int>(installer::kLutrisRowLimit) + 10; ++id)
        rows.push_back({id, "/many", 1, "many"});
    WriteLutrisDatabase(root / "pga.db", rows);
    const std::vector<installer::TLutrisGame> games =
        installer::LutrisGamesOf(ReadBytes(root / "pga.db"));
    ASSERT_EQ(games.size(), installer::kLutrisRowLimit);
    // The ids come back as text but are sorted as numbers: as text, "100" would stand before "3".
    EXPECT_EQ(games[0], (installer::TLutrisGame{"3", "", ""}));
    EXPECT_EQ(games[1], (installer::TLutrisGame{"5", "/e", "e-1"}));
    EXPECT_EQ(games[2], (installer::TLutrisGame{"100", "/many", "many"}));
    // The file itself is never written: not even a journal beside it.
    EXPECT_EQ(Listing(root), (std::vector<std::string>{"pga.db"}));
    // No bytes at all, and the beginning of a header with nothing after it, both give an empty
    // list and no error.
    EXPECT_TRUE(installer::LutrisGamesOf("").empty());
    EXPECT_TRUE(installer::LutrisGamesOf("SQLite format 3").empty());
}

} // namespace
} // namespace tamarvell::test
