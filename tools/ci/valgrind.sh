#!/usr/bin/env bash
# Runs the core's test program of the debug build under valgrind (memcheck): any memory error or
# definite leak fails. Needs the debug build (tools/test.sh makes it first).
# Usage: bash tools/ci/valgrind.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

tests=build/debug/tests/installer_tests
cmake --build --preset debug --target installer_tests
echo "== valgrind $tests"
# Bounded: the whole program runs in about a minute under valgrind; a hang ends it. The test
# with a stopped FUSE disk is left to the other builds: valgrind runs one thread at a time, and
# a worker stuck on that disk stops the whole program there.
# The kill trials too: they count kills that land during a copy, which valgrind's slowness
# only makes take longer; and the searches beside a silent disk (Steam's, a bottle's, and the
# long library list's whose libraries behind the copy are silent), whose answers from the other
# disks valgrind's one thread at a time brings in after the deadline. They run in the debug and
# sanitizer builds. The model's sequences are few here: each one's files are MiB, which
# memcheck reads byte by byte; the other builds run hundreds.
TAMARVELL_MODEL_SEQUENCES=3 timeout 600 valgrind --tool=memcheck --error-exitcode=1 --leak-check=full \
    --errors-for-leak-kinds=definite --show-leak-kinds=definite --track-fds=no \
    --trace-children=no --quiet "$tests" --gtest_brief=1 \
    --gtest_filter=-SteamLibraries.ALibraryOnAStoppedFileSystemIsLeftOutAlone:SteamLibraries.SearchesAgainBesideASilentDiskAddNoThreads:SteamLibraries.ALongListIsReadFromItsStartOnAFewThreads:SteamLibraries.SilentLibrariesBeforeTheCopyHoldUpOnlyTheirOwnThreadsUpToTheMost:WineFinder.ASourceThatDoesNotAnswerIsLeftOutAlone:WineFinder.ABottleElsewhereThatDoesNotAnswerIsLeftOutAlone:MissionInstallPosix.AKillAtAnyMoment*
