#include "FullBarHold.h"

#include <thread>

namespace ui {

namespace {

class TSteadyHoldClock final : public THoldClock {
  public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    void WaitUntil(TimePoint until) const override {
        // libstdc++ sleeps once for a steady clock, and where the system's sleep is not
        // measured on this clock (mingw's Sleep) that once may end early.
        while (Now() < until)
            std::this_thread::sleep_until(until);
    }
};

// The clock a TScopedHoldClock has put in place; none in the program.
const THoldClock* testClock = nullptr;

} // namespace

const THoldClock& SteadyHoldClock() {
    static const TSteadyHoldClock clock;
    return clock;
}

TFullBarHold::TFullBarHold(const THoldClock& own) : clock_(testClock ? *testClock : own) {}

void TFullBarHold::BeforeChange() {
    if (!fullSince_)
        return;
    const THoldClock::TimePoint until = *fullSince_ + kFullBarHold;
    fullSince_.reset();
    if (clock_.Now() < until)
        clock_.WaitUntil(until);
}

void TFullBarHold::Shown(int position, int top) {
    if (position < top)
        fullSince_.reset();
    else if (!fullSince_)
        fullSince_ = clock_.Now();
}

TScopedHoldClock::TScopedHoldClock(const THoldClock& clock) : previous_(testClock) {
    testClock = &clock;
}

TScopedHoldClock::~TScopedHoldClock() {
    testClock = previous_;
}

} // namespace ui
