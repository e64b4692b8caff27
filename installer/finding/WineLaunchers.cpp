/*
 * Finds copies of the game that Linux launchers and Wine prefixes hold, without letting one slow
 * disk stall the rest. StartWineSearch asks one worker per launcher location and one per plain
 * prefix; FinishWineSearch waits for them, asks further workers for the prefixes the launchers
 * name, and merges what was answered by the deadline. The searches share one process-wide lock,
 * held while answers are requested, waited on and read. The order of the launchers list runs
 * through everything: it indexes the named prefixes and decides which launcher keeps a copy that
 * several know.
 */
#include "WineLaunchers.h"

#include "Bottles.h"
#include "Heroic.h"
#include "Lutris.h"
#include "WinePrefixes.h"
#include "Workers.h"
#include "installer/platform/Folders.h"
#include "installer/platform/Paths.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace installer {

namespace {

// These are appended to the home folder, so each starts with a slash and home must not end with
// one.
constexpr const char* kFlatpakHeroicConfig = "/.var/app/com.heroicgameslauncher.hgl/config/heroic";
constexpr const char* kFlatpakLutrisData = "/.var/app/net.lutris.Lutris/data/lutris";
constexpr const char* kFlatpakLutrisConfig = "/.var/app/net.lutris.Lutris/config/lutris";
constexpr const char* kFlatpakBottles = "/.var/app/com.usebottles.bottles/data/bottles/bottles";

// The most bottles, games' settings files and named prefixes one search looks into.
constexpr std::size_t kBottleLimit = 256;
// AskHeroic applies this to positions in its list of names, skipped ones included. AskLutris
// counts only games whose settings name is a plain file name, and games past the limit are still
// searched by their directory.
constexpr std::size_t kGameConfigLimit = 256;
constexpr std::size_t kNamedPrefixLimit = 64; // by launcher

// "/games//" becomes "/games", while "/" and an empty path stay as they are. Stripped paths can
// take "/name" behind them and compare equal as text.
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The check for an empty path comes first because front() needs a character. Relative paths are
// refused, as they would depend on the process's working folder.
bool Usable(const std::string& path) {
    return !path.empty() && path.front() == '/' && platform::IsUsablePath(path) &&
           path.find('\0') == std::string::npos;
}

// A name that stays one file name inside its folder.
bool IsFileName(const std::string& name) {
    // The length 3 keeps the zero byte in the set of refused characters; without it the string
    // would end after the backslash. Names from launcher files are joined into paths, so "../x"
    // must not get through.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// A file of at most limit bytes, whole; none when it is larger or cannot be read.
std::optional<std::string> WholeFile(const std::string& path, std::size_t limit) {
    // One byte more than the limit is asked for, so that a file of exactly limit bytes is accepted
    // and a longer one is noticed rather than parsed cut short.
    std::optional<std::string> text = platform::ReadFileStart(path, limit + 1);
    if (text && text->size() > limit)
        return std::nullopt;
    return text;
}

// The folder is stored as given, and FinishWineSearch compares it as text to drop duplicates, so
// callers must pass the same spelling for the same folder.
TFoundCopy CopyAt(const std::string& folder, CopySource source, const std::string& launcherId,
                  bool flatpak) {
    TFoundCopy copy;
    copy.executable = platform::GamePath(folder + "/GameData/BattlefrontII.exe");
    copy.folder = folder;
    copy.source = source;
    copy.launcherId = launcherId;
    copy.flatpak = flatpak;
    return copy;
}

// What one worker found: copies, and the Wine prefixes its launcher names.
struct TAnswer {
    // The copies count only once this is true; until then FinishWineSearch leaves the whole answer
    // out.
    bool done = false;
    std::vector<TFoundCopy> copies;
    std::vector<std::string> prefixes;
};

// As the Steam finder's: a folder is asked by one worker at a time, so that searches meeting a
// disk that does not answer add no threads. Never destroyed: a worker may outlive every search.
TWorkerLock& WorkersLock() {
    static TWorkerLock* const lock = new TWorkerLock;
    return *lock;
}

// Built on WorkersLock(), the same lock FinishWineSearch waits on, so one wait covers launchers
// and prefixes alike.
TWorkers<TAnswer>& Workers() {
    static TWorkers<TAnswer>* const workers = new TWorkers<TAnswer>(WorkersLock());
    return *workers;
}

// The answer of the worker that runs work for key, started unless one is still at it; nothing
// is found where work throws. Called with the lock held.
template <class Work> std::shared_ptr<TAnswer> Ask(const std::string& key, Work work) {
    return Workers().Ask(key, std::move(work));
}

// GOG games are added before the sideloaded ones, and that order survives into the result: a
// folder in both lists keeps its GOG entry.
TAnswer AskHeroic(const std::string& config, bool flatpak) {
    TAnswer answer;
    std::vector<std::string> appNames;
    if (const auto text = WholeFile(config + "/gog_store/installed.json", kHeroicFileLimit)) {
        for (const THeroicGame& game : HeroicGogGamesOf(*text)) {
            // The name is kept even when the game's own path holds no copy, since its Wine prefix
            // may still hold one.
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
    // Each game's own settings name its Wine prefix, where other copies may be installed.
    for (std::size_t i = 0; i < appNames.size() && i < kGameConfigLimit; ++i) {
        if (!IsFileName(appNames[i]))
            continue;
        const auto text =
            WholeFile(config + "/GamesConfig/" + appNames[i] + ".json", kHeroicFileLimit);
        if (!text)
            continue;
        if (const auto prefix = HeroicWinePrefixOf(*text, appNames[i]))
            answer.prefixes.push_back(WithoutTrailingSlashes(*prefix));
    }
    return answer;
}

// Each game is looked up by its settings file first and by its directory otherwise. Without a
// readable database nothing is found, even if settings files exist.
TAnswer AskLutris(const std::string& data, const std::string& config, bool flatpak) {
    TAnswer answer;
    const auto database = WholeFile(data + "/pga.db", kLutrisDatabaseLimit);
    if (!database)
        return answer;
    std::size_t configsRead = 0;
    for (const TLutrisGame& game : LutrisGamesOf(*database)) {
        const std::string directory = WithoutTrailingSlashes(game.directory);
        // Stays at its defaults when no settings file is read; an empty exe then sends the search
        // to the directory.
        TLutrisConfig settings;
        // Newer Lutris keeps the games' settings beside its database, older in its config.
        if (IsFileName(game.configPath) && configsRead++ < kGameConfigLimit) {
            // The first file that can be read wins, whatever it contains; the second folder is
            // tried only when the first has no readable file within the limit.
            for (const std::string& games : {data + "/games/", config + "/games/"}) {
                if (const auto text =
                        WholeFile(games + game.configPath + ".yml", kLutrisConfigLimit)) {
                    settings = LutrisConfigOf(*text);
                    break;
                }
            }
        }
        if (Usable(settings.prefix))
            answer.prefixes.push_back(WithoutTrailingSlashes(settings.prefix));
        // A game's directory may itself be a Wine prefix. It is then also named as one, so that
        // other copies in it are found; those this game already yields are dropped in
        // FinishWineSearch.
        const bool prefix = HasDriveC(directory);
        if (prefix)
            answer.prefixes.push_back(directory);
        std::vector<std::string> folders;
        if (!settings.exe.empty()) {
            // A relative exe is taken from the game's directory: "bin/a.exe" in "/g/sw" gives
            // "/g/sw/bin/a.exe". An exe that leads to no game folder ends the lookup for this
            // game, with no search of its directory.
            const std::string exe =
                settings.exe.front() == '/' ? settings.exe : directory + "/" + settings.exe;
            if (std::string folder = GameFolderOfExecutable(exe); !folder.empty())
                folders.push_back(std::move(folder));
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

TAnswer AskBottles(const std::string& bottles, bool flatpak) {
    TAnswer answer;
    const std::vector<std::string> names = platform::SubFolders(bottles);
    // The limit counts every subfolder, including those skipped as unusable or without a copy.
    for (std::size_t i = 0; i < names.size() && i < kBottleLimit; ++i) {
        if (!platform::IsUsablePath(names[i]))
            continue;
        const std::string bottle = bottles + "/" + names[i];
        const std::vector<std::string> folders = GameFoldersInPrefix(bottle);
        if (folders.empty())
            continue;
        // bottles-cli takes the bottle's name, which its folder's may only resemble.
        std::string name = names[i];
        // The folder's name stays when the file is missing, too large or gives no name.
        if (const auto text = WholeFile(bottle + "/bottle.yml", kBottleConfigLimit))
            name = BottleNameOf(*text).value_or(name);
        for (const std::string& folder : folders)
            answer.copies.push_back(CopyAt(folder, CopySource::Bottles, name, flatpak));
    }
    return answer;
}

// The prefixes' copies, in their order, on one worker.
std::shared_ptr<TAnswer> AskPrefixes(const std::vector<std::string>& prefixes) {
    // The zero byte ends each prefix, which Usable guarantees holds none itself. Without it the
    // lists {"/a/b"} and {"/a", "/b"} would share the key "prefixes:/a/b" and so one answer.
    std::string key = "prefixes:";
    for (const std::string& prefix : prefixes)
        key += prefix + '\0';
    // The list is captured by value because the worker may outlive the caller and its vector.
    return Ask(key, [prefixes] {
        TAnswer answer;
        for (const std::string& prefix : prefixes) {
            for (const std::string& folder : GameFoldersInPrefix(prefix))
                answer.copies.push_back(CopyAt(folder, CopySource::WinePrefix, "", false));
        }
        return answer;
    });
}

// "/a/b" gives "/a"; "/a", or a path without a slash, gives "/".
std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

} // namespace

struct TWineSearch {
    std::vector<std::shared_ptr<TAnswer>> launchers; // in the order of their copies
    // The plain prefixes' answers: $WINEPREFIX and ~/.wine, then those each launcher names, in
    // the launchers' order whichever answers first.
    std::vector<std::vector<std::shared_ptr<TAnswer>>> prefixes;
    // Kept across the passes of FinishWineSearch, so that a launcher's prefixes are asked once and
    // not at each wake-up.
    std::vector<bool> named; // by launcher: its prefixes are asked
};

TWineHomes WineHomesOfEnvironment() {
    TWineHomes homes;
    homes.home = WithoutTrailingSlashes(platform::HomeFolder());
    if (!Usable(homes.home))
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
    // The empty search has nothing to wait for, so FinishWineSearch returns no copies at once.
    if (!Usable(homes.home))
        return search;
    const std::string home = homes.home;
    const std::string heroic = homes.configHome + "/heroic";
    const std::string flatpakHeroic = home + kFlatpakHeroicConfig;
    const std::string lutrisData = homes.dataHome + "/lutris";
    const std::string lutrisConfig = homes.configHome + "/lutris";
    const std::string flatpakLutrisData = home + kFlatpakLutrisData;
    const std::string flatpakLutrisConfig = home + kFlatpakLutrisConfig;
    const std::string bottles = homes.dataHome + "/bottles/bottles";
    const std::string flatpakBottles = home + kFlatpakBottles;

    // Taken once for all the requests below, as Ask and AskPrefixes need it held.
    const std::unique_lock<std::mutex> hold(WorkersLock().mutex);
    search->launchers = {
        Ask("heroic:" + heroic, [heroic] { return AskHeroic(heroic, false); }),
        Ask("heroic:" + flatpakHeroic, [flatpakHeroic] { return AskHeroic(flatpakHeroic, true); }),
        Ask("lutris:" + lutrisData,
            [lutrisData, lutrisConfig] { return AskLutris(lutrisData, lutrisConfig, false); }),
        Ask("lutris:" + flatpakLutrisData,
            [flatpakLutrisData, flatpakLutrisConfig] {
                return AskLutris(flatpakLutrisData, flatpakLutrisConfig, true);
            }),
        Ask("bottles:" + bottles, [bottles] { return AskBottles(bottles, false); }),
        Ask("bottles:" + flatpakBottles,
            [flatpakBottles] { return AskBottles(flatpakBottles, true); }),
    };
    search->named.resize(search->launchers.size());
    // Slot 0 is for the plain prefixes and slot 1 + i for those launcher i names.
    search->prefixes.resize(1 + search->launchers.size());
    std::vector<std::string> prefixes;
    if (homes.winePrefix)
        prefixes.push_back(*homes.winePrefix);
    prefixes.push_back(home + "/.wine");
    // Drops the second request when WINEPREFIX is ~/.wine itself. Only the text is compared; links
    // to the same prefix are sorted out later by the copies' folders.
    std::set<std::string> asked;
    for (const std::string& prefix : prefixes) {
        if (Usable(prefix) && asked.insert(prefix).second)
            search->prefixes[0].push_back(AskPrefixes({prefix}));
    }
    return search;
}

std::vector<TFoundCopy> FinishWineSearch(TWineSearch& search,
                                         std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> hold(WorkersLock().mutex);
    // The prefixes a launcher names are asked as soon as it answers.
    for (;;) {
        // Worked out anew on each pass. The prefixes are checked after the launchers' loop, so
        // those just asked for the last launcher still keep the search waiting.
        bool done = true;
        for (std::size_t i = 0; i < search.launchers.size(); ++i) {
            const TAnswer& launcher = *search.launchers[i];
            done = done && launcher.done;
            if (!launcher.done || search.named[i])
                continue;
            search.named[i] = true;
            // A launcher keeps its prefixes side by side: those in one folder are asked on one
            // worker, and one folder that does not answer is left out alone.
            std::vector<std::pair<std::string, std::vector<std::string>>> byFolder;
            std::set<std::string> asked;
            for (const std::string& prefix : launcher.prefixes) {
                if (asked.size() >= kNamedPrefixLimit)
                    break;
                if (!Usable(prefix) || !asked.insert(prefix).second)
                    continue;
                const std::string folder = ParentOf(prefix);
                // A linear search in a vector keeps the folders in the order the launcher named
                // them: "/p/a", "/q/c", "/p/b" become "/p" with two prefixes, then "/q" with one.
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
        // At least one pass runs before any wait, so answers already there count even when the
        // deadline is past.
        if (done || !WorkersLock().Wait(hold, deadline))
            break;
    }
    std::vector<TFoundCopy> copies;
    std::set<std::string> seen;
    // Launchers go before all prefixes, so a copy found both ways keeps the launcher's id and
    // source.
    std::vector<std::shared_ptr<TAnswer>> answers = search.launchers;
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
