#include "Finders.h"

#include "SteamLibraries.h"
#include "installer/platform/Folders.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace installer {

namespace {

// What a worker found, shared with a caller that may stop waiting for it.
struct TFinding {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<TFoundCopy> found;
    bool done = false;
};

// Runs work(report) on a thread of its own and returns what it reported within limit. A worker
// the caller stopped waiting for carries on alone and ends when its calls return.
template <class Work>
std::vector<TFoundCopy> CollectWithin(std::chrono::milliseconds limit, Work work) {
    auto finding = std::make_shared<TFinding>();
    try {
        std::thread([finding, work = std::move(work)] {
            try {
                work([&finding](const TFoundCopy& copy) {
                    const std::lock_guard<std::mutex> hold(finding->lock);
                    finding->found.push_back(copy);
                });
            } catch (...) {
                // What was found before stays found.
            }
            {
                const std::lock_guard<std::mutex> hold(finding->lock);
                finding->done = true;
            }
            finding->changed.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: nothing is found, as without Steam.
        return {};
    }
    std::unique_lock<std::mutex> hold(finding->lock);
    finding->changed.wait_for(hold, limit, [&finding] { return finding->done; });
    return finding->found;
}

} // namespace

std::vector<TFoundCopy> FindCopiesWithin(std::chrono::milliseconds limit) {
    const std::string home = platform::HomeFolder();
    if (home.empty())
        return {};
    return CollectWithin(limit, [home](const auto& report) { FindSteamGames(home, report); });
}

TFoundCopy CopyOf(const std::string& executable, std::chrono::milliseconds limit) {
    TFoundCopy chosen;
    chosen.executable = executable;
    const std::string home = platform::HomeFolder();
    if (home.empty())
        return chosen;
    const std::vector<TFoundCopy> copy =
        CollectWithin(limit, [home, executable](const auto& report) {
            if (const std::optional<TFoundCopy> steam = SteamCopyOf(home, executable))
                report(*steam);
        });
    return copy.empty() ? chosen : copy.front();
}

} // namespace installer
