// The parts of the copies that are the same on every system.

#include "Copies.h"

#include "../IoError.h"
#include "TempFile.h"

#include <algorithm>
#include <vector>

namespace installer::platform {

namespace {

// Copies the rest of from into temp, with overlay written over the bytes at its offset.
void CopyInto(File& from, detail::TempFile& temp, const Overlay& overlay) {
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
        at = end;
    }
    // The source shrank since it was checked: a copy without the whole overlay is no install.
    if (!overlay.bytes.empty() && at < overlayEnd)
        throw InstallError("The file being copied became too short to hold its mission record");
    Close(from);
}

} // namespace

void ReplaceWithCopy(const std::string& source, const std::string& target) {
    File from = OpenExisting(source, Access::Read);
    ReplaceWithCopy(from, target);
}

void ReplaceWithCopy(File& source, const std::string& target, const Overlay& overlay) {
    detail::TempFile temp(target);
    CopyInto(source, temp, overlay);
    temp.Commit();
}

bool CopyUnlessPresent(const std::string& source, const std::string& kept) {
    File from = OpenExisting(source, Access::Read);
    detail::TempFile temp(kept);
    CopyInto(from, temp, {});
    return temp.CommitUnlessPresent();
}

} // namespace installer::platform
