#pragma once

#include "installer/ProgressBar.h"

#include <vector>

namespace tamarvell::test {

// A progress bar that records every position it is given, in order.
struct RecordingBar final : installer::ProgressBar {
    std::vector<int> positions;
    void SetPosition(int position) override { positions.push_back(position); }
};

} // namespace tamarvell::test
