#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace installer {

// Where Make writes the record into the mission template, counted from 0.
inline constexpr std::uint64_t MissionPatchOffset = 1072786;

// The 26 bytes that name a map's level file and mission, exactly as written into the template.
struct TMissionRecord {
    static constexpr std::size_t kSize = 26;
    std::array<std::uint8_t, kSize> bytes;

    // Level path (12 bytes, backslash kept), 00 04 09 00 00 00, mission name (8 bytes).
    static constexpr TMissionRecord From(std::string_view levelPath, std::string_view mission);
    bool operator==(const TMissionRecord&) const = default;
};

struct TMapRow {
    std::string_view prefix;
    std::string_view levelPath;
    std::string_view mission;
};

// The maps Make knows, matched on the first three characters of an entry, case-sensitively.
inline constexpr std::array<TMapRow, 8> MapTable{{
    {"cor", "cor\\cor1.lvl", "cor1_ctf"},
    {"dag", "dag\\dag1.lvl", "dag1_ctf"},
    {"geo", "GEO\\geo1.lvl", "geo1_ctf"},
    {"jab", "TAT\\tat3.lvl", "tat3_con"},
    {"kas", "KAS\\kas2.lvl", "kas2_tdm"},
    {"mos", "TAT\\tat2.lvl", "tat2_tdm"},
    {"mus", "mus\\mus1.lvl", "MUS1_CTF"},
    {"myg", "myg\\myg1.lvl", "myg1_ctf"},
}};

// The record of the row whose prefix begins entry, or none.
std::optional<TMissionRecord> RecordForEntry(std::string_view entry);

constexpr TMissionRecord TMissionRecord::From(std::string_view levelPath,
                                              std::string_view mission) {
    TMissionRecord record{};
    std::size_t at = 0;
    for (char c : levelPath.substr(0, 12))
        record.bytes[at++] = static_cast<std::uint8_t>(c);
    at = 12;
    for (std::uint8_t fixed : std::array<std::uint8_t, 6>{0x00, 0x04, 0x09, 0x00, 0x00, 0x00})
        record.bytes[at++] = fixed;
    for (char c : mission.substr(0, 8))
        record.bytes[at++] = static_cast<std::uint8_t>(c);
    return record;
}

} // namespace installer
