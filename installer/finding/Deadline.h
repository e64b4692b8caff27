#pragma once

#include <chrono>
#include <optional>

namespace installer {

// The time by which a search ends, as the folders it reads may lie on a disk that does not
// answer; none: it waits for every answer.
using Deadline = std::optional<std::chrono::steady_clock::time_point>;

} // namespace installer
