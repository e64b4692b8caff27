#include "SteamLibraries.h"

#include "KeyValues.h"
#include "installer/platform/Folders.h"
#include "installer/platform/Paths.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

namespace installer {

namespace {

struct TRoot {
    const char* belowHome;
    SteamClient client;
};

// ~/.steam/steam and ~/.steam/root are mostly links to the first; real paths tell.
constexpr TRoot kRoots[] = {
    {"/.local/share/Steam", SteamClient::Native},
    {"/.steam/steam", SteamClient::Native},
    {"/.steam/root", SteamClient::Native},
    {"/.var/app/com.valvesoftware.Steam/.local/share/Steam", SteamClient::Flatpak},
};

// Newer Steams keep the list in config/, older ones in steamapps/.
constexpr const char* kLibraryLists[] = {"/config/libraryfolders.vdf",
                                         "/steamapps/libraryfolders.vdf"};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool IsNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// An absolute path that Tamarvell can use (on POSIX: none with a backslash), without a byte 0.
bool Usable(const std::string& path) {
    return !path.empty() && path.front() == '/' && platform::IsUsablePath(path) &&
           path.find('\0') == std::string::npos;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// steamapps/common in whatever case the library has it.
std::string CommonFolder(const std::string& library) {
    return platform::GamePath(library + "/steamapps/common");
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

// Hands each library to next as soon as it is known, while next asks for more.
void ForEachSteamLibrary(const std::string& home,
                         const std::function<bool(const TSteamLibrary&)>& next) {
    const std::string base = WithoutTrailingSlashes(home);
    if (!Usable(base))
        return;
    std::set<std::string> roots;
    std::set<std::string> seen;
    for (const TRoot& root : kRoots) {
        const std::optional<std::string> real = platform::RealPath(base + root.belowHome);
        if (!real || !roots.insert(*real).second)
            continue;
        std::vector<std::string> listed{*real};
        for (const char* list : kLibraryLists) {
            const std::optional<std::string> text =
                platform::ReadFileStart(platform::GamePath(*real + list), kLibraryListLimit);
            if (!text)
                continue;
            for (std::string& path : LibraryPathsOf(*text))
                listed.push_back(std::move(path));
        }
        for (const std::string& path : listed) {
            if (!Usable(path))
                continue;
            const std::optional<std::string> library = platform::RealPath(path);
            if (library && seen.insert(*library).second && !next({*library, root.client}))
                return;
        }
    }
}

} // namespace

std::vector<TSteamLibrary> SteamLibraries(const std::string& home) {
    std::vector<TSteamLibrary> libraries;
    ForEachSteamLibrary(home, [&libraries](const TSteamLibrary& library) {
        libraries.push_back(library);
        return true;
    });
    return libraries;
}

void FindSteamGames(const std::string& home, const std::function<void(const TFoundCopy&)>& found) {
    std::set<std::string> seen;
    ForEachSteamLibrary(home, [&](const TSteamLibrary& library) {
        const std::string common = CommonFolder(library.path);
        for (const std::string& name : platform::SubFolders(common)) {
            if (!platform::IsUsablePath(name))
                continue;
            const std::string folder = common + "/" + name;
            const std::string executable =
                platform::GamePath(folder + "/GameData/BattlefrontII.exe");
            if (!platform::IsRegularFile(executable))
                continue;
            const std::optional<std::string> real = platform::RealPath(folder);
            if (real && seen.insert(*real).second)
                found({executable, folder, CopySource::Steam, library.client, kSteamGameId});
        }
        return true;
    });
}

std::optional<TFoundCopy> SteamCopyOf(const std::string& home, const std::string& executable) {
    const std::optional<std::string> game = platform::RealPath(platform::GamePath(executable));
    if (!game)
        return std::nullopt;
    std::optional<TFoundCopy> copy;
    ForEachSteamLibrary(home, [&](const TSteamLibrary& library) {
        const std::optional<std::string> folder = CommonFolderOf(*game, library.path);
        if (!folder)
            return true;
        copy = TFoundCopy{executable, *folder, CopySource::Steam, library.client, kSteamGameId};
        return false;
    });
    return copy;
}

} // namespace installer
