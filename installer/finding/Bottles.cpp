/*
 * Picks a bottle's name, its programs and a placeholder's folder out of YAML text. Each function
 * gives an empty result for text over kBottleConfigLimit; otherwise ForEachYamlValue hands its
 * callback values with their key paths, and the callback keeps those whose depth and keys match.
 * No state is shared between calls.
 */
#include "Bottles.h"

#include "Yaml.h"

#include <algorithm>

namespace installer {

std::optional<std::string> BottleNameOf(std::string_view text) {
    std::optional<std::string> name;
    if (text.size() > kBottleConfigLimit)
        return name;
    ForEachYamlValue(text, [&](const std::vector<std::string>& keys, const std::string& value) {
        // The first non-empty top-level Name wins; a nested one has a longer key path.
        if (!name && keys.size() == 1 && keys[0] == "Name" && !value.empty())
            name = value;
    });
    return name;
}

std::vector<TBottleProgram> BottleProgramsOf(std::string_view text) {
    std::vector<TBottleProgram> programs;
    if (text.size() > kBottleConfigLimit)
        return programs;
    // Bottles' manager.py (get_programs) keys each entry by its id, with name and path in it.
    std::vector<std::string> ids;
    // Parallel to ids: entries[i] belongs to ids[i], so both must grow together.
    std::vector<TBottleProgram> entries;
    ForEachYamlValue(text, [&](const std::vector<std::string>& keys, const std::string& value) {
        if (keys.size() != 3 || keys[0] != "External_Programs")
            return;
        auto at = std::find(ids.begin(), ids.end(), keys[1]);
        if (at == ids.end()) {
            ids.push_back(keys[1]);
            entries.emplace_back();
            // push_back may have invalidated at, so it is taken anew.
            at = ids.end() - 1;
        }
        TBottleProgram& entry = entries[static_cast<std::size_t>(at - ids.begin())];
        if (keys[2] == "name")
            entry.name = value;
        else if (keys[2] == "path")
            entry.path = value;
    });
    // Names are checked only now, since a path may precede its name.
    for (TBottleProgram& entry : entries) {
        if (!entry.name.empty())
            programs.push_back(std::move(entry));
    }
    return programs;
}

std::optional<std::string> PlaceholderPathOf(std::string_view text) {
    std::optional<std::string> path;
    if (text.size() > kBottleConfigLimit)
        return path;
    ForEachYamlValue(text, [&](const std::vector<std::string>& keys, const std::string& value) {
        // An empty Path is passed over, so a later non-empty one can still count.
        if (!path && keys.size() == 1 && keys[0] == "Path" && !value.empty())
            path = value;
    });
    return path;
}

} // namespace installer
