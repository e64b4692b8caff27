// The record lookup against its table: any entry gets the record of the row whose prefix its
// first three bytes are, byte for byte, or none; the record is that row's level path, the six
// fixed bytes and the row's mission name.

#include "installer/MissionRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

void Expect(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "record lookup: %s\n", what);
        std::abort();
    }
}

bool SameBytes(const std::uint8_t* bytes, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (bytes[i] != static_cast<std::uint8_t>(text[i]))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view entry(reinterpret_cast<const char*>(data), size);
    const std::optional<installer::TMissionRecord> record = installer::RecordForEntry(entry);

    const installer::TMapRow* row = nullptr;
    for (const installer::TMapRow& candidate : installer::MapTable) {
        if (size >= 3 && data[0] == static_cast<std::uint8_t>(candidate.prefix[0]) &&
            data[1] == static_cast<std::uint8_t>(candidate.prefix[1]) &&
            data[2] == static_cast<std::uint8_t>(candidate.prefix[2])) {
            Expect(row == nullptr, "two rows share a prefix");
            row = &candidate;
        }
    }
    Expect(record.has_value() == (row != nullptr), "a record where no row matches, or none");
    if (!record)
        return 0;

    const std::uint8_t fixed[] = {0x00, 0x04, 0x09, 0x00, 0x00, 0x00};
    Expect(row->levelPath.size() == 12 && row->mission.size() == 8, "a row of the wrong size");
    Expect(SameBytes(record->bytes.data(), row->levelPath), "not the row's level path");
    for (std::size_t i = 0; i < 6; ++i)
        Expect(record->bytes[12 + i] == fixed[i], "not the fixed bytes");
    Expect(SameBytes(record->bytes.data() + 18, row->mission), "not the row's mission name");
    // Only the first three bytes count.
    Expect(installer::RecordForEntry(entry.substr(0, 3)) == record, "more than three bytes count");
    return 0;
}
