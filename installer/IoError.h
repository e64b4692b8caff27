#pragma once

#include <stdexcept>
#include <string>

namespace installer {

// The text the error box shows for an I/O error code ("File not found", "I/O error 42").
std::string IoErrorText(int code);

// A failed file operation, carrying the system's code; what() is IoErrorText(code).
class IoError : public std::runtime_error {
  public:
    explicit IoError(int code);
    int code() const noexcept { return code_; }

  private:
    int code_;
};

// A failure that has no I/O code of its own: what() is the whole message for the user.
class InstallError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace installer
