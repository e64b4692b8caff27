#include "Faults.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace installer::platform::faults {

namespace {
struct Armed {
    int code = 0;
    int skip = 0;
};
std::array<Armed, static_cast<std::size_t>(Op::SystemWrite) + 1> armed;
std::function<void()> pause;
} // namespace

void Arm(Op op, int code, int skip) {
    armed[static_cast<std::size_t>(op)] = {code, skip};
}

void Clear() {
    armed = {};
    pause = nullptr;
}

int Take(Op op) {
    Armed& a = armed[static_cast<std::size_t>(op)];
    if (a.code == 0)
        return 0;
    if (a.skip > 0) {
        --a.skip;
        return 0;
    }
    return std::exchange(a.code, 0);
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
