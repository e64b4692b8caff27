#pragma once

// Open files and the checks made on a path before it is replaced.

#include <cstddef>
#include <cstdint>
#include <string>

namespace installer::platform {

enum class Access { Read, ReadWrite };

// An open file; closes itself quietly unless Close() already did. Move-only.
class File {
  public:
    File() = default;
    explicit File(std::intptr_t handle) : handle_(handle) {}
    File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    bool isOpen() const { return handle_ != kNone; }
    std::intptr_t handle() const { return handle_; }
    // Gives up ownership: the caller closes the handle.
    std::intptr_t release();

    static constexpr std::intptr_t kNone = -1;

  private:
    std::intptr_t handle_ = kNone;
};

// Opens an existing regular file; never creates one, never blocks on a FIFO or device (those
// throw InstallError naming the path). ReadWrite is shared with other processes.
File OpenExisting(const std::string& path, Access access);
std::uint64_t FileSize(File& file);
void Seek(File& file, std::uint64_t offset);
// Writes all of data; fewer bytes written throw IoError(101).
void Write(File& file, const void* data, std::size_t size);
// Reads up to size bytes; returns 0 only at the end of the file.
std::size_t Read(File& file, void* data, std::size_t size);
// Closes and reports the close's own failure.
void Close(File& file);

// Whether anything (file, folder, link) is at path; a missing file or folder on the way is
// false, any other failure throws.
bool Exists(const std::string& path);

// What Inspect finds at a path.
enum class Kind { None, File, Folder, NamedPipe, Socket, Device, LinkToNothing };
struct Entry {
    Kind kind = Kind::None;
    bool link = false;      // reached through a link (a Windows reparse point)
    std::uint64_t size = 0; // of a File
};

// What is at path, links followed, without opening a file: a missing file or folder on the way
// is None, any other failure throws.
Entry Inspect(const std::string& path);

// What entry is, as a message names it: "an empty file", "a file of 12 bytes", "a folder", "a
// link to a named pipe", "a link to nothing", "nothing".
std::string Described(const Entry& entry);

// Throws IoError(5) when an existing file at path may not be replaced: it is read-only (on
// POSIX: its mode grants nobody write permission, which stops root too) or a folder. A missing
// file passes; a missing folder on the way throws IoError(3), a folder that may not be written
// IoError(5).
void CheckReplaceable(const std::string& path);

// Throws IoError(3) when folder is missing or no folder, and the system's code (access denied,
// a write-protected disk) when no file may be made in it; changes nothing.
void CheckFolderWritable(const std::string& folder);

// Makes a write beyond the process's file size limit fail (as a full disk) instead of killing
// the process. Nothing to do on Windows.
void IgnoreFileSizeSignal();

namespace detail {
// Closes a handle where a failure cannot be reported: a destructor or a failure path.
void CloseQuietly(std::intptr_t handle);
} // namespace detail

} // namespace installer::platform
