// The parts of the file layer that are the same on every system.

#include "Files.h"

#include <utility>

namespace installer::platform {

File& File::operator=(File&& other) noexcept {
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
    return std::exchange(handle_, kNone);
}

} // namespace installer::platform
