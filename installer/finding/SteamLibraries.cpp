#include "SteamLibraries.h"

#include "KeyValues.h"
#include "LauncherPaths.h"
#include "Workers.h"
#include "installer/CaseInsensitive.h"
#include "installer/platform/Folders.h"
#include "installer/platform/Paths.h"
#include "installer/platform/Registry.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

namespace installer {

namespace {

struct THomeRoot {
    const char* belowHome;
    SteamClient client;
};

// ~/.steam/steam and ~/.steam/root are mostly links to the first; real paths tell. The Flatpak
// Steam kept its files in data/ before .local/share/, the Snap in its snap's common data.
constexpr THomeRoot kHomeRoots[] = {
    {"/.local/share/Steam", SteamClient::Native},
    {"/.steam/steam", SteamClient::Native},
    {"/.steam/root", SteamClient::Native},
    {"/.var/app/com.valvesoftware.Steam/.local/share/Steam", SteamClient::Flatpak},
    {"/.var/app/com.valvesoftware.Steam/data/Steam", SteamClient::Flatpak},
    {"/snap/steam/common/.local/share/Steam", SteamClient::Snap},
};

// Newer Steams keep the list in config/, older ones in steamapps/.
constexpr const char* kLibraryLists[] = {"config/libraryfolders.vdf",
                                         "steamapps/libraryfolders.vdf"};

struct TRoot {
    std::string path;
    SteamClient client;
};

bool IsNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// steamapps/common in whatever case the library has it.
std::string CommonFolder(const std::string& library) {
    return platform::PathBelow(library, "steamapps/common");
}

// The folder below library's steamapps/common/ that path lies in, spelled as in path; none when
// path lies elsewhere.
std::optional<std::string> CommonFolderOf(const std::string& path, const std::string& library) {
    std::string_view rest = path;
    const std::string prefix = library == "/" ? "/" : library + "/";
    if (rest.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    rest.remove_prefix(prefix.size());
    for (const std::string_view part : {"steamapps/", "common/"}) {
        if (!EqualsIgnoringCase(rest.substr(0, part.size()), part))
            return std::nullopt;
        rest.remove_prefix(part.size());
    }
    const std::size_t name = rest.find('/');
    if (rest.empty())
        return std::nullopt;
    return path.substr(0, path.size() - rest.size() + std::min(name, rest.size()));
}

} // namespace

std::vector<std::string> LibraryPathsOf(std::string_view vdf) {
    std::vector<std::string> paths;
    // Inside a numbered library's own section ("1" { ... }), and whether it gave its path.
    bool inLibrary = false;
    bool pathGiven = false;
    ReadKeyValues(vdf, [&](const TKeyValue& item) {
        switch (item.kind) {
        case TKeyValue::Kind::SectionStart:
            if (item.depth == 1) {
                inLibrary = IsNumber(item.key);
                pathGiven = false;
            }
            break;
        case TKeyValue::Kind::SectionEnd:
            if (item.depth == 1)
                inLibrary = false;
            break;
        case TKeyValue::Kind::Value: {
            const bool oldForm = item.depth == 1 && IsNumber(item.key);
            const bool newForm =
                item.depth == 2 && inLibrary && !pathGiven && EqualsIgnoringCase(item.key, "path");
            if ((oldForm || newForm) && item.value.find('\0') == std::string::npos)
                paths.push_back(item.value);
            pathGiven |= newForm;
            break;
        }
        }
    });
    return paths;
}

namespace {

// A game's folder as a library's worker found it.
struct TGameFolder {
    std::string folder;
    std::string executable;
    std::string real;
};

// What a worker has found so far. Every field is guarded by the workers' lock.
struct TRootAnswer {
    bool done = false;
    std::optional<std::string> real;
    std::vector<std::string> listed; // its own library, then those its lists name
};

struct TLibraryAnswer {
    bool done = false;
    bool resolved = false; // real is known, or known to be none
    std::optional<std::string> real;
    std::vector<TGameFolder> games;
};

struct TPathAnswer {
    bool done = false;
    std::optional<std::string> real;
};

// The roots, libraries and game paths share one lock and one pool, as a search waits on them
// together: a list of thousands of libraries is read by a few threads from its start, and one
// with no thread to spare finds nothing, as without Steam. A thread on a disk that does not
// answer has another started beside it after kStalled. Never destroyed: a worker may outlive
// every search.
constexpr std::chrono::milliseconds kStalled{100};

struct TSteamWorkers {
    TWorkerLock lock;
    TWorkerPool pool{lock, kSteamThreads, kMostSteamThreads, kStalled};
    TPooledWorkers<TRootAnswer> roots{pool};
    TPooledWorkers<TLibraryAnswer> libraries{pool};
    TPooledWorkers<TPathAnswer> paths{pool};
};

TSteamWorkers& Workers() {
    return Lasting<TSteamWorkers>();
}

// Runs update on an answer under the lock, and tells the searches.
template <class Update> void Report(Update update) {
    Workers().lock.Report(std::move(update));
}

void AskRoot(const std::string& path, TRootAnswer& answer) {
    const std::optional<std::string> real = platform::RealPath(path);
    if (!real)
        return;
    std::vector<std::string> listed{*real};
    for (const char* list : kLibraryLists) {
        const std::optional<std::string> text =
            platform::ReadFileStart(platform::PathBelow(*real, list), kLibraryListLimit);
        if (!text)
            continue;
        for (const std::string& library : LibraryPathsOf(*text)) {
            try {
                listed.push_back(platform::RecordedPath(library));
            } catch (...) {
                // A path the system cannot take names no library.
            }
        }
    }
    Report([&] {
        answer.real = real;
        answer.listed = std::move(listed);
    });
}

void AskLibrary(const std::string& path, TLibraryAnswer& answer) {
    const std::optional<std::string> real = platform::RealPath(path);
    Report([&] {
        answer.real = real;
        answer.resolved = true;
    });
    if (!real)
        return;
    const std::string common = CommonFolder(*real);
    // Each game's path is resolved from the open folder, not from the root again.
    const platform::TOpenFolder commonFolder(common);
    for (const std::string& name : platform::SubFolders(common)) {
        if (!platform::IsUsablePath(name))
            continue;
        const std::string folder = platform::PathBelow(common, name);
        const std::string executable = commonFolder.PathBelow(name + "/" + kExecutableInCopy);
        if (!platform::IsRegularFile(executable))
            continue;
        if (const std::optional<std::string> game = platform::RealPath(folder))
            Report([&] { answer.games.push_back({folder, executable, *game}); });
    }
}

// One search's answers in the lists' order: each root's, then the libraries it lists.
struct TSearch {
    std::vector<TRoot> paths;
    std::vector<std::shared_ptr<TRootAnswer>> roots;
    std::vector<std::vector<std::shared_ptr<TLibraryAnswer>>> libraries; // by root
    std::vector<bool> listed;                                            // by root
    std::vector<std::size_t> answered; // by root: its first library that is not answered enough
};

// The roots and libraries of home, each asked by a work of its own on the pool, each list from
// its start, until enough(search) holds of every library's answer or the deadline passes: a root
// or library that does not answer in time is left out alone. enough never becomes false again.
// Called and returns with the lock held, which is released while threads start.
template <class Enough>
TSearch Search(std::unique_lock<std::mutex>& hold, std::vector<TRoot> roots,
               const Deadline& deadline, Enough enough) {
    TSteamWorkers& workers = Workers();
    TSearch search;
    search.paths = std::move(roots);
    for (const TRoot& root : search.paths) {
        const std::string path = root.path;
        search.roots.push_back(
            workers.roots.Ask(path, 0, [path](TRootAnswer& answer) { AskRoot(path, answer); }));
    }
    search.libraries.resize(search.roots.size());
    search.listed.resize(search.roots.size());
    search.answered.resize(search.roots.size());
    workers.pool.Start(hold);
    for (;;) {
        bool allListed = true;
        bool asked = false;
        for (std::size_t i = 0; i < search.roots.size(); ++i) {
            if (search.listed[i] || !search.roots[i]->done) {
                allListed &= search.listed[i];
                continue;
            }
            search.listed[i] = true;
            asked = true;
            const std::vector<std::string>& listed = search.roots[i]->listed;
            for (std::size_t rank = 0; rank < listed.size(); ++rank) {
                const std::string& path = listed[rank];
                if (IsUsableAbsolutePath(path))
                    search.libraries[i].push_back(workers.libraries.Ask(
                        path, rank, [path](TLibraryAnswer& answer) { AskLibrary(path, answer); }));
            }
        }
        if (asked) {
            // The lock was let go meanwhile: what answered then is looked at again.
            workers.pool.Start(hold);
            continue;
        }
        // Each library is looked at until it has answered: a long list once, not at each tell.
        bool answered = allListed;
        for (std::size_t i = 0; i < search.libraries.size(); ++i) {
            const auto& libraries = search.libraries[i];
            std::size_t& next = search.answered[i];
            while (next < libraries.size() && enough(*libraries[next]))
                ++next;
            answered = answered && next == libraries.size();
        }
        if (answered)
            return search;
        if (!workers.pool.Wait(hold, deadline))
            return search;
    }
}

// Hands each library of search that answered to each, once by real path and in order, with
// the Steam of the first root that lists it. With the lock held.
void ForEachLibrary(const TSearch& search,
                    const std::function<void(const TLibraryAnswer&, SteamClient)>& each) {
    std::set<std::string> roots;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < search.roots.size(); ++i) {
        const std::optional<std::string>& real = search.roots[i]->real;
        if (!real || !roots.insert(*real).second)
            continue;
        for (const auto& library : search.libraries[i]) {
            if (library->real && seen.insert(*library->real).second)
                each(*library, search.paths[i].client);
        }
    }
}

bool Done(const TLibraryAnswer& library) {
    return library.done;
}

// The Steam roots: those below home (none without one), then those the registry names, where
// Steam writes its own folder as it spells it (in lower case with "/", say); real paths make
// each one once.
std::vector<TRoot> RootsOf(const std::string& home) {
    std::vector<TRoot> roots;
    const std::string base = WithoutTrailingSlashes(home);
    if (IsUsableAbsolutePath(base)) {
        for (const THomeRoot& root : kHomeRoots)
            roots.push_back({base + root.belowHome, root.client});
    }
    using platform::RegistryHive;
    for (const auto& [hive, key, name] :
         {std::tuple{RegistryHive::CurrentUser, "Software\\Valve\\Steam", "SteamPath"},
          std::tuple{RegistryHive::LocalMachine, "SOFTWARE\\Valve\\Steam", "InstallPath"}}) {
        const std::optional<std::string> path = platform::RegistryText(hive, key, name);
        if (!path || !IsUsableAbsolutePath(*path))
            continue;
        try {
            roots.push_back({platform::RecordedPath(*path), SteamClient::Native});
        } catch (...) {
            // A path the system cannot take names no Steam.
        }
    }
    return roots;
}

} // namespace

std::vector<TSteamLibrary> SteamLibraries(const std::string& home) {
    std::vector<TSteamLibrary> libraries;
    std::vector<TRoot> roots = RootsOf(home);
    std::unique_lock<std::mutex> hold(Workers().lock.mutex);
    const TSearch search = Search(hold, std::move(roots), std::nullopt, Done);
    ForEachLibrary(search, [&](const TLibraryAnswer& library, SteamClient client) {
        libraries.push_back({*library.real, client});
    });
    return libraries;
}

std::vector<TFoundCopy> FindSteamGames(const std::string& home, const Deadline& deadline) {
    std::vector<TFoundCopy> copies;
    std::vector<TRoot> roots = RootsOf(home);
    std::unique_lock<std::mutex> hold(Workers().lock.mutex);
    const TSearch search = Search(hold, std::move(roots), deadline, Done);
    std::set<std::string> seen;
    ForEachLibrary(search, [&](const TLibraryAnswer& library, SteamClient client) {
        for (const TGameFolder& game : library.games) {
            if (seen.insert(game.real).second)
                copies.push_back(
                    {game.executable, game.folder, CopySource::Steam, client, kSteamGameId});
        }
    });
    return copies;
}

std::optional<TFoundCopy> SteamCopyOf(const std::string& home, const std::string& executable,
                                      const Deadline& deadline) {
    const std::string base = WithoutTrailingSlashes(home);
    if (!IsUsableAbsolutePath(base))
        return std::nullopt;
    // The registry is read before the workers' lock is taken.
    std::vector<TRoot> roots = RootsOf(base);
    TSteamWorkers& workers = Workers();
    std::unique_lock<std::mutex> hold(workers.lock.mutex);
    // The game's own disk may not answer either.
    const std::shared_ptr<TPathAnswer> game =
        workers.paths.Ask(executable, 0, [executable](TPathAnswer& answer) {
            const std::optional<std::string> real =
                platform::RealPath(platform::GamePath(executable));
            Report([&] { answer.real = real; });
        });
    const TSearch search =
        Search(hold, std::move(roots), deadline,
               [](const TLibraryAnswer& library) { return library.resolved || library.done; });
    while (!game->done) {
        if (!workers.pool.Wait(hold, deadline))
            break;
    }
    if (!game->real)
        return std::nullopt;
    std::optional<TFoundCopy> copy;
    ForEachLibrary(search, [&](const TLibraryAnswer& library, SteamClient client) {
        if (copy)
            return;
        if (const std::optional<std::string> folder = CommonFolderOf(*game->real, *library.real))
            copy = TFoundCopy{executable, *folder, CopySource::Steam, client, kSteamGameId};
    });
    return copy;
}

} // namespace installer
