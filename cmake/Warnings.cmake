# Every target links tamarvell_warnings instead of repeating flags.
add_library(tamarvell_warnings INTERFACE)
target_compile_options(tamarvell_warnings INTERFACE -Wall -Wextra -Wpedantic
                       $<$<BOOL:${TAMARVELL_WERROR}>:-Werror>)
