// A harmless stand-in for the game: writes the working directory it was started with into
// cwd.txt beside itself, in one step, and ends.

#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char cwd[MAX_PATH * 2] = {};
    char self[MAX_PATH * 2] = {};
    const DWORD cwdLength = ::GetCurrentDirectoryA(sizeof cwd, cwd);
    if (cwdLength == 0 || !::GetModuleFileNameA(nullptr, self, sizeof self))
        return 1;
    std::string folder(self);
    folder.erase(folder.find_last_of('\\'));
    const std::string partial = folder + "\\cwd.part";
    const HANDLE file = ::CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    const BOOL wrote = ::WriteFile(file, cwd, cwdLength, &written, nullptr);
    ::CloseHandle(file);
    if (!wrote || written != cwdLength)
        return 1;
    return ::MoveFileExA(partial.c_str(), (folder + "\\cwd.txt").c_str(), MOVEFILE_REPLACE_EXISTING)
               ? 0
               : 1;
}
