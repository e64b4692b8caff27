#pragma once

// Tamarvell's record of what it did to each game's mission file: the files it installed there
// and the game's own files it kept beside it, each by its length and hash. It lives in
// Tamarvell's own folder, never in the game's, and is written whole in one step, so that a kill
// leaves the old record or the new one.

#include "platform/Copies.h"

#include <string>
#include <string_view>
#include <vector>

namespace installer {

enum class TRecordRole { Installed, Kept };

struct TRecordEntry {
    TRecordRole role;
    std::string gameFile;
    platform::Summary summary;
    friend bool operator==(const TRecordEntry&, const TRecordEntry&) = default;
};

// The latest first.
struct TInstallRecord {
    std::vector<TRecordEntry> entries;
};

// How many files of one role the record remembers for a game file: the current one and those a
// killed run may have left in place of it, with room to spare.
inline constexpr std::size_t kRecordDepth = 8;

// The record's text and back. Lines that are not entries (a player's edit, a newer Tamarvell's)
// are left out.
std::string RecordText(const TInstallRecord& record);
TInstallRecord ParseRecord(std::string_view text);

// The record at path; none there (nor its folder) is an empty one.
TInstallRecord ReadRecord(const std::string& path);
void WriteRecord(const std::string& path, const TInstallRecord& record);

// Whether the record holds anything of gameFile: a game it has not seen goes by the rules of
// the releases before the record.
bool Knows(const TInstallRecord& record, const std::string& gameFile);
bool Holds(const TInstallRecord& record, TRecordRole role, const std::string& gameFile,
           const platform::Summary& summary);
// Notes summary first for gameFile's role, once.
void Note(TInstallRecord& record, TRecordRole role, const std::string& gameFile,
          const platform::Summary& summary);

} // namespace installer
