/*
 * Turns the list of noted mission files into text of one line per entry and back, and answers
 * questions about that list. A caller reads the record, asks it with Knows or Holds, changes it in
 * memory with Note and writes it back; nothing reaches the disk before WriteRecord. Writer and
 * parser share the role names and the path escaping, so a change to one side needs the same change
 * to the other.
 */
#include "InstallRecord.h"

#include "IoError.h"
#include "platform/Files.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace installer {

namespace {

// Each line starts with '#', which is no role name, so ParseLine drops the header like any other
// line that is not an entry.
constexpr std::string_view kHeader =
    "# The mission files Tamarvell installed into games and the games' own files it kept:\n"
    "# role, length, hash, game file. Deleted, Tamarvell takes a file at a game's\n"
    "# mission.lvl.before-tamarvell for the one it kept (see the README).\n";

// Both written and matched on reading: with other words here, the entries of existing files would
// be dropped.
std::string_view RoleName(TRecordRole role) {
    return role == TRecordRole::Installed ? "installed" : "kept";
}

// A path on one line: '%' and the line ends as %XX (by hand: printf would bring mingw's whole
// formatter into the Windows program for it).
std::string Escaped(const std::string& path) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : path) {
        if (c == '%' || c == '\n' || c == '\r') {
            const auto byte = static_cast<unsigned char>(c);
            text += '%';
            text += kDigits[byte >> 4];
            text += kDigits[byte & 15];
        } else {
            text += c;
        }
    }
    return text;
}

// Takes the field only if all of it is a number that fits T: "12x", an empty field and an overflow
// are refused.
template <typename T> bool Number(std::string_view field, T& value, int base) {
    if (field.empty())
        return false;
    const char* end = field.data() + field.size();
    const auto [at, error] = std::from_chars(field.data(), end, value, base);
    return error == std::errc() && at == end;
}

bool Unescaped(std::string_view text, std::string& path) {
    path.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            path += text[i];
            continue;
        }
        unsigned value = 0;
        // Needs the '%' and two digits after it: in "a%2" only two characters are left at i = 1,
        // so the line is refused.
        if (text.size() - i < 3 || !Number(text.substr(i + 1, 2), value, 16))
            return false;
        path += static_cast<char>(value);
        i += 2;
    }
    // An entry without a game file is no entry.
    return !path.empty();
}

// The next space-separated field of line, taken off its front.
std::string_view Field(std::string_view& line) {
    const std::size_t space = line.find(' ');
    const std::string_view field = line.substr(0, space);
    line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    return field;
}

// On false, entry may be partly filled and must be dropped.
bool ParseLine(std::string_view line, TRecordEntry& entry) {
    const std::string_view role = Field(line);
    if (role == RoleName(TRecordRole::Installed))
        entry.role = TRecordRole::Installed;
    else if (role == RoleName(TRecordRole::Kept))
        entry.role = TRecordRole::Kept;
    else
        return false;
    const std::string_view size = Field(line);
    const std::string_view hash = Field(line);
    // What Field has left of line is the path, spaces included.
    return Number(size, entry.summary.size, 10) && hash.size() == 16 &&
           Number(hash, entry.summary.hash, 16) && Unescaped(line, entry.gameFile);
}

} // namespace

std::string RecordText(const TInstallRecord& record) {
    std::string text(kHeader);
    for (const TRecordEntry& entry : record.entries) {
        std::string hash(16, '0');
        std::uint64_t value = entry.summary.hash;
        // Fills from the last digit backwards, keeping leading zeros: 0x2f becomes
        // "000000000000002f", the 16 digits ParseLine insists on.
        for (std::size_t at = 16; at-- > 0; value >>= 4)
            hash[at] = "0123456789abcdef"[value & 15];
        text += RoleName(entry.role);
        text += ' ';
        text += std::to_string(entry.summary.size);
        text += ' ';
        text += hash;
        text += ' ';
        text += Escaped(entry.gameFile);
        text += '\n';
    }
    return text;
}

TInstallRecord ParseRecord(std::string_view text) {
    TInstallRecord record;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // An editor may have saved CR LF. A path's own final CR is not lost here, as it was
        // written as %0D.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        TRecordEntry entry;
        if (ParseLine(line, entry))
            record.entries.push_back(std::move(entry));
    }
    return record;
}

TInstallRecord ReadRecord(const std::string& path) {
    std::string text;
    try {
        platform::File file = platform::OpenExisting(path, platform::Access::Read);
        char buffer[16 * 1024];
        while (const std::size_t count = platform::Read(file, buffer, sizeof buffer))
            text.append(buffer, count);
        platform::Close(file);
    } catch (const IoError& error) {
        // No record yet, or no folder for it: nothing recorded.
        if (error.code() != 2 && error.code() != 3)
            throw;
    }
    return ParseRecord(text);
}

void WriteRecord(const std::string& path, const TInstallRecord& record) {
    platform::ReplaceWithBytes(path, RecordText(record));
}

// Either role counts; the path must match byte for byte, case included.
bool Knows(const TInstallRecord& record, const std::string& gameFile) {
    return std::any_of(record.entries.begin(), record.entries.end(),
                       [&](const TRecordEntry& entry) { return entry.gameFile == gameFile; });
}

bool Holds(const TInstallRecord& record, TRecordRole role, const std::string& gameFile,
           const platform::Summary& summary) {
    const TRecordEntry wanted{role, gameFile, summary};
    return std::find(record.entries.begin(), record.entries.end(), wanted) != record.entries.end();
}

// gameFile must not refer to a string inside record, as the entries are moved from while it is
// still compared.
void Note(TInstallRecord& record, TRecordRole role, const std::string& gameFile,
          const platform::Summary& summary) {
    // Rebuilt rather than inserted at the front: GCC 12 at -O3 sees a null string in the latter.
    std::vector<TRecordEntry> entries;
    entries.reserve(record.entries.size() + 1);
    entries.push_back({role, gameFile, summary});
    // The oldest of that game and role beyond the depth go.
    std::size_t same = 1;
    for (TRecordEntry& entry : record.entries) {
        // An equal older entry is left out, so noting it again moves it to the front.
        if (entry == entries.front())
            continue;
        if (entry.role == role && entry.gameFile == gameFile && ++same > kRecordDepth)
            continue;
        entries.push_back(std::move(entry));
    }
    record.entries = std::move(entries);
}

} // namespace installer
