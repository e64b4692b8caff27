#pragma once

// What Bottles writes about a bottle: its bottle.yml. Outside input, read as text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace installer {

// The largest bottle.yml that is read.
inline constexpr std::size_t kBottleConfigLimit = 1024 * 1024;

// The bottle's name as bottle.yml gives it (its top-level Name), which bottles-cli takes; none
// when it gives none or is broken.
std::optional<std::string> BottleNameOf(std::string_view yaml);

} // namespace installer
