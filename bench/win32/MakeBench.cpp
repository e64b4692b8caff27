// Make's file work on Windows (patch the template, install it in one step) against a plain
// CopyFileA of the same template, and Restore, in one temporary folder. Google Benchmark has
// no mingw build in Debian, so this is a timing loop of its own on QueryPerformanceCounter.
// Usage: wine win32_make_bench.exe [iterations]

#include "installer/MissionInstall.h"
#include "installer/MissionRecord.h"
#include "installer/ProgressBar.h"
#include "installer/State.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace {

struct NoBar final : installer::ProgressBar {
    void SetPosition(int) override {}
};

double Seconds() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / frequency;
}

void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "%s failed (error %lu)\n", what, ::GetLastError());
        std::exit(1);
    }
}

void WriteFileOf(const std::string& path, std::size_t size) {
    std::vector<char> bytes(size);
    std::uint32_t seed = 2005;
    for (char& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<char>(seed >> 24);
    }
    const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    Require(file != INVALID_HANDLE_VALUE, "creating a data file");
    DWORD written = 0;
    Require(::WriteFile(file, bytes.data(), static_cast<DWORD>(size), &written, nullptr) &&
                written == size,
            "writing a data file");
    ::CloseHandle(file);
}

void Report(const char* name, int iterations, const std::function<void()>& run) {
    for (int i = 0; i < 3; ++i)
        run();
    std::vector<double> times;
    for (int i = 0; i < iterations; ++i) {
        const double start = Seconds();
        run();
        times.push_back(Seconds() - start);
    }
    std::sort(times.begin(), times.end());
    double total = 0;
    for (double t : times)
        total += t;
    std::printf("%-34s median %8.3f ms  mean %8.3f ms  min %8.3f ms  (%d runs)\n", name,
                times[times.size() / 2] * 1e3, total / times.size() * 1e3, times.front() * 1e3,
                iterations);
}

} // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    char temp[MAX_PATH] = {};
    Require(::GetTempPathA(sizeof temp, temp) > 0, "GetTempPathA");
    const std::string home =
        std::string(temp) + "tamarvell-bench-" + std::to_string(::GetCurrentProcessId());
    const std::string level = home + "\\game\\data\\_lvl_pc\\";
    for (const std::string& folder :
         {home, home + "\\data", home + "\\data\\new", home + "\\data\\old", home + "\\game",
          home + "\\game\\data", level})
        Require(::CreateDirectoryA(folder.c_str(), nullptr), "CreateDirectoryA");
    // The size of the demo mission file.
    const std::size_t size =
        installer::MissionPatchOffset + installer::TMissionRecord::kSize + 4096;
    const std::string templateFile = home + "\\data\\new\\mission.lvl";
    WriteFileOf(templateFile, size);
    WriteFileOf(home + "\\data\\old\\mission.lvl", size);
    Require(::SetCurrentDirectoryA(home.c_str()), "SetCurrentDirectoryA");

    int status = 0;
    try {
        installer::ActivationReset();
        installer::ChooseGame(home + "\\game\\BattlefrontII.exe");
        NoBar bar;
        std::printf("mission file of %zu bytes\n", size);
        Report("Make (patch + install in one step)", iterations,
               [&] { installer::Make(std::string("kashyyyk"), bar); });
        Report("Restore (install in one step)", iterations, [&] { installer::Restore(bar); });
        Report("CopyFileA of the template", iterations, [&] {
            Require(::CopyFileA(templateFile.c_str(), (level + "mission.lvl").c_str(), FALSE),
                    "CopyFileA");
        });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        status = 1;
    }
    ::SetCurrentDirectoryA(temp);
    for (const std::string& file :
         {level + "mission.lvl", templateFile, home + "\\data\\old\\mission.lvl"})
        ::DeleteFileA(file.c_str());
    for (const std::string& folder :
         {level, home + "\\game\\data", home + "\\game", home + "\\data\\new", home + "\\data\\old",
          home + "\\data", home})
        ::RemoveDirectoryA(folder.c_str());
    return status;
}
