#pragma once

// What the two Windows timing programs share: Google Benchmark has no mingw build in Debian, so
// they time with QueryPerformanceCounter, in a scratch Tamarvell folder of their own.

#include "installer/ProgressBar.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace bench {

struct NoBar final : installer::ProgressBar {
    void SetPosition(int) override {}
};

inline double Seconds() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / frequency;
}

inline void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "%s failed (error %lu)\n", what, ::GetLastError());
        std::exit(1);
    }
}

inline void WriteFileOf(const std::string& path, const std::string& bytes) {
    const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    Require(file != INVALID_HANDLE_VALUE, "creating a data file");
    DWORD written = 0;
    Require(::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                written == bytes.size(),
            "writing a data file");
    ::CloseHandle(file);
}

// A Tamarvell folder in the temporary folder, with data\new, data\old and a game's level
// folder, that is the current directory while it lives; removed whole with all the runs left.
class ScratchHome {
  public:
    explicit ScratchHome(const char* name) {
        char temp[MAX_PATH] = {};
        Require(::GetTempPathA(sizeof temp, temp) > 0, "GetTempPathA");
        temp_ = temp;
        home_ = temp_ + name + "-" + std::to_string(::GetCurrentProcessId());
        for (const std::string& folder :
             {home_, home_ + "\\data", home_ + "\\data\\new", home_ + "\\data\\old",
              home_ + "\\game", home_ + "\\game\\data", level()})
            Require(::CreateDirectoryA(folder.c_str(), nullptr), "CreateDirectoryA");
        Require(::SetCurrentDirectoryA(home_.c_str()), "SetCurrentDirectoryA");
    }
    ~ScratchHome() {
        ::SetCurrentDirectoryA(temp_.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    const std::string& home() const { return home_; }
    std::string templateFile() const { return home_ + "\\data\\new\\mission.lvl"; }
    std::string defaultFile() const { return home_ + "\\data\\old\\mission.lvl"; }
    std::string game() const { return home_ + "\\game\\BattlefrontII.exe"; }
    std::string level() const { return home_ + "\\game\\data\\_lvl_pc\\"; }

  private:
    std::string temp_;
    std::string home_;
};

struct Timing {
    double median, mean, min, max; // seconds
};

// Runs `run` `warmUps` times untimed, then `runs` times timed, and prints a line.
inline Timing Time(const char* name, int warmUps, int runs, const std::function<void()>& run) {
    for (int i = 0; i < warmUps; ++i)
        run();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = Seconds();
        run();
        times.push_back(Seconds() - start);
    }
    std::sort(times.begin(), times.end());
    double total = 0;
    for (const double t : times)
        total += t;
    const Timing timing{times[times.size() / 2], total / times.size(), times.front(), times.back()};
    std::printf("%-44s median %9.3f ms  mean %9.3f ms  min %9.3f ms  max %9.3f ms  (%d runs)\n",
                name, timing.median * 1e3, timing.mean * 1e3, timing.min * 1e3, timing.max * 1e3,
                runs);
    return timing;
}

} // namespace bench
