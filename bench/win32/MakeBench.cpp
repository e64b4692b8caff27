// Make's file work on Windows (patch the template, install it in one step) against a plain
// CopyFileA of the same template, and Restore, in one temporary folder.
// Usage: wine win32_make_bench.exe [iterations]

#include "BenchSupport.h"

#include "installer/MissionInstall.h"
#include "installer/MissionRecord.h"
#include "installer/State.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

// Bytes that no file system compresses or shares.
std::string Noise(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t seed = 2005;
    for (char& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<char>(seed >> 24);
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const bench::ScratchHome scratch("tamarvell-bench");
    // The size of the demo mission file.
    const std::size_t size =
        installer::MissionPatchOffset + installer::TMissionRecord::kSize + 4096;
    bench::WriteFileOf(scratch.templateFile(), Noise(size));
    bench::WriteFileOf(scratch.defaultFile(), Noise(size));

    try {
        installer::ActivationReset();
        installer::ChooseGame(scratch.game());
        bench::NoBar bar;
        std::printf("mission file of %zu bytes\n", size);
        bench::Time("Make (patch + install in one step)", 3, iterations,
                    [&] { installer::Make(std::string("kashyyyk"), bar); });
        bench::Time("Restore (install in one step)", 3, iterations,
                    [&] { installer::Restore(bar); });
        const std::string gameFile = scratch.level() + "mission.lvl";
        bench::Time("CopyFileA of the template", 3, iterations, [&] {
            bench::Require(::CopyFileA(scratch.templateFile().c_str(), gameFile.c_str(), FALSE),
                           "CopyFileA");
        });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
