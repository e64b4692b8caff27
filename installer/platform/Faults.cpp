#include "Faults.h"

#include <array>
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

} // namespace installer::platform::faults

namespace installer::platform::faults {

void SetPause(std::function<void()> hook) {
    pause = std::move(hook);
}

void Pause() {
    if (pause)
        pause();
}

} // namespace installer::platform::faults
