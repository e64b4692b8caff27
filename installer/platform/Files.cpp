// The parts of the file layer that are the same on every system.

#include "Files.h"

#include <utility>

namespace installer::platform {

// Closes the file held so far before taking the other's, so assigning over an open file does not
// leak its handle. Assigning a file to itself changes nothing; without the test it would close the
// handle it goes on holding.
File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (isOpen())
            detail::CloseQuietly(handle_);
        // Leaves other with kNone, so its destructor closes nothing and the handle keeps a single
        // owner.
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

std::string Described(const Entry& entry) {
    std::string what;
    switch (entry.kind) {
    case Kind::None:
        return "nothing";
    case Kind::LinkToNothing:
        return "a link to nothing";
    case Kind::File:
        what = entry.size == 0 ? "an empty file"
                               : "a file of " + std::to_string(entry.size) + " bytes";
        break;
    case Kind::Folder:
        what = "a folder";
        break;
    case Kind::NamedPipe:
        what = "a named pipe";
        break;
    case Kind::Socket:
        what = "a socket";
        break;
    case Kind::Device:
        what = "a device";
        break;
    }
    // The two kinds that name nothing returned above: a LinkToNothing has link set too and would
    // otherwise read "a link to a link to nothing".
    return entry.link ? "a link to " + what : what;
}

} // namespace installer::platform
