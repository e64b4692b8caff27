#include "InstalledCopies.h"

#include "Workers.h"
#include "installer/CaseInsensitive.h"

#include "installer/platform/Folders.h"
#include "installer/platform/Paths.h"
#include "installer/platform/Registry.h"

#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace installer {

namespace {

using platform::RegistryHive;

constexpr const char* kGogGames = "SOFTWARE\\GOG.com\\Games";
constexpr const char* kDiscFolder = "LucasArts/Star Wars Battlefront II";

struct TCandidate {
    std::string executable;
    CopySource source;
};

// Whether a candidate's executable is there: its real path, when it is a file.
struct TCheck {
    bool done = false;
    std::optional<std::string> real;
};

// Each executable is checked by one worker at a time, so the threads are bounded by the
// folders that do not answer.
TFinderWorkers<TCheck>& Checks() {
    return Lasting<TFinderWorkers<TCheck>>();
}

// The check of executable, started unless one is still at it. Called with the lock held.
std::shared_ptr<TCheck> Check(const std::string& executable) {
    return Checks().workers.Ask(executable, [executable] {
        TCheck check;
        try {
            if (platform::IsRegularFile(executable))
                check.real = platform::RealPath(executable);
        } catch (...) {
            // A path the system cannot take names no copy.
        }
        return check;
    });
}

std::string FolderOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? "" : path.substr(0, separator);
}

// The last name of path as Windows reads it, without the dots and spaces it ends in.
std::string FileNameOf(const std::string& path) {
    std::string name = path.substr(path.find_last_of("\\/") + 1);
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    return name;
}

// GOG's keys of the game, whatever product id each has, as Galaxy and the offline installers
// write them: path, the game's folder, with exe (the executable's absolute path), exeFile (its
// name, or a path below path) or neither. A key whose exeFile or exe names another program is
// another game's. Each value is read as Windows reads another program's path.
void AddGogCandidates(std::vector<TCandidate>& candidates) {
    for (const std::string& name :
         platform::RegistrySubKeys(RegistryHive::LocalMachine, kGogGames)) {
        const std::string key = std::string(kGogGames) + "\\" + name;
        const auto value = [&](const char* valueName) {
            return platform::RegistryText(RegistryHive::LocalMachine, key, valueName);
        };
        const std::optional<std::string> exeFile = value("exeFile");
        const std::optional<std::string> exe = value("exe");
        const std::optional<std::string> path = value("path");
        const std::optional<std::string>& program = exeFile ? exeFile : exe;
        if (program && !EqualsIgnoringCase(FileNameOf(*program), kExecutableName))
            continue;
        const auto add = [&](const std::string& executable) {
            try {
                candidates.push_back({platform::RecordedPath(executable), CopySource::Gog});
            } catch (...) {
                // A path the system cannot take names no copy.
            }
        };
        if (exe && platform::IsAbsolutePath(*exe) &&
            EqualsIgnoringCase(FileNameOf(*exe), kExecutableName))
            add(*exe);
        if (exeFile && platform::IsAbsolutePath(*exeFile))
            add(*exeFile);
        if (!path || !platform::IsAbsolutePath(*path))
            continue;
        std::string folder;
        try {
            folder = platform::RecordedPath(*path);
        } catch (...) {
            continue;
        }
        // exeFile below path: "GameData\BattlefrontII.exe", or the name alone where path is
        // the GameData folder itself.
        if (exeFile && !platform::IsAbsolutePath(*exeFile))
            add(platform::PathBelow(folder, *exeFile));
        add(platform::PathBelow(folder, kExecutableInCopy));
    }
}

void AddDiscCandidates(std::vector<TCandidate>& candidates) {
    for (const std::string& programFiles : platform::ProgramFilesFolders()) {
        const std::string folder = platform::PathBelow(programFiles, kDiscFolder);
        candidates.push_back({platform::PathBelow(folder, kExecutableInCopy), CopySource::Disc});
    }
}

} // namespace

struct TInstalledSearch::TState {
    std::vector<TCandidate> candidates;
    std::vector<std::shared_ptr<TCheck>> checks;
};

TInstalledSearch::TInstalledSearch() : state_(std::make_unique<TState>()) {
    try {
        AddGogCandidates(state_->candidates);
    } catch (...) {
        // A record the system cannot give as text names no copy; the disc's are still looked at.
    }
    AddDiscCandidates(state_->candidates);
    const std::lock_guard<std::mutex> hold(Checks().lock.mutex);
    for (const TCandidate& candidate : state_->candidates)
        state_->checks.push_back(Check(candidate.executable));
}

TInstalledSearch::~TInstalledSearch() = default;

std::vector<TFoundCopy> TInstalledSearch::Copies(const Deadline& deadline) {
    TWorkerLock& lock = Checks().lock;
    std::unique_lock<std::mutex> hold(lock.mutex);
    const auto allDone = [this] {
        for (const auto& check : state_->checks) {
            if (!check->done)
                return false;
        }
        return true;
    };
    while (!allDone()) {
        if (!lock.Wait(hold, deadline))
            break;
    }
    std::vector<TFoundCopy> copies;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < state_->candidates.size(); ++i) {
        const TCheck& check = *state_->checks[i];
        if (!check.done || !check.real || !seen.insert(*check.real).second)
            continue;
        // The real path, as the system spells it: the game's folder holds GameData, which holds
        // the executable.
        TFoundCopy copy;
        copy.executable = *check.real;
        copy.folder = FolderOf(FolderOf(*check.real));
        copy.source = state_->candidates[i].source;
        copies.push_back(std::move(copy));
    }
    return copies;
}

} // namespace installer
