#pragma once

// A hold clock for tests: it stands still until a hold waits on it, and the wait then jumps to
// its end, after letting the test look at the window while the hold lasts.

#include "ui/common/FullBarHold.h"

#include <chrono>
#include <functional>
#include <vector>

namespace tamarvell::test {

class TFakeHoldClock final : public ui::THoldClock {
  public:
    TimePoint Now() const override { return now; }
    void WaitUntil(TimePoint until) const override {
        waits.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(until - now));
        if (during)
            during();
        now = until;
    }

    // When set, runs inside each wait, before the time moves on.
    std::function<void()> during;
    // How long each wait was asked to last, in order.
    mutable std::vector<std::chrono::milliseconds> waits;
    mutable TimePoint now{};
};

} // namespace tamarvell::test
