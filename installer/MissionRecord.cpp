/*
 * Finds the record for a list entry by its first three characters; shorter entries match nothing.
 */
#include "MissionRecord.h"

namespace installer {

std::optional<TMissionRecord> RecordForEntry(std::string_view entry) {
    for (const TMapRow& row : MapTable) {
        if (entry.substr(0, 3) == row.prefix)
            return TMissionRecord::From(row.levelPath, row.mission);
    }
    return std::nullopt;
}

} // namespace installer
