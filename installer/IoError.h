#pragma once

#include <stdexcept>
#include <string>

namespace installer {

// The text the error box shows for an I/O error code ("File not found", "I/O error 42").
std::string IoErrorText(int code);

// Whose a file or folder is that a failure concerns: what the box says to do about it depends
// on it.
enum class TFileRole {
    Unknown,
    MapList,     // Tamarvell's data/list.bft
    DataFolder,  // Tamarvell's data folder
    Template,    // Tamarvell's data/new/mission.lvl
    DefaultCopy, // Tamarvell's data/old/mission.lvl
    Record,      // Tamarvell's record of what it installed and kept
    LevelFolder, // the game's data/_lvl_pc folder
    GameFile,    // the game's mission.lvl
    KeptFile,    // the game's own mission file as Tamarvell keeps it
    Executable,  // the file that Launch starts
};

// What went wrong, where the error has no I/O code to tell it.
enum class TProblem {
    Told,        // the text says it all
    NotAFile,    // a folder, pipe, socket or device where a file must be
    TooShort,    // a template too short for the mission record
    Empty,       // an empty default mission file
    CannotStart, // Launch could not start the file
};

// A failure of the installer. Once it is known whose file it concerns, the installer says so,
// with the path as the system spells it; the box's words for it come from that, not from here.
class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    TFileRole role() const noexcept { return role_; }
    const std::string& path() const noexcept { return path_; }
    // Names the file, unless a step nearer to the failure named one already.
    void Concerns(TFileRole role, std::string path);

  private:
    TFileRole role_ = TFileRole::Unknown;
    std::string path_;
};

// A failed file operation, carrying the system's code; what() is IoErrorText(code).
class IoError : public FileError {
  public:
    explicit IoError(int code);
    int code() const noexcept { return code_; }

  private:
    int code_;
};

// A failure that has no I/O code of its own: what() is the error's own line for the user.
class InstallError : public FileError {
  public:
    explicit InstallError(const std::string& text, TProblem problem = TProblem::Told)
        : FileError(text), problem_(problem) {}
    TProblem problem() const noexcept { return problem_; }

  private:
    TProblem problem_;
};

// Launch could not start file, for the reason why.
[[noreturn]] inline void ThrowCannotStart(const std::string& file, const std::string& why) {
    throw InstallError("Tamarvell could not start \"" + file + "\": " + why, TProblem::CannotStart);
}

// Runs step; a failure of it that names no file yet concerns path, whose is role.
template <class Step>
decltype(auto) Concerning(TFileRole role, const std::string& path, Step&& step) {
    try {
        return step();
    } catch (FileError& error) {
        error.Concerns(role, path);
        throw;
    }
}

} // namespace installer
