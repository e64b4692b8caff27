// How long Make's and Restore's full bar stays on the screen, on a test's clock and on the
// steady one.

#include "ui/common/FullBarHold.h"
#include "FakeHoldClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

namespace {

using std::chrono::milliseconds;

// One call on a bar's hold, after the fake clock has moved on by `after`.
struct HoldStep {
    // Added to where the step before left the clock, which after a wait is the end of that hold.
    milliseconds after;
    enum { Shown, Change } call;
    int position; // for Shown, of a range 0 to 100
};

// Each case plays its steps on a clock of its own and compares the waits asked for. The last case,
// traced: full at 0, the change at 20 waits 180 and leaves the clock at 200; the bar fills again
// at 300, and the change at 450 waits the 50 left until 500.
TEST(FullBarHold, KeepsAFullBarForTheRestOfItsHoldBeforeTheNextChange) {
    constexpr auto kShown = HoldStep::Shown;
    constexpr auto kChange = HoldStep::Change;
    const milliseconds none{0};
    const struct {
        const char* name;
        std::vector<HoldStep> steps;
        // In the order asked. An empty list means that the clock's wait is not called at all: a
        // wait of 0 ms would be recorded too and fail the case.
        std::vector<milliseconds> waits;
    } cases[] = {
        {"a bar not full never waits",
         {{none, kShown, 50}, {milliseconds(5), kChange, 0}, {none, kShown, 0}},
         {}},
        {"a full bar waits out the rest of its hold",
         {{none, kShown, 100}, {milliseconds(30), kChange, 0}},
         {milliseconds(170)}},
        {"the hold counts from when the bar was shown full",
         {{none, kShown, 50},
          {milliseconds(40), kChange, 0},
          {none, kShown, 100},
          {milliseconds(60), kChange, 0}},
         {milliseconds(140)}},
        {"a change right away waits the whole hold",
         {{none, kShown, 100}, {none, kChange, 0}},
         {milliseconds(200)}},
        {"a hold already over does not wait",
         {{none, kShown, 100}, {milliseconds(250), kChange, 0}},
         {}},
        {"a hold that ends now does not wait",
         {{none, kShown, 100}, {milliseconds(200), kChange, 0}},
         {}},
        {"beyond the top is full too",
         {{none, kShown, 120}, {milliseconds(10), kChange, 0}},
         {milliseconds(190)}},
        {"shown full again, the hold keeps its start",
         {{none, kShown, 100}, {milliseconds(100), kShown, 100}, {milliseconds(50), kChange, 0}},
         {milliseconds(50)}},
        {"the change ends the hold",
         {{none, kShown, 100},
          {none, kChange, 0},
          {none, kShown, 0},
          {none, kChange, 0},
          {none, kShown, 50}},
         {milliseconds(200)}},
        {"each time the bar fills, it holds again",
         {{none, kShown, 100},
          {milliseconds(20), kChange, 0},
          {none, kShown, 0},
          {milliseconds(100), kChange, 0},
          {none, kShown, 100},
          {milliseconds(150), kChange, 0}},
         {milliseconds(180), milliseconds(50)}},
    };
    for (const auto& c : cases) {
        tamarvell::test::TFakeHoldClock clock;
        ui::TFullBarHold hold(clock);
        for (const HoldStep& step : c.steps) {
            clock.now += step.after;
            if (step.call == kShown)
                hold.Shown(step.position, 100);
            else
                hold.BeforeChange();
        }
        EXPECT_EQ(clock.waits, c.waits) << c.name;
    }
    // The waits in the table are this hold less the time already passed, as 200 - 30 = 170, so
    // another length stops the build here until the table is worked out anew.
    static_assert(ui::kFullBarHold == milliseconds(200));
}

// The hold is built on own each time, so a wait recorded by test or inner shows that the scoped
// clock took its place.
TEST(FullBarHold, ReadsATestsClockWhileOneIsInPlace) {
    tamarvell::test::TFakeHoldClock own, test, inner;
    const auto holdOnce = [&own] {
        ui::TFullBarHold hold(own);
        hold.Shown(100, 100);
        hold.BeforeChange();
    };
    {
        const ui::TScopedHoldClock useTest(test);
        holdOnce();
        {
            const ui::TScopedHoldClock useInner(inner);
            holdOnce();
        }
        // The end of the inner scope must bring back the clock in place before it, test, and not
        // the hold's own.
        holdOnce();
    }
    holdOnce();
    EXPECT_EQ(test.waits.size(), 2u);
    EXPECT_EQ(inner.waits.size(), 1u);
    EXPECT_EQ(own.waits.size(), 1u);
}

// The steady clock's wait may end late, never early: the hold is never cut short.
TEST(FullBarHold, TheSteadyClockNeverEndsAWaitEarly) {
    const ui::THoldClock& clock = ui::SteadyHoldClock();
    for (const milliseconds wait :
         {milliseconds(0), milliseconds(1), milliseconds(7), milliseconds(20)}) {
        const ui::THoldClock::TimePoint until = clock.Now() + wait;
        clock.WaitUntil(until);
        EXPECT_GE(clock.Now(), until) << wait.count() << " ms";
    }
    // Taken before the bar is shown, so the time measured covers the whole hold. There is no upper
    // bound, since a busy machine may wake late.
    const ui::THoldClock::TimePoint before = std::chrono::steady_clock::now();
    ui::TFullBarHold hold(clock);
    hold.Shown(100, 100);
    hold.BeforeChange();
    EXPECT_GE(std::chrono::steady_clock::now() - before, ui::kFullBarHold);
}

} // namespace
