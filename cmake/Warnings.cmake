# Every target links tamarvell_warnings instead of repeating flags. Headers of Qt, Windows and
# the other packages are system headers, so only our own code is held to these.
add_library(tamarvell_warnings INTERFACE)
target_compile_options(
    tamarvell_warnings
    INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wcast-align -Wunused -Wconversion
              -Wsign-conversion -Wnull-dereference -Wdouble-promotion -Wformat=2
              -Wimplicit-fallthrough $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Wold-style-cast
              -Woverloaded-virtual> $<$<CXX_COMPILER_ID:GNU>:-Wduplicated-cond
              -Wduplicated-branches -Wlogical-op -Wmisleading-indentation>
              $<$<AND:$<CXX_COMPILER_ID:GNU>,$<COMPILE_LANGUAGE:CXX>>:-Wuseless-cast>
              $<$<BOOL:${TAMARVELL_WERROR}>:-Werror>)
