#include "Yaml.h"

#include <memory>
#include <yaml.h>

namespace installer {

namespace {

// Deeper settings are none of a launcher's.
constexpr std::size_t kNestingLimit = 64;

} // namespace

void ForEachYamlValue(std::string_view text,
                      const std::function<void(const std::vector<std::string>& keys,
                                               const std::string& value)>& each) {
    yaml_parser_t parser;
    if (!yaml_parser_initialize(&parser))
        return;
    const std::unique_ptr<yaml_parser_t, void (*)(yaml_parser_t*)> owned(&parser,
                                                                         yaml_parser_delete);
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                                 text.size());
    // Walked as events, with the open mappings and lists outermost first.
    struct TFrame {
        bool mapping;
        bool expectingKey; // a mapping's next node is a key
        std::string key;   // a mapping's last key
    };
    std::vector<TFrame> frames;
    // The keys that lead to the innermost frame while every frame is a mapping.
    std::vector<std::string> keys;
    const auto allMappings = [&] {
        for (const TFrame& frame : frames) {
            if (!frame.mapping)
                return false;
        }
        return true;
    };
    for (;;) {
        yaml_event_t event;
        if (!yaml_parser_parse(&parser, &event))
            return;
        const std::unique_ptr<yaml_event_t, void (*)(yaml_event_t*)> held(&event,
                                                                          yaml_event_delete);
        const yaml_event_type_t type = event.type;
        if (type == YAML_STREAM_END_EVENT || type == YAML_DOCUMENT_END_EVENT)
            return;
        if (type == YAML_MAPPING_END_EVENT || type == YAML_SEQUENCE_END_EVENT) {
            if (!frames.empty())
                frames.pop_back();
            continue;
        }
        const bool start = type == YAML_MAPPING_START_EVENT || type == YAML_SEQUENCE_START_EVENT;
        if (!start && type != YAML_SCALAR_EVENT && type != YAML_ALIAS_EVENT)
            continue;
        std::string scalar;
        if (type == YAML_SCALAR_EVENT)
            scalar.assign(reinterpret_cast<const char*>(event.data.scalar.value),
                          event.data.scalar.length);
        // Whether this node is a mapping's key; a key that is no text matches no key.
        bool isKey = false;
        if (!frames.empty() && frames.back().mapping) {
            TFrame& parent = frames.back();
            isKey = parent.expectingKey;
            if (isKey)
                parent.key = type == YAML_SCALAR_EVENT ? scalar : std::string(1, '\0');
            parent.expectingKey = !isKey;
        }
        if (start) {
            if (frames.size() >= kNestingLimit)
                return;
            frames.push_back({type == YAML_MAPPING_START_EVENT, true, {}});
            continue;
        }
        if (type != YAML_SCALAR_EVENT || isKey || frames.empty() || !allMappings() ||
            scalar.find('\0') != std::string::npos)
            continue;
        keys.clear();
        bool textKeys = true;
        for (const TFrame& frame : frames) {
            textKeys = textKeys && frame.key.find('\0') == std::string::npos;
            keys.push_back(frame.key);
        }
        if (textKeys)
            each(keys, scalar);
    }
}

} // namespace installer
