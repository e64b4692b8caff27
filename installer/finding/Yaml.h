#pragma once

// YAML as the launchers write their settings, read as outside input: only the texts at keys of
// nested mappings, without any nesting costing the stack.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

// Hands each text of yaml's first document that lies at a key of a mapping inside mappings
// only (a: {b: text} as {"a", "b"}) to each, in document order; the rest (lists, aliases,
// keys that are no texts, texts with a byte 0, anything nested deeper than 64) is passed by.
// Broken YAML yields what came before the break.
void ForEachYamlValue(std::string_view yaml,
                      const std::function<void(const std::vector<std::string>& keys,
                                               const std::string& value)>& each);

} // namespace installer
