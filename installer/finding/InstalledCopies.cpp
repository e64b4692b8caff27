#include "InstalledCopies.h"

#include "Workers.h"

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
constexpr const char* kGameFile = "BattlefrontII.exe";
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
// folders that do not answer. Never destroyed: a worker may outlive every search.
TWorkerLock& ChecksLock() {
    static TWorkerLock* const lock = new TWorkerLock;
    return *lock;
}

TWorkers<TCheck>& Checks() {
    static TWorkers<TCheck>* const checks = new TWorkers<TCheck>(ChecksLock());
    return *checks;
}

// The check of executable, started unless one is still at it. Called with the lock held.
std::shared_ptr<TCheck> Check(const std::string& executable) {
    return Checks().Ask(executable, [executable] {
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

// GOG's keys of the game, whatever product id each has: an exeFile of the game's name.
void AddGogCandidates(std::vector<TCandidate>& candidates) {
    for (const std::string& name :
         platform::RegistrySubKeys(RegistryHive::LocalMachine, kGogGames)) {
        const std::string key = std::string(kGogGames) + "\\" + name;
        const auto value = [&](const char* valueName) {
            return platform::RegistryText(RegistryHive::LocalMachine, key, valueName);
        };
        const std::optional<std::string> exeFile = value("exeFile");
        if (!exeFile || !EqualsIgnoringCase(*exeFile, kGameFile))
            continue;
        // exe names the executable itself, path the game's folder.
        if (const std::optional<std::string> exe = value("exe");
            exe && platform::IsAbsolutePath(*exe))
            candidates.push_back({*exe, CopySource::Gog});
        if (const std::optional<std::string> path = value("path");
            path && platform::IsAbsolutePath(*path))
            candidates.push_back({platform::PathBelow(*path, std::string("GameData/") + kGameFile),
                                  CopySource::Gog});
    }
}

void AddDiscCandidates(std::vector<TCandidate>& candidates) {
    for (const std::string& programFiles : platform::ProgramFilesFolders()) {
        const std::string folder = platform::PathBelow(programFiles, kDiscFolder);
        candidates.push_back(
            {platform::PathBelow(folder, std::string("GameData/") + kGameFile), CopySource::Disc});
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
    const std::lock_guard<std::mutex> hold(ChecksLock().mutex);
    for (const TCandidate& candidate : state_->candidates)
        state_->checks.push_back(Check(candidate.executable));
}

TInstalledSearch::~TInstalledSearch() = default;

std::vector<TFoundCopy> TInstalledSearch::Copies(const Deadline& deadline) {
    TWorkerLock& lock = ChecksLock();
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
