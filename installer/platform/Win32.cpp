#include "Win32.h"

#include "../IoError.h"
#include "Faults.h"

namespace installer::platform::win32 {

[[noreturn]] void Fail() {
    throw IoError(static_cast<int>(::GetLastError()));
}

std::wstring Wide(const std::string& path) {
    std::wstring wide;
    if (!path.empty()) {
        const int length = ::MultiByteToWideChar(CP_ACP, 0, path.data(),
                                                 static_cast<int>(path.size()), nullptr, 0);
        if (length <= 0)
            Fail();
        wide.resize(static_cast<std::size_t>(length));
        if (::MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()),
                                  wide.data(), length) != length)
            Fail();
    }
    if (wide.size() < MAX_PATH || wide.rfind(L"\\\\?\\", 0) == 0)
        return wide;
    std::wstring full(wide.size() + MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            Fail();
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length + 1);
    }
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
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
