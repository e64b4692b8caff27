// The parts of the copies that are the same on every system.

#include "Copies.h"

#include "../IoError.h"
#include "TempFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace installer::platform {

namespace {

// Both steps are one-to-one on 64 bits (the multiplier is odd, and the fold can be undone), so two
// different hashes stay different after the same word. The product wraps, as unsigned arithmetic
// does.
constexpr std::uint64_t Mixed(std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * 0x9e3779b97f4a7c15u;
    return hash ^ (hash >> 32);
}

} // namespace

void THasher::Add(const char* data, std::size_t count) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    size_ += count;
    std::size_t i = 0;
    // The word an earlier piece began is finished first.
    if (filled_ != 0) {
        // Between calls filled_ is 0 to 7 and word_ is zero above those bytes, which lets each
        // byte be ORed in. Fed 3 bytes and then 10, the second call takes 5 to finish the word and
        // leaves 5 for the tail, so the cuts between pieces do not change the hash.
        for (; i < count && filled_ < 8; ++i, ++filled_)
            word_ |= std::uint64_t{bytes[i]} << (8 * filled_);
        if (filled_ < 8)
            return;
        hash_ = Mixed(hash_, word_);
        word_ = 0;
        filled_ = 0;
    }
    std::uint64_t hash = hash_;
    for (; count - i >= 8; i += 8) {
        // Read as little-endian on every system: one load where that is the native order.
        std::uint64_t word = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&word, bytes + i, sizeof word);
        } else {
            for (std::size_t b = 8; b-- > 0;)
                word = word << 8 | bytes[i + b];
        }
        hash = Mixed(hash, word);
    }
    hash_ = hash;
    // No word is begun here, so at most 7 bytes are kept for the next call or for Done.
    for (; i < count; ++i, ++filled_)
        word_ |= std::uint64_t{bytes[i]} << (8 * filled_);
}

Summary THasher::Done() const {
    // Works on a copy, so more may be added afterwards. The padding makes a last byte 61 and the
    // bytes 61 00 the same word; the size mixed in last tells them apart.
    const std::uint64_t hash = filled_ != 0 ? Mixed(hash_, word_) : hash_;
    return {size_, Mixed(hash, size_)};
}

Summary SummaryOf(const std::string& path) {
    File file = OpenExisting(path, Access::Read);
    std::vector<char> buffer(256 * 1024);
    THasher hasher;
    while (const std::size_t count = Read(file, buffer.data(), buffer.size()))
        hasher.Add(buffer.data(), count);
    Close(file);
    return hasher.Done();
}

namespace {

// Copies the rest of from into temp, with overlay written over the bytes at its offset; returns
// the summary of what temp holds.
Summary CopyInto(File& from, detail::TempFile& temp, const Overlay& overlay) {
    THasher hasher;
    std::vector<char> buffer(256 * 1024);
    const std::uint64_t overlayEnd = overlay.offset + overlay.bytes.size();
    std::uint64_t at = 0;
    for (;;) {
        const std::size_t count = Read(from, buffer.data(), buffer.size());
        if (count == 0)
            break;
        const std::uint64_t end = at + count;
        // The overlay may straddle blocks. With 4 bytes at offset 10 and a first block of 12,
        // bytes 10 and 11 are replaced from the overlay's first two; the next block starts at 12
        // and gets the other two at its beginning.
        if (at < overlayEnd && end > overlay.offset) {
            const std::uint64_t first = std::max(at, overlay.offset);
            const std::uint64_t last = std::min(end, overlayEnd);
            std::copy_n(overlay.bytes.data() + (first - overlay.offset), last - first,
                        buffer.data() + (first - at));
        }
        // Written and hashed after the overlay is applied, so the summary is of the new file, not
        // of the source.
        temp.Append(buffer.data(), count);
        hasher.Add(buffer.data(), count);
        at = end;
    }
    // The source shrank since it was checked: a copy without the whole overlay is no install.
    if (!overlay.bytes.empty() && at < overlayEnd)
        throw InstallError("The file being copied became too short to hold its mission record");
    Close(from);
    return hasher.Done();
}

} // namespace

void ReplaceWithCopy(const std::string& source, const std::string& target,
                     const BeforeCommit& beforeCommit) {
    File from = OpenExisting(source, Access::Read);
    ReplaceWithCopy(from, target, {}, beforeCommit);
}

void ReplaceWithCopy(File& source, const std::string& target, const Overlay& overlay,
                     const BeforeCommit& beforeCommit) {
    detail::TempFile temp(target);
    const Summary summary = CopyInto(source, temp, overlay);
    if (beforeCommit)
        beforeCommit(summary);
    temp.Commit();
}

void ReplaceWithBytes(const std::string& target, std::string_view bytes) {
    detail::TempFile temp(target);
    temp.Append(bytes.data(), bytes.size());
    temp.Commit();
}

bool CopyUnlessPresent(const std::string& source, const std::string& kept,
                       const BeforeCommit& beforeCommit) {
    File from = OpenExisting(source, Access::Read);
    detail::TempFile temp(kept);
    const Summary summary = CopyInto(from, temp, {});
    if (beforeCommit)
        beforeCommit(summary);
    // Whether kept exists is settled only here, after the whole copy, so beforeCommit may have
    // been told of a copy that is then not put in place.
    return temp.CommitUnlessPresent();
}

} // namespace installer::platform
