// The map list reader against a model of the file's rules, written byte by byte for this test
// and sharing nothing with the reader. The input is the file; the reader reads it whole and
// again in pieces of sizes drawn from the input, and must hand over the model's entries, each
// one before the bytes after its "#" are read.

#include "installer/MapList.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Entries = std::vector<std::string>;

// The rules, one byte at a time. ends[i] is the number of entries complete once the byte at i
// has been read.
struct Model {
    Entries entries;
    std::vector<std::size_t> ends;
};

Model ReadByTheRules(std::string_view file) {
    Model model;
    std::string text;
    bool textEnded = false;
    for (const char c : file) {
        if (c == 26) // control-Z: the file ends here
            break;
        if (c == '#') {
            model.entries.push_back(text);
            text.clear();
            textEnded = false;
        } else if (c == '\r' || c == '\n') {
            // skipped, never counted
        } else if (c == 0) {
            textEnded = true;
        } else if (!textEnded && text.size() < 30) {
            text.push_back(c);
        }
        model.ends.push_back(model.entries.size());
    }
    return model;
}

void Expect(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "map list reader: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const Model model = ReadByTheRules(file);

    Entries whole;
    installer::MapListReader wholeReader([&](const std::string& entry) { whole.push_back(entry); });
    const bool wholeGoesOn = wholeReader.Read(file);
    Expect(whole == model.entries, "entries differ from the rules");
    Expect(wholeGoesOn == (model.ends.size() == size), "control-Z not told");

    // Piece sizes from 1 to 64 drawn from the file's own bytes, so boundaries fall everywhere.
    Entries pieces;
    installer::MapListReader pieceReader(
        [&](const std::string& entry) { pieces.push_back(entry); });
    std::uint32_t draw = static_cast<std::uint32_t>(size) * 2654435761u;
    bool goesOn = true;
    for (std::size_t at = 0; at < size;) {
        draw = draw * 1103515245u + 12345u + data[at];
        const std::size_t piece = std::min<std::size_t>(1 + (draw >> 16) % 64, size - at);
        const bool more = pieceReader.Read(file.substr(at, piece));
        Expect(!more || goesOn, "reading on after control-Z");
        goesOn = more;
        at += piece;
        const std::size_t readUpTo = std::min(at, model.ends.size());
        if (readUpTo > 0)
            Expect(pieces.size() == model.ends[readUpTo - 1], "an entry not handed over at its #");
    }
    Expect(pieces == model.entries, "entries in pieces differ from the rules");
    return 0;
}
