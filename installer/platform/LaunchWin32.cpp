// The game launch on Windows: the shell starts the executable in its own folder.

#include "Launch.h"

#include "../IoError.h"
#include "Win32.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

namespace installer::platform {

namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos)
        return "";
    // "C:\game.exe" lives in "C:\", not in the drive-relative "C:".
    if (separator == 2 && path[1] == ':')
        return path.substr(0, 3);
    return path.substr(0, separator);
}

// A \\?\ path as Windows spells it without the prefix.
std::wstring PlainForm(const std::wstring& path) {
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        return L"\\" + path.substr(7);
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        return path.substr(4);
    return path;
}

// ShellExecuteW's own failure values, in words. They are not the system's error codes: the
// system's message for 8, 26 or 31, say, would tell of something else.
constexpr struct {
    INT_PTR code;
    const char* text;
} kStartFailures[] = {
    {0, "the system is out of memory or resources"},
    {SE_ERR_FNF, "the file was not found"},
    {SE_ERR_PNF, "the path was not found"},
    {SE_ERR_ACCESSDENIED, "access to the file was denied"},
    {SE_ERR_OOM, "there was not enough memory to start it"},
    {ERROR_BAD_FORMAT, "it is not a valid Windows program"},
    {SE_ERR_SHARE, "a sharing violation occurred"},
    {SE_ERR_ASSOCINCOMPLETE, "the association of its file type is incomplete or invalid"},
    {SE_ERR_DDETIMEOUT, "the DDE request timed out"},
    {SE_ERR_DDEFAIL, "the DDE transaction failed"},
    {SE_ERR_DDEBUSY, "other DDE transactions were being processed"},
    {SE_ERR_NOASSOC, "no program is associated with its file type"},
    {SE_ERR_DLLNOTFOUND, "a DLL that it needs was not found"},
};

} // namespace

TLaunchFacts LaunchFacts(const std::string& executable) {
    TLaunchFacts facts;
    facts.shellStarts = true;
    facts.path = executable;
    // The game's own folder as working directory: under Wine the open dialog does not leave
    // the current directory there, so inheriting it would start the game in Tamarvell's folder.
    facts.folder = FolderOf(executable);
    return facts;
}

void Spawn(const TLaunchCommand& command, const std::string& file, void* owner) {
    const std::string program = command.argv.empty() ? file : command.argv.front();
    const std::wstring wide = win32::Utf16(program);
    // The shell takes no \\?\ path. Where Windows would drop a dot or a space at the end of a
    // name, it would start another file, or this one in another folder: that is said, not done.
    const std::wstring plain = win32::SystemFullPath(wide);
    if (plain.size() < MAX_PATH && plain != PlainForm(win32::Wide(program)))
        throw InstallError("Tamarvell cannot start \"" + file + "\": Windows would take it for \"" +
                           win32::Utf8(plain) +
                           "\", as it drops a dot or a space at the end of a name; rename the "
                           "folder");
    const HINSTANCE result = ::ShellExecuteW(static_cast<HWND>(owner), nullptr, wide.c_str(), L"",
                                             win32::Utf16(command.folder).c_str(), SW_SHOW);
    const auto code = reinterpret_cast<INT_PTR>(result);
    if (code > 32)
        return;
    std::string why;
    for (const auto& failure : kStartFailures) {
        if (failure.code == code)
            why = std::string(": ") + failure.text;
    }
    throw InstallError("Tamarvell could not start \"" + file + "\"" + why + " (error " +
                           std::to_string(code) + ")",
                       TProblem::CannotStart);
}

} // namespace installer::platform
