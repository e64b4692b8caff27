#pragma once

// The one place where the installer reaches the system. Paths are the installer's own texts
// (backslash-separated, built by concatenation); each implementation hands them to its file
// system. Every failure throws IoError with the code of the error box's table, or InstallError.
// One implementation file per system is chosen by the build; callers hold no #ifdef.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace installer::platform {

// The process's current directory, as the system reports it.
std::string CurrentDirectory();

// Whether path, spelled as the system spells it, can become one of the installer's paths: on
// POSIX a backslash inside a name would be taken for a separator (the game's own folders hold
// none); on Windows every path can.
bool IsUsablePath(std::string_view path);

// The path a Windows game would open for path. Windows ignores case already, so there it is
// path itself; on POSIX each component that does not exist as spelled becomes the one entry of
// its folder that matches it without regard to case (none or several: spelled as given).
std::string GamePath(const std::string& path);

// What the Steam finder reads. Its paths are the system's own, as Steam writes them, taken as
// they are. Windows needs no finding: there these find nothing.
//
// The home folder the environment names, or empty.
std::string HomeFolder();
// path with every link, "." and ".." resolved; none when it does not exist.
std::optional<std::string> RealPath(const std::string& path);
// The names of the folders in folder (links to folders too), in byte order; none when it cannot
// be read.
std::vector<std::string> SubFolders(const std::string& folder);
// True when path is a regular file, links followed.
bool IsRegularFile(const std::string& path);
// At most the first limit bytes of a regular file, read without waiting on a FIFO or device;
// none when path is no regular file or cannot be read.
std::optional<std::string> ReadFileStart(const std::string& path, std::size_t limit);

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

// Throws IoError(5) when an existing file at path may not be replaced: it is read-only (on
// POSIX: its mode grants nobody write permission, which stops root too) or a folder. A missing
// file passes; a missing folder on the way throws IoError(3), a folder that may not be written
// IoError(5).
void CheckReplaceable(const std::string& path);

// Bytes written over a copy at offset, so that the copy holds them whatever the source holds.
struct Overlay {
    std::uint64_t offset = 0;
    std::string_view bytes;
};

// Makes target a complete copy of source in one step: the data goes to a new file beside
// target, is flushed to disk, and is renamed over target. Whatever fails, target keeps what
// it held before and no temporary file is left.
void ReplaceWithCopy(const std::string& source, const std::string& target);
// The same from an open source, read from its current position to its end, with overlay.
void ReplaceWithCopy(File& source, const std::string& target, const Overlay& overlay = {});

// Makes kept a complete copy of source unless something is at kept already, which is then left
// exactly as it is, even when another process puts it there meanwhile. Returns whether the copy
// was put in place. Whatever fails, no temporary file is left.
bool CopyUnlessPresent(const std::string& source, const std::string& kept);

// Removes the temporary files that an earlier run killed while copying left beside target;
// never one that a running Tamarvell is still writing. Failures are ignored: a leftover
// stays.
void RemoveLeftovers(const std::string& target);

// Makes a write beyond the process's file size limit fail (as a full disk) instead of killing
// the process. Nothing to do on Windows.
void IgnoreFileSizeSignal();

// The Steam whose library list holds a game's library, where that is known.
enum class SteamClient { Unknown, Native, Flatpak };

// Starts the game's executable with its own folder as working directory, detached from this
// process. owner is the native window that owns any message the system shows, or null. A copy
// below steamapps/common/ is started through Steam: the one steam names where it is installed,
// else the first Steam there is. Throws InstallError naming the file when nothing could start.
void StartGame(const std::string& executable, void* owner,
               SteamClient steam = SteamClient::Unknown);

} // namespace installer::platform
