#include "WineLaunchers.h"

#include "Bottles.h"
#include "Heroic.h"
#include "LauncherPaths.h"
#include "Lutris.h"
#include "WinePrefixes.h"
#include "Workers.h"
#include "installer/platform/Folders.h"
#include "installer/platform/Paths.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>

namespace installer {

namespace {

constexpr const char* kFlatpakHeroicConfig = "/.var/app/com.heroicgameslauncher.hgl/config/heroic";
constexpr const char* kFlatpakLutrisData = "/.var/app/net.lutris.Lutris/data/lutris";
constexpr const char* kFlatpakLutrisConfig = "/.var/app/net.lutris.Lutris/config/lutris";
constexpr const char* kFlatpakBottlesData = "/.var/app/com.usebottles.bottles/data/bottles/bottles";

// The most bottles, games' settings files and named prefixes one search looks into.
constexpr std::size_t kBottleLimit = 256;
constexpr std::size_t kGameConfigLimit = 256;
constexpr std::size_t kNamedPrefixLimit = 64; // by launcher

// A name that stays one file name inside its folder.
bool IsFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// A file of at most limit bytes, whole; none when it is larger or cannot be read.
std::optional<std::string> WholeFile(const std::string& path, std::size_t limit) {
    std::optional<std::string> text = platform::ReadFileStart(path, limit + 1);
    if (text && text->size() > limit)
        return std::nullopt;
    return text;
}

TFoundCopy CopyAt(const std::string& folder, CopySource source, const std::string& launcherId,
                  bool flatpak, const std::string& program = {}) {
    TFoundCopy copy;
    copy.executable = platform::GamePath(folder + "/" + kExecutableInCopy);
    copy.folder = folder;
    copy.source = source;
    copy.launcherId = launcherId;
    copy.flatpak = flatpak;
    copy.program = program;
    return copy;
}

// A custom-path bottle: the folder its placeholder names, and that placeholder's folder's name.
struct TBottleElsewhere {
    std::string folder;
    std::string name;
};

// What one worker found: copies, the Wine prefixes its launcher names, and the bottles kept
// elsewhere, each asked on a worker of its own since another disk may not answer.
struct TAnswer {
    bool done = false;
    std::vector<TFoundCopy> copies;
    std::vector<std::string> prefixes;
    std::vector<TBottleElsewhere> bottles;
};

// As the Steam finder's: a folder is asked by one worker at a time, so that searches meeting a
// disk that does not answer add no threads.
TFinderWorkers<TAnswer>& Workers() {
    return Lasting<TFinderWorkers<TAnswer>>();
}

// The answer of the worker that runs work for key, started unless one is still at it; nothing
// is found where work throws. Called with the lock held.
template <class Work> std::shared_ptr<TAnswer> Ask(const std::string& key, Work work) {
    return Workers().workers.Ask(key, std::move(work));
}

TAnswer AskHeroic(const std::string& config, const std::string& home, bool flatpak) {
    TAnswer answer;
    std::vector<std::string> appNames;
    if (const auto text = WholeFile(config + "/gog_store/installed.json", kHeroicFileLimit)) {
        for (const THeroicGame& game : HeroicGogGamesOf(*text)) {
            appNames.push_back(game.appName);
            const std::string folder = GameFolderAt(WithoutTrailingSlashes(game.path));
            if (!folder.empty())
                answer.copies.push_back(
                    CopyAt(folder, CopySource::HeroicGog, game.appName, flatpak));
        }
    }
    if (const auto text = WholeFile(config + "/sideload_apps/library.json", kHeroicFileLimit)) {
        for (const THeroicGame& game : HeroicSideloadGamesOf(*text)) {
            appNames.push_back(game.appName);
            const std::string folder = GameFolderOfExecutable(game.path);
            if (!folder.empty())
                answer.copies.push_back(
                    CopyAt(folder, CopySource::HeroicSideload, game.appName, flatpak));
        }
    }
    if (appNames.empty())
        return answer;
    // A game without a prefix of its own runs in config.json's default, else in Heroic's
    // shared one (constants/paths.ts: sharedWinePrefix, below homedir(), which the Flatpak's
    // is too); game_config.ts getSettings.
    std::string fallback = home + "/Games/Heroic/Prefixes/shared";
    if (const auto text = WholeFile(config + "/config.json", kHeroicFileLimit)) {
        if (const auto prefix = HeroicDefaultWinePrefixOf(*text))
            fallback = ExpandedAsHeroic(*prefix, home);
    }
    // Each game's own settings name its Wine prefix, where other copies may be installed.
    for (std::size_t i = 0; i < appNames.size() && i < kGameConfigLimit; ++i) {
        if (!IsFileName(appNames[i]))
            continue;
        std::optional<std::string> prefix;
        if (const auto text =
                WholeFile(config + "/GamesConfig/" + appNames[i] + ".json", kHeroicFileLimit))
            prefix = HeroicWinePrefixOf(*text, appNames[i]);
        answer.prefixes.push_back(
            WithoutTrailingSlashes(prefix ? ExpandedAsHeroic(*prefix, home) : fallback));
    }
    return answer;
}

// The database lutris.conf names instead of data's pga.db: Lutris' settings.py reads lutris.conf
// from its config folder where that exists, else from its data folder. Empty where none can be
// read.
std::string LutrisDatabase(const std::string& data, const std::string& config) {
    const std::string settings = (platform::RealPath(config) ? config : data) + "/lutris.conf";
    if (const auto text = WholeFile(settings, kLutrisSettingsLimit)) {
        if (const auto moved = LutrisDatabasePathOf(*text))
            return IsUsableAbsolutePath(*moved) ? *moved : std::string();
    }
    return data + "/pga.db";
}

TAnswer AskLutris(const std::string& data, const std::string& config, const std::string& home,
                  bool flatpak) {
    TAnswer answer;
    const std::string path = LutrisDatabase(data, config);
    if (path.empty())
        return answer;
    const auto database = WholeFile(path, kLutrisDatabaseLimit);
    if (!database)
        return answer;
    std::size_t configsRead = 0;
    for (const TLutrisGame& game : LutrisGamesOf(*database)) {
        // Lutris expands "~" in each of these "just in case" (runner.py, wine.py).
        const std::string directory =
            WithoutTrailingSlashes(ExpandedAsLutris(game.directory, home));
        TLutrisConfig settings;
        // Newer Lutris keeps the games' settings beside its database, older in its config.
        if (IsFileName(game.configPath) && configsRead++ < kGameConfigLimit) {
            for (const std::string& games : {data + "/games/", config + "/games/"}) {
                if (const auto text =
                        WholeFile(games + game.configPath + ".yml", kLutrisConfigLimit)) {
                    settings = LutrisConfigOf(*text);
                    break;
                }
            }
        }
        const std::string winePrefix = ExpandedAsLutris(settings.prefix, home);
        if (IsUsableAbsolutePath(winePrefix))
            answer.prefixes.push_back(WithoutTrailingSlashes(winePrefix));
        const bool prefix = HasDriveC(directory);
        if (prefix)
            answer.prefixes.push_back(directory);
        std::vector<std::string> folders;
        if (!settings.exe.empty()) {
            // wine.py game_exe: an absolute exe as it is, else below the game's directory.
            const std::string exe = ExpandedAsLutris(settings.exe, home);
            if (exe.front() == '/' || !directory.empty()) {
                if (std::string folder =
                        GameFolderOfExecutable(exe.front() == '/' ? exe : directory + "/" + exe);
                    !folder.empty())
                    folders.push_back(std::move(folder));
            }
        } else if (prefix) {
            folders = GameFoldersInPrefix(directory);
        } else {
            folders = GameFoldersBelow(directory, kInstallDepth);
        }
        for (const std::string& folder : folders)
            answer.copies.push_back(CopyAt(folder, CopySource::Lutris, game.id, flatpak));
    }
    return answer;
}

// A program's path in the bottle as a Unix path: a Windows one (Bottles' WinePath.is_windows: a
// ":" or "\\" in it) through the bottle's drives, C: as drive_c (as Bottles' get_programs maps
// it), others through dosdevices as Wine does, each name in whatever case it has on disk; none
// when it is neither absolute nor a drive's.
std::optional<std::string> ProgramPathIn(const std::string& bottle, const std::string& path) {
    if (path.find_first_of(":\\") == std::string::npos)
        return path.front() == '/' ? std::optional<std::string>(path) : std::nullopt;
    if (path.size() < 3 || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':' ||
        (path[2] != '\\' && path[2] != '/'))
        return std::nullopt;
    const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
    std::string below = path.substr(3);
    std::replace(below.begin(), below.end(), '\\', '/');
    const std::string root =
        drive == 'c' ? bottle + "/drive_c" : bottle + "/dosdevices/" + drive + ":";
    return platform::GamePath(root + "/" + below);
}

// Whether bottles-cli takes name as given in one --option=name word: cli.py's run_program
// strips one pair of quotes around a bottle's name (the same one at each end) before it looks
// the bottle up, and argparse drops a value that is "--" alone.
bool BottlesCliTakes(const std::string& name) {
    return name != "--" &&
           !(name.front() == name.back() && (name.front() == '"' || name.front() == '\''));
}

// The copies of the bottle in folder, whose own folder in Bottles' is named folderName.
TAnswer AskBottle(const std::string& bottle, const std::string& folderName, bool flatpak) {
    TAnswer answer;
    // bottles-cli takes the bottle's name, which its folder's may only resemble.
    std::string name = folderName;
    std::vector<TBottleProgram> programs;
    if (const auto text = WholeFile(bottle + "/bottle.yml", kBottleConfigLimit)) {
        name = BottleNameOf(*text).value_or(name);
        programs = BottleProgramsOf(*text);
    }
    if (!BottlesCliTakes(name))
        return answer;
    // The programs added to the bottle first: bottles-cli runs the first of a name, so a later
    // one of the same name is started by its executable instead.
    std::set<std::string> programNames;
    for (const TBottleProgram& program : programs) {
        const bool first = programNames.insert(program.name).second;
        if (program.path.empty())
            continue;
        const auto executable = ProgramPathIn(bottle, program.path);
        if (!executable)
            continue;
        // cli.py matches a program's name as it is, quotes and all.
        const bool byName = first && program.name != "--";
        if (std::string folder = GameFolderOfExecutable(*executable); !folder.empty())
            answer.copies.push_back(CopyAt(folder, CopySource::Bottles, name, flatpak,
                                           byName ? program.name : std::string()));
    }
    for (const std::string& folder : GameFoldersInPrefix(bottle))
        answer.copies.push_back(CopyAt(folder, CopySource::Bottles, name, flatpak));
    return answer;
}

TAnswer AskBottles(const std::string& bottles, bool flatpak) {
    TAnswer answer;
    const std::vector<std::string> names = platform::SubFolders(bottles);
    for (std::size_t i = 0; i < names.size() && i < kBottleLimit; ++i) {
        if (!platform::IsUsablePath(names[i]))
            continue;
        const std::string bottle = bottles + "/" + names[i];
        // A bottle kept elsewhere leaves placeholder.yml in its stead, whose Path Bottles'
        // manager.py (check_bottles) takes as the bottle's folder; without one it drops it.
        const std::string placeholder = bottle + "/placeholder.yml";
        if (platform::IsRegularFile(placeholder)) {
            const auto text = WholeFile(placeholder, kBottleConfigLimit);
            const auto path = text ? PlaceholderPathOf(*text) : std::nullopt;
            if (path && IsUsableAbsolutePath(*path))
                answer.bottles.push_back({WithoutTrailingSlashes(*path), names[i]});
            continue;
        }
        TAnswer found = AskBottle(bottle, names[i], flatpak);
        answer.copies.insert(answer.copies.end(), found.copies.begin(), found.copies.end());
    }
    return answer;
}

// The prefixes' copies, in their order, on one worker.
std::shared_ptr<TAnswer> AskPrefixes(const std::vector<std::string>& prefixes) {
    std::string key = "prefixes:";
    for (const std::string& prefix : prefixes)
        key += prefix + '\0';
    return Ask(key, [prefixes] {
        TAnswer answer;
        for (const std::string& prefix : prefixes) {
            for (const std::string& folder : GameFoldersInPrefix(prefix))
                answer.copies.push_back(CopyAt(folder, CopySource::WinePrefix, "", false));
        }
        return answer;
    });
}

} // namespace

struct TWineSearch {
    std::vector<std::shared_ptr<TAnswer>> launchers; // in the order of their copies
    // The plain prefixes' answers: $WINEPREFIX and ~/.wine, then those each launcher names, in
    // the launchers' order whichever answers first.
    std::vector<std::vector<std::shared_ptr<TAnswer>>> prefixes;
    std::vector<bool> named;   // by launcher: its prefixes and bottles elsewhere are asked
    std::vector<bool> flatpak; // by launcher: its Flatpak's
    // By launcher: the answers of its bottles kept elsewhere, after its own.
    std::vector<std::vector<std::shared_ptr<TAnswer>>> bottles;
};

TWineHomes WineHomesOfEnvironment() {
    TWineHomes homes;
    homes.home = WithoutTrailingSlashes(platform::HomeFolder());
    if (!IsUsableAbsolutePath(homes.home))
        return {};
    homes.configHome = WithoutTrailingSlashes(
        platform::EnvironmentFolder("XDG_CONFIG_HOME").value_or(homes.home + "/.config"));
    homes.dataHome = WithoutTrailingSlashes(
        platform::EnvironmentFolder("XDG_DATA_HOME").value_or(homes.home + "/.local/share"));
    if (const auto prefix = platform::EnvironmentFolder("WINEPREFIX"))
        homes.winePrefix = WithoutTrailingSlashes(*prefix);
    return homes;
}

std::shared_ptr<TWineSearch> StartWineSearch(const TWineHomes& homes) {
    auto search = std::make_shared<TWineSearch>();
    if (!IsUsableAbsolutePath(homes.home))
        return search;
    const std::string home = homes.home;
    const std::string heroic = homes.configHome + "/heroic";
    const std::string flatpakHeroic = home + kFlatpakHeroicConfig;
    const std::string lutrisData = homes.dataHome + "/lutris";
    const std::string lutrisConfig = homes.configHome + "/lutris";
    const std::string flatpakLutrisData = home + kFlatpakLutrisData;
    const std::string flatpakLutrisConfig = home + kFlatpakLutrisConfig;
    const std::string bottles = homes.dataHome + "/bottles/bottles";
    const std::string flatpakBottles = home + kFlatpakBottlesData;

    const std::unique_lock<std::mutex> hold(Workers().lock.mutex);
    search->launchers = {
        Ask("heroic:" + heroic, [heroic, home] { return AskHeroic(heroic, home, false); }),
        Ask("heroic:" + flatpakHeroic,
            [flatpakHeroic, home] { return AskHeroic(flatpakHeroic, home, true); }),
        Ask("lutris:" + lutrisData,
            [lutrisData, lutrisConfig, home] {
                return AskLutris(lutrisData, lutrisConfig, home, false);
            }),
        Ask("lutris:" + flatpakLutrisData,
            [flatpakLutrisData, flatpakLutrisConfig, home] {
                return AskLutris(flatpakLutrisData, flatpakLutrisConfig, home, true);
            }),
        Ask("bottles:" + bottles, [bottles] { return AskBottles(bottles, false); }),
        Ask("bottles:" + flatpakBottles,
            [flatpakBottles] { return AskBottles(flatpakBottles, true); }),
    };
    search->named.resize(search->launchers.size());
    search->flatpak = {false, true, false, true, false, true};
    search->bottles.resize(search->launchers.size());
    search->prefixes.resize(1 + search->launchers.size());
    std::vector<std::string> prefixes;
    if (homes.winePrefix)
        prefixes.push_back(*homes.winePrefix);
    prefixes.push_back(home + "/.wine");
    std::set<std::string> asked;
    for (const std::string& prefix : prefixes) {
        if (IsUsableAbsolutePath(prefix) && asked.insert(prefix).second)
            search->prefixes[0].push_back(AskPrefixes({prefix}));
    }
    return search;
}

std::vector<TFoundCopy> FinishWineSearch(TWineSearch& search,
                                         std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> hold(Workers().lock.mutex);
    // The prefixes a launcher names are asked as soon as it answers.
    for (;;) {
        bool done = true;
        for (std::size_t i = 0; i < search.launchers.size(); ++i) {
            const TAnswer& launcher = *search.launchers[i];
            done = done && launcher.done;
            if (!launcher.done || search.named[i])
                continue;
            search.named[i] = true;
            for (const TBottleElsewhere& bottle : launcher.bottles) {
                const bool flatpak = search.flatpak[i];
                search.bottles[i].push_back(Ask(
                    std::string("bottle:") + (flatpak ? "flatpak:" : "") + bottle.folder,
                    [bottle, flatpak] { return AskBottle(bottle.folder, bottle.name, flatpak); }));
            }
            // A launcher keeps its prefixes side by side: those in one folder are asked on one
            // worker, and one folder that does not answer is left out alone.
            std::vector<std::pair<std::string, std::vector<std::string>>> byFolder;
            std::set<std::string> asked;
            for (const std::string& prefix : launcher.prefixes) {
                if (asked.size() >= kNamedPrefixLimit)
                    break;
                if (!IsUsableAbsolutePath(prefix) || !asked.insert(prefix).second)
                    continue;
                const std::string folder = ParentOf(prefix);
                auto group = std::find_if(byFolder.begin(), byFolder.end(),
                                          [&](const auto& entry) { return entry.first == folder; });
                if (group == byFolder.end())
                    group = byFolder.insert(byFolder.end(), {folder, {}});
                group->second.push_back(prefix);
            }
            for (const auto& [folder, prefixes] : byFolder)
                search.prefixes[1 + i].push_back(AskPrefixes(prefixes));
        }
        for (const auto& group : search.prefixes) {
            for (const auto& prefix : group)
                done = done && prefix->done;
        }
        for (const auto& group : search.bottles) {
            for (const auto& bottle : group)
                done = done && bottle->done;
        }
        if (done || !Workers().lock.Wait(hold, deadline))
            break;
    }
    std::vector<TFoundCopy> copies;
    std::set<std::string> seen;
    std::vector<std::shared_ptr<TAnswer>> answers;
    for (std::size_t i = 0; i < search.launchers.size(); ++i) {
        answers.push_back(search.launchers[i]);
        answers.insert(answers.end(), search.bottles[i].begin(), search.bottles[i].end());
    }
    for (const auto& group : search.prefixes)
        answers.insert(answers.end(), group.begin(), group.end());
    for (const auto& answer : answers) {
        if (!answer->done)
            continue;
        for (const TFoundCopy& copy : answer->copies) {
            if (seen.insert(copy.folder).second)
                copies.push_back(copy);
        }
    }
    return copies;
}

} // namespace installer
