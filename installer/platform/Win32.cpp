#include "Win32.h"

#include "../IoError.h"
#include "Faults.h"

namespace installer::platform::win32 {

[[noreturn]] void Fail() {
    throw IoError(static_cast<int>(::GetLastError()));
}

namespace {

// text in code page as UTF-16; strict: a byte sequence that is no character there fails.
std::wstring ToUtf16(UINT codePage, std::string_view text, bool strict) {
    std::wstring wide;
    if (text.empty())
        return wide;
    const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
    if (length <= 0)
        Fail();
    wide.resize(static_cast<std::size_t>(length));
    if (::MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length) != length)
        Fail();
    return wide;
}

// strict: half a surrogate pair fails instead of becoming U+FFFD.
std::string ToUtf8(std::wstring_view text, bool strict) {
    std::string narrow;
    if (text.empty())
        return narrow;
    const DWORD flags = strict ? WC_ERR_INVALID_CHARS : 0;
    const int size = static_cast<int>(text.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, flags, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        Fail();
    narrow.resize(static_cast<std::size_t>(length));
    if (::WideCharToMultiByte(CP_UTF8, flags, text.data(), size, narrow.data(), length, nullptr,
                              nullptr) != length)
        Fail();
    return narrow;
}

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool IsDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

} // namespace

std::wstring SystemFullPath(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            Fail();
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length + 1);
    }
}

std::wstring CurrentFolder() {
    std::wstring buffer(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD length =
            ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0)
            Fail();
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        // Too small: length is the size needed, terminator included.
        buffer.resize(length + 1);
    }
}

std::wstring Utf16(std::string_view text) {
    return ToUtf16(CP_UTF8, text, false);
}

std::string Utf8(std::wstring_view text) {
    try {
        return ToUtf8(text, true);
    } catch (const IoError&) {
        throw InstallError("Tamarvell cannot use \"" + ToUtf8(text, false) +
                           "\": a name in it holds half of a UTF-16 surrogate pair (shown as "
                           "\"\xEF\xBF\xBD\"), which is not Unicode text; rename it");
    }
}

std::optional<std::string> Utf8OrNone(std::wstring_view text) {
    try {
        return Utf8(text);
    } catch (const InstallError&) {
        return std::nullopt;
    }
}

std::string Utf8Shown(std::wstring_view text) {
    return ToUtf8(text, false);
}

std::string Utf8FromCodePage(std::string_view bytes) {
    return ToUtf8(ToUtf16(CP_ACP, bytes, false), false);
}

std::wstring Wide(const std::string& path) {
    std::wstring wide;
    try {
        wide = ToUtf16(CP_UTF8, path, true);
    } catch (const IoError&) {
        throw InstallError("The path \"" + path + "\" is not UTF-8 text");
    }
    if (wide.empty())
        return wide; // no file has that name; the call says so
    if (wide.rfind(L"\\\\?\\", 0) == 0)
        return wide; // taken as spelled already
    if (wide.rfind(L"\\\\.\\", 0) == 0)
        return L"\\\\?\\" + wide.substr(4); // the same devices
    const bool unc = wide.size() >= 2 && IsSeparator(wide[0]) && IsSeparator(wide[1]);
    const bool drive =
        wide.size() >= 3 && IsDriveLetter(wide[0]) && wide[1] == L':' && IsSeparator(wide[2]);
    // A name such as "NUL" or "com1.txt" is a device wherever it stands, as Windows says.
    const std::wstring system = SystemFullPath(wide);
    if (system.rfind(L"\\\\.\\", 0) == 0)
        return L"\\\\?\\" + system.substr(4);
    // A relative path from the current directory; Windows makes the others ("\\x", "C:x",
    // which Tamarvell never builds) itself.
    if (!unc && !drive)
        wide = IsSeparator(wide[0]) || (wide.size() >= 2 && wide[1] == L':')
                   ? system
                   : CurrentFolder() + L"\\" + wide;
    // The root that ".." never leaves: "C:", or a share's server and name.
    std::wstring full;
    std::size_t at = 0;
    if (wide.size() >= 2 && IsSeparator(wide[0]) && IsSeparator(wide[1])) {
        if (wide.rfind(L"\\\\?\\", 0) == 0)
            return wide; // a current directory in that form already
        full = L"\\\\?\\UNC";
        at = 2;
        for (int part = 0; part < 2 && at < wide.size(); ++part) {
            std::size_t end = at;
            while (end < wide.size() && !IsSeparator(wide[end]))
                ++end;
            full += L'\\';
            full.append(wide, at, end - at);
            at = end + 1;
        }
    } else {
        full = L"\\\\?\\" + wide.substr(0, 2);
        at = 3;
    }
    const std::size_t rootSize = full.size();
    while (at < wide.size()) {
        std::size_t end = at;
        while (end < wide.size() && !IsSeparator(wide[end]))
            ++end;
        const std::wstring_view name(wide.data() + at, end - at);
        if (name == L"..") {
            const std::size_t last = full.find_last_of(L'\\');
            if (full.size() > rootSize && last != std::wstring::npos)
                full.resize(last);
        } else if (!name.empty() && name != L".") {
            full += L'\\';
            full += name;
        }
        at = end + 1;
    }
    // A root, or a path that ended in a separator, keeps its last separator.
    if (full.size() == rootSize || IsSeparator(wide.back()))
        full += L'\\';
    return full;
}

void WriteAll(HANDLE handle, const char* data, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        BOOL wrote = FALSE;
        if (const int fault = TAMARVELL_SYSTEM_FAULT(reinterpret_cast<std::intptr_t>(handle)))
            ::SetLastError(static_cast<DWORD>(fault));
        else
            wrote = ::WriteFile(handle, data, chunk, &written, nullptr);
        if (!wrote) {
            // A full disk is the table's "Disk full", as a short block write is.
            const DWORD error = ::GetLastError();
            if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL)
                throw IoError(101);
            throw IoError(static_cast<int>(error));
        }
        if (written < chunk)
            throw IoError(101);
        data += written;
        size -= written;
    }
}

} // namespace installer::platform::win32
