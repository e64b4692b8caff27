# Fails when PROGRAM is more than MOST thousandths of the size of WINDOW; says both sizes.
# Usage: cmake -DPROGRAM=FILE -DWINDOW=FILE -DMOST=THOUSANDTHS -P exe-size.cmake
file(SIZE ${PROGRAM} program)
file(SIZE ${WINDOW} window)
math(EXPR ratio "${program} * 1000 / ${window}")
message(STATUS "${PROGRAM}: ${program} bytes, the minimal window ${window}: ${ratio}/1000 of it")
if(ratio GREATER MOST)
    message(FATAL_ERROR "the program is over ${MOST}/1000 of the minimal window")
endif()
