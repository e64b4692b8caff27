// The parts of the platform layer that are the same on every system.

#include "Platform.h"

#include "Faults.h"
#include "PlatformDetail.h"

#include <utility>
#include <vector>

namespace installer::platform {

File& File::operator=(File&& other) noexcept {
    // Moved onto itself, the file would close its handle and then keep the dead number.
    if (this != &other) {
        if (isOpen())
            detail::CloseQuietly(handle_);
        handle_ = std::exchange(other.handle_, kNone);
    }
    return *this;
}

File::~File() {
    if (isOpen())
        detail::CloseQuietly(handle_);
}

std::intptr_t File::release() {
    // With kNone left behind, the destructor has nothing to close.
    return std::exchange(handle_, kNone);
}

void ReplaceWithCopy(const std::string& source, const std::string& target) {
    File from = OpenExisting(source, Access::Read);
    detail::TempFile temp(target);
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        TAMARVELL_FAULT_POINT(CopyData);
        const std::size_t count = Read(from, buffer.data(), buffer.size());
        // Only zero means the end; a short read is appended and the loop goes on.
        if (count == 0)
            break;
        temp.Append(buffer.data(), count);
    }
    // A failing close throws before Commit, so target is still untouched.
    Close(from);
    temp.Commit();
}

} // namespace installer::platform
