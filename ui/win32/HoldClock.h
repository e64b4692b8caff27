#pragma once

// The full bar's clock on Windows.

#include "ui/common/FullBarHold.h"

namespace ui::win32 {

// std::chrono::steady_clock, which is QueryPerformanceCounter here (winpthreads), not the
// GetTickCount that steps 16 ms. Its wait raises the system's timer to 1 ms meanwhile: Sleep
// alone ends only at the timer's tick, 15.6 ms apart by default. No input is handled.
const ui::THoldClock& PreciseHoldClock();

} // namespace ui::win32
