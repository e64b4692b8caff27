/*
 * Keeps the tests' orders for failing, interrupting or stalling platform calls, and answers each
 * call that asks whether it is to fail. A call by path is matched directly; one by handle first
 * goes through the table that Name fills and Advance keeps up to date. Both end in TakeLocked,
 * which tries the countdown before the armed sites. One mutex guards these tables, while stalls
 * have their own mutex and condition.
 */
#include "Faults.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace installer::platform::faults {

namespace {

struct Armed {
    Site site;
    int code;
};

struct Named {
    std::string path;
    bool temp = false;
    std::uint64_t read = 0;
};

// Platform calls may come from the finder's workers too.
std::mutex lock;
std::vector<Armed> armed;
std::map<std::intptr_t, Named> names;
std::function<void()> pause;
bool neverReplace = false;

// Whether path ends in file, whole names, either separator.
bool EndsIn(const std::string& path, const std::string& file) {
    // An empty file matches nothing. "new/mission.lvl" matches "C:\new\mission.lvl" but not
    // "C:\renew\mission.lvl", since the match has to begin at a separator or at the start of the
    // path.
    if (file.empty() || file.size() > path.size())
        return false;
    const std::size_t at = path.size() - file.size();
    const auto same = [](char a, char b) { return a == b || (a == '\\' && b == '/'); };
    if (!std::equal(path.begin() + static_cast<std::ptrdiff_t>(at), path.end(), file.begin(), same))
        return false;
    return at == 0 || path[at - 1] == '/' || path[at - 1] == '\\';
}

std::uint64_t countdown = 0;
int countdownCode = 0;
std::function<void()> interrupt;

// Called with lock held, and so is interrupt: it must not call back into a function here that
// takes lock, which is not recursive.
int TakeLocked(Op op, const std::string& path, bool temp, std::uint64_t read) {
    // A countdown of 3 lets two calls pass and fires on the third, then stays at 0 and so fires
    // once. The call that fires leaves an armed site for itself in place, for a later call.
    if (countdown != 0 && op != Op::SystemWrite && --countdown == 0) {
        if (interrupt)
            interrupt();
        return countdownCode;
    }
    for (auto it = armed.begin(); it != armed.end(); ++it) {
        const Site& site = it->site;
        // Calls by path pass 0 as read, so a site with a from above 0 is met only through a
        // handle. Sites that match alike fire in the order they were armed, one for each call.
        if (site.op == op && site.temp == temp && read >= site.from && EndsIn(path, site.file)) {
            const int code = it->code;
            armed.erase(it);
            return code;
        }
    }
    return 0;
}

} // namespace

void Arm(const Site& site, int code) {
    const std::lock_guard<std::mutex> hold(lock);
    armed.push_back({site, code});
}

// A stall is not ended here; only Unstall clears it.
void Clear() {
    const std::lock_guard<std::mutex> hold(lock);
    armed.clear();
    names.clear();
    pause = nullptr;
    neverReplace = false;
    countdown = 0;
    interrupt = nullptr;
}

void InterruptAt(std::uint64_t calls, int code, std::function<void()> then) {
    const std::lock_guard<std::mutex> hold(lock);
    countdown = calls;
    countdownCode = code;
    interrupt = std::move(then);
}

void RenameNeverReplaces() {
    const std::lock_guard<std::mutex> hold(lock);
    neverReplace = true;
}

bool RenamesNeverReplace() {
    const std::lock_guard<std::mutex> hold(lock);
    return neverReplace;
}

int Take(Op op, const std::string& path, bool temp) {
    const std::lock_guard<std::mutex> hold(lock);
    return TakeLocked(op, path, temp, 0);
}

int Take(Op op, std::intptr_t handle) {
    const std::lock_guard<std::mutex> hold(lock);
    const auto named = names.find(handle);
    // A handle without a name never fails and does not move the countdown.
    if (named == names.end())
        return 0;
    return TakeLocked(op, named->second.path, named->second.temp, named->second.read);
}

void Name(std::intptr_t handle, const std::string& path, bool temp) {
    const std::lock_guard<std::mutex> hold(lock);
    // Replaces what an earlier file left under the same handle number, so the bytes read count
    // from 0 again.
    names[handle] = {path, temp, 0};
}

void Advance(std::intptr_t handle, std::uint64_t count) {
    const std::lock_guard<std::mutex> hold(lock);
    if (const auto named = names.find(handle); named != names.end())
        named->second.read += count;
}

namespace {
std::mutex stallLock;
std::condition_variable unstalled;
std::string stalled; // empty: nothing stalls
} // namespace

void Stall(const std::string& prefix) {
    const std::lock_guard<std::mutex> hold(stallLock);
    stalled = prefix;
}

void Unstall() {
    {
        const std::lock_guard<std::mutex> hold(stallLock);
        stalled.clear();
    }
    unstalled.notify_all();
}

void StallPoint(const std::string& path) {
    // The condition is tested before waiting, so a path that is not stalled passes at once. The
    // wait gives up stallLock, which lets Unstall clear the prefix meanwhile.
    std::unique_lock<std::mutex> hold(stallLock);
    // Bounded, so that a caller that waits for the stalled call fails its test, never hangs it.
    unstalled.wait_for(hold, std::chrono::seconds(60),
                       [&] { return stalled.empty() || path.rfind(stalled, 0) != 0; });
}

void SetPause(std::function<void()> hook) {
    pause = std::move(hook);
}

} // namespace installer::platform::faults

namespace installer::platform {

void PausePoint() {
    if (faults::pause)
        faults::pause();
}

} // namespace installer::platform
