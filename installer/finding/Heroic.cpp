#include "Heroic.h"

#include <nlohmann/json.hpp>

namespace installer {

namespace {

using nlohmann::json;

// Heroic's files nest a few levels; deeper ones are no file of Heroic's, and are refused
// before the parser's recursion could run out of stack.
constexpr int kNestingLimit = 64;

bool NestsWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// The document, or a discarded value when it is broken, too large or too deep.
json Parsed(std::string_view text) {
    if (text.size() > kHeroicFileLimit || !NestsWithin(text, kNestingLimit))
        return json(json::value_t::discarded);
    return json::parse(text.begin(), text.end(), nullptr, false);
}

// The text at key of object, when it is one without a byte 0.
std::optional<std::string> TextAt(const json& object, const char* key) {
    if (!object.is_object())
        return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    std::string text = found->get<std::string>();
    if (text.empty() || text.find('\0') != std::string::npos)
        return std::nullopt;
    return text;
}

// The entries of the list at key: an array, or an object of entries.
template <class Each> void ForEachEntry(const json& document, const char* key, Each each) {
    if (!document.is_object())
        return;
    const auto list = document.find(key);
    if (list == document.end() || !(list->is_array() || list->is_object()))
        return;
    std::size_t count = 0;
    for (const json& entry : *list) {
        if (++count > kHeroicGameLimit)
            return;
        each(entry);
    }
}

} // namespace

std::vector<THeroicGame> HeroicGogGamesOf(std::string_view text) {
    std::vector<THeroicGame> games;
    ForEachEntry(Parsed(text), "installed", [&](const json& entry) {
        const auto appName = TextAt(entry, "appName");
        const auto path = TextAt(entry, "install_path");
        if (appName && path)
            games.push_back({*appName, *path});
    });
    return games;
}

std::vector<THeroicGame> HeroicSideloadGamesOf(std::string_view text) {
    std::vector<THeroicGame> games;
    ForEachEntry(Parsed(text), "games", [&](const json& entry) {
        const auto appName = TextAt(entry, "app_name");
        if (!appName || !entry.contains("install"))
            return;
        if (const auto executable = TextAt(entry["install"], "executable"))
            games.push_back({*appName, *executable});
    });
    return games;
}

std::optional<std::string> HeroicWinePrefixOf(std::string_view text, const std::string& appName) {
    const json document = Parsed(text);
    if (!document.is_object())
        return std::nullopt;
    const auto game = document.find(appName);
    if (game == document.end())
        return std::nullopt;
    return TextAt(*game, "winePrefix");
}

std::optional<std::string> HeroicDefaultWinePrefixOf(std::string_view text) {
    const json document = Parsed(text);
    if (!document.is_object())
        return std::nullopt;
    const auto settings = document.find("defaultSettings");
    if (settings == document.end())
        return std::nullopt;
    return TextAt(*settings, "winePrefix");
}

std::string ExpandedAsHeroic(const std::string& path, const std::string& home) {
    // game_config.ts and config.ts: winePrefix.replace('~', userHome).
    const std::size_t tilde = path.find('~');
    if (tilde == std::string::npos)
        return path;
    return path.substr(0, tilde) + home + path.substr(tilde + 1);
}

} // namespace installer
