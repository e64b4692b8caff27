// A harmless stand-in for the game: writes the working directory it was started with into
// cwd.txt beside itself (UTF-8), in one step, and ends.

#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // 32768 wide characters hold the longest path Windows handles. Both calls return the length
    // without the terminator, or 0 on failure, so the resize trims the buffer and a failure leaves
    // it empty.
    std::wstring cwd(32768, L'\0');
    std::wstring self(32768, L'\0');
    cwd.resize(::GetCurrentDirectoryW(static_cast<DWORD>(cwd.size()), cwd.data()));
    self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    if (cwd.empty() || self.empty())
        return 1;
    // A UTF-16 unit needs at most three bytes in UTF-8, and a surrogate pair takes four for its
    // two units, so this cannot run short.
    std::string text(cwd.size() * 3, '\0');
    text.resize(static_cast<std::size_t>(
        ::WideCharToMultiByte(CP_UTF8, 0, cwd.data(), static_cast<int>(cwd.size()), text.data(),
                              static_cast<int>(text.size()), nullptr, nullptr)));
    const std::wstring folder = self.substr(0, self.find_last_of(L'\\'));
    // Whoever waits for cwd.txt may read it as soon as it exists, so the text is completed under
    // another name first.
    const std::wstring partial = folder + L"\\cwd.part";
    const HANDLE file = ::CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    const BOOL wrote =
        ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
    if (text.empty() || !wrote || written != text.size())
        return 1;
    return ::MoveFileExW(partial.c_str(), (folder + L"\\cwd.txt").c_str(),
                         MOVEFILE_REPLACE_EXISTING)
               ? 0
               : 1;
}
