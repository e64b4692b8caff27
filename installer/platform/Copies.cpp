// The parts of the copies that are the same on every system.

#include "Copies.h"

#include "../IoError.h"
#include "TempFile.h"

#include <algorithm>
#include <vector>

namespace installer::platform {

void Summary::Add(const char* data, std::size_t count) {
    std::uint64_t h = hash;
    for (std::size_t i = 0; i < count; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 0x100000001b3u;
    }
    hash = h;
    size += count;
}

Summary SummaryOf(const std::string& path) {
    File file = OpenExisting(path, Access::Read);
    std::vector<char> buffer(256 * 1024);
    Summary summary;
    while (const std::size_t count = Read(file, buffer.data(), buffer.size()))
        summary.Add(buffer.data(), count);
    Close(file);
    return summary;
}

namespace {

// Copies the rest of from into temp, with overlay written over the bytes at its offset; returns
// the summary of what temp holds.
Summary CopyInto(File& from, detail::TempFile& temp, const Overlay& overlay) {
    Summary summary;
    std::vector<char> buffer(256 * 1024);
    const std::uint64_t overlayEnd = overlay.offset + overlay.bytes.size();
    std::uint64_t at = 0;
    for (;;) {
        const std::size_t count = Read(from, buffer.data(), buffer.size());
        if (count == 0)
            break;
        const std::uint64_t end = at + count;
        if (at < overlayEnd && end > overlay.offset) {
            const std::uint64_t first = std::max(at, overlay.offset);
            const std::uint64_t last = std::min(end, overlayEnd);
            std::copy_n(overlay.bytes.data() + (first - overlay.offset), last - first,
                        buffer.data() + (first - at));
        }
        temp.Append(buffer.data(), count);
        summary.Add(buffer.data(), count);
        at = end;
    }
    // The source shrank since it was checked: a copy without the whole overlay is no install.
    if (!overlay.bytes.empty() && at < overlayEnd)
        throw InstallError("The file being copied became too short to hold its mission record");
    Close(from);
    return summary;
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
    return temp.CommitUnlessPresent();
}

} // namespace installer::platform
