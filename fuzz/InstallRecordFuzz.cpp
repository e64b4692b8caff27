// The record's reader on any text, as a player's editor may leave it: it never fails, and what
// it reads is written back as text that reads as the same entries.

#include "installer/InstallRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const installer::TInstallRecord record = installer::ParseRecord(text);
    const std::string written = installer::RecordText(record);
    if (installer::ParseRecord(written).entries != record.entries) {
        std::fprintf(stderr, "record: written back, it reads as other entries\n");
        std::abort();
    }
    for (const installer::TRecordEntry& entry : record.entries) {
        if (entry.gameFile.empty()) {
            std::fprintf(stderr, "record: an entry without a game file\n");
            std::abort();
        }
    }
    return 0;
}
