#pragma once

// The platform layer is the one place where the installer reaches the system, one header a
// topic. Paths are the installer's own texts (backslash-separated, built by concatenation); each
// system's implementation (the build chooses Posix or Win32 files) hands them to its file
// system. Every failure throws IoError with the code of the error box's table, or InstallError.
// Callers hold no #ifdef.

#include <memory>
#include <string>
#include <string_view>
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

// path as the system spells it, for a message: on POSIX with "/" separators.
std::string ShownPath(const std::string& path);

// Whether path is absolute as the system spells it: on POSIX from "/", on Windows from a drive
// ("C:\") or a share ("\\server\").
bool IsAbsolutePath(std::string_view path);

// A path that another program recorded (a registry value, a line of its own files), as the
// system reads it: on Windows as GetFullPathNameW makes it, which drops the dots and spaces at
// the end of the last name and one dot at the end of each other name, so that Tamarvell's
// literal "\\?\" form names what that program meant ("C:\Games\SWBF2." is "C:\Games\SWBF2").
// A relative path, a path in the "\\?\" form already and every path on POSIX stay as they are.
// What the player chose is never read so: it is taken literally.
std::string RecordedPath(const std::string& path);

// folder followed by relative, a "/"-separated path below it, in the system's spelling (on
// Windows with backslashes), each part as GamePath finds it.
std::string PathBelow(const std::string& folder, std::string_view relative);

// An absolute folder held open, so that the paths below it are resolved from it rather than
// from the root again for each. PathBelow(relative) is PathBelow(folder, relative), the same
// text.
class TOpenFolder {
  public:
    explicit TOpenFolder(const std::string& folder);
    ~TOpenFolder();
    TOpenFolder(const TOpenFolder&) = delete;
    TOpenFolder& operator=(const TOpenFolder&) = delete;

    std::string PathBelow(std::string_view relative) const;

  private:
    struct THeld; // what the system holds open of the folder, where it could be opened as spelled
    std::string folder_;
    std::unique_ptr<const THeld> held_;
};

// Every entry of path's folder whose name is path's own without regard to case, the one spelled
// as given first; on Windows, which ignores case, path itself where something is there. None
// when the folder cannot be read.
std::vector<std::string> Spellings(const std::string& path);

} // namespace installer::platform
