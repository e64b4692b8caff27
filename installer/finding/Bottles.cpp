/*
 * Picks a bottle's name out of its YAML: the first non-empty Name with no key above it, none when
 * the text exceeds the limit.
 */
#include "Bottles.h"

#include "Yaml.h"

namespace installer {

std::optional<std::string> BottleNameOf(std::string_view text) {
    std::optional<std::string> name;
    if (text.size() > kBottleConfigLimit)
        return name;
    ForEachYamlValue(text, [&](const std::vector<std::string>& keys, const std::string& value) {
        if (!name && keys.size() == 1 && keys[0] == "Name" && !value.empty())
            name = value;
    });
    return name;
}

} // namespace installer
