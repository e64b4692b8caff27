#include "HoldClock.h"

#include <windows.h>

#include <mmsystem.h>

namespace ui::win32 {

namespace {

class TPreciseHoldClock final : public ui::THoldClock {
  public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }

    void WaitUntil(TimePoint until) const override {
        // Only for the wait: a raised timer costs the whole system power while it lasts.
        const bool raised = ::timeBeginPeriod(1) == TIMERR_NOERROR;
        // Sleep may end a little early or late of the clock; the clock has the last word.
        for (TimePoint now = Now(); now < until; now = Now()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now);
            ::Sleep(static_cast<DWORD>(left.count()));
        }
        if (raised)
            ::timeEndPeriod(1);
    }
};

} // namespace

const ui::THoldClock& PreciseHoldClock() {
    static const TPreciseHoldClock clock;
    return clock;
}

} // namespace ui::win32
