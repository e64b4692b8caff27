// Writes a demo mission file: the template of a run folder's data/, or the demo game's own
// mission file. Each has a text header that says what the file is, deterministic filler, and a
// mission record at the patch offset, as a real mission file has one there.

#include "installer/MissionRecord.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool WriteDemo(const std::string& path, const std::string& header) {
    using installer::MissionPatchOffset;
    using installer::TMissionRecord;
    std::vector<char> bytes(MissionPatchOffset + TMissionRecord::kSize + 4096);
    std::uint32_t seed = 2005;
    for (char& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<char>(seed >> 24);
    }
    std::copy(header.begin(), header.end(), bytes.begin());
    const auto& row = installer::MapTable[0];
    const TMissionRecord record = TMissionRecord::From(row.levelPath, row.mission);
    std::copy(record.bytes.begin(), record.bytes.end(), bytes.begin() + MissionPatchOffset);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    const std::string kind = argc == 3 ? argv[1] : "";
    if (kind != "template" && kind != "game") {
        std::fprintf(stderr, "usage: make_demo_data template|game FILE\n");
        return 2;
    }
    if (!WriteDemo(argv[2], kind == "template" ? "Tamarvell demo mission template\n"
                                               : "Tamarvell demo game's own mission file\n")) {
        std::perror("make_demo_data");
        return 1;
    }
    return 0;
}
