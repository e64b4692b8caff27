#include "MapList.h"

#include "IoError.h"
#include "State.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace installer {

namespace {

constexpr char kEntryEnd = '#';
constexpr char kFileEnd = 26; // control-Z

// The bytes the reader stops at inside the file: "#" ends an entry, line breaks belong to the
// file's layout and are skipped, and a byte 0 ends the text the list holds for the entry.
// Specials() flags them in a chunk of kChunk bytes: byte i by bit i * kStride of the mask.
#if defined(__SSE2__)
constexpr std::size_t kChunk = 16;
constexpr int kStride = 1;
using Mask = std::uint32_t;

Mask Specials(const char* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i marks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(kEntryEnd)),
                                                    _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                                                    _mm_cmpeq_epi8(v, _mm_setzero_si128())));
    return static_cast<Mask>(_mm_movemask_epi8(marks));
}
#else
// Eight bytes in a word, the first byte in the lowest place; each flag in its byte's high bit.
constexpr std::size_t kChunk = 8;
constexpr int kStride = 8;
using Mask = std::uint64_t;
static_assert(std::endian::native == std::endian::little);

// The high bit of each byte of word that equals c, exactly (no borrow between bytes).
constexpr Mask BytesEqual(std::uint64_t word, char c) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kLows = 0x7f7f7f7f7f7f7f7f;
    const std::uint64_t v = word ^ (kOnes * static_cast<unsigned char>(c));
    return ~(((v & kLows) + kLows) | v | kLows);
}

Mask Specials(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return BytesEqual(word, kEntryEnd) | BytesEqual(word, '\r') | BytesEqual(word, '\n') |
           BytesEqual(word, 0);
}
#endif

} // namespace

MapListReader::MapListReader(MapEntrySink add) : add_(std::move(add)) {
    entry_.reserve(kMapEntryMax);
}

bool MapListReader::Read(std::string_view bytes) {
    if (fileEnded_ || bytes.empty())
        return !fileEnded_;
    const char* const begin = bytes.data();
    const char* end = begin + bytes.size();
    if (const void* stop = std::memchr(begin, kFileEnd, bytes.size())) {
        end = static_cast<const char*>(stop);
        fileEnded_ = true;
    }
    // A chunk at a time: each special byte in it ends the run of text before it, which goes to
    // the entry in one piece, as far as the entry has room.
    const char* run = begin;
    bool textEnded = textEnded_;
    auto take = [&](const char* to) {
        if (to != run && !textEnded && entry_.size() < kMapEntryMax)
            entry_.append(
                run, std::min(static_cast<std::size_t>(to - run), kMapEntryMax - entry_.size()));
    };
    auto handle = [&](const char* at, Mask special) {
        for (; special != 0; special &= special - 1) {
            const char* const stop = at + std::countr_zero(special) / kStride;
            take(stop);
            run = stop + 1;
            const char c = *stop;
            if (c == kEntryEnd) {
                add_(entry_);
                entry_.clear();
                textEnded = false;
            } else {
                textEnded |= c == 0;
            }
        }
    };
    const char* at = begin;
    for (; end - at >= static_cast<std::ptrdiff_t>(kChunk); at += kChunk) {
        if (const Mask special = Specials(at))
            handle(at, special);
    }
    if (at < end) {
        // The last bytes, in a chunk filled up with text.
        char last[kChunk];
        std::memset(last, 'a', kChunk);
        std::memcpy(last, at, static_cast<std::size_t>(end - at));
        handle(at, Specials(last));
    }
    take(end);
    textEnded_ = textEnded;
    return !fileEnded_;
}

void LoadMapList(const MapEntrySink& add) {
    try {
        platform::File file = platform::OpenExisting(kMapListFile, platform::Access::Read);
        MapListReader reader(add);
        std::array<char, 64 * 1024> buffer;
        for (;;) {
            const std::size_t count = platform::Read(file, buffer.data(), buffer.size());
            if (count == 0 || !reader.Read(std::string_view(buffer.data(), count)))
                break;
        }
        platform::Close(file);
    } catch (FileError& error) {
        // Named in full: the player may have started Tamarvell from anywhere.
        std::string here;
        try {
            here = platform::CurrentDirectory() + "\\";
        } catch (const std::exception&) {
        }
        ConcernsDataFile(error, TFileRole::MapList, here + kMapListFile, here + "data");
        throw;
    }
}

} // namespace installer
