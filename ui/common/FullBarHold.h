#pragma once

// How long Make's and Restore's full bar stays on the screen, one rule for both windows.

#include <chrono>
#include <optional>

namespace ui {

// How long the full bar stays on the screen before it drops back, so that a person can see it.
inline constexpr std::chrono::milliseconds kFullBarHold{200};

// The time a hold reads and its wait. A window's own clock is steady and precise; a test's need
// not be either.
class THoldClock {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual TimePoint Now() const = 0;
    // Returns once Now() has reached `until`, having handled no input meanwhile.
    virtual void WaitUntil(TimePoint until) const = 0;

  protected:
    ~THoldClock() = default;
};

// std::chrono::steady_clock, waited on with std::this_thread::sleep_until until it reads the
// time: precise where the system's sleep is, as on Linux (Windows rounds its sleep up to the timer
// tick; ui/win32 has its own clock).
const THoldClock& SteadyHoldClock();

// One bar's hold: once the bar is on the screen full, its next change first waits until the
// full bar has been there for kFullBarHold. Nothing else is done meanwhile.
class TFullBarHold {
  public:
    // Reads `own`, the window's clock, unless a TScopedHoldClock is in place.
    explicit TFullBarHold(const THoldClock& own);

    // The bar is about to show another position: a full bar stays for the rest of its hold.
    void BeforeChange();
    // The bar is on the screen at `position` of its range 0 to `top`: the top starts the hold.
    void Shown(int position, int top);

  private:
    const THoldClock& clock_;
    std::optional<THoldClock::TimePoint> fullSince_;
};

// For tests: while it lives, every hold made reads and waits on `clock` instead of the window's.
class TScopedHoldClock {
  public:
    explicit TScopedHoldClock(const THoldClock& clock);
    ~TScopedHoldClock();
    TScopedHoldClock(const TScopedHoldClock&) = delete;
    TScopedHoldClock& operator=(const TScopedHoldClock&) = delete;

  private:
    const THoldClock* previous_;
};

} // namespace ui
