# Every library and program of Tamarvell links tamarvell_hardening, in every build, so the tests
# run the code as it ships.
#
# Linux, as Debian's and Fedora's packages are built: glibc's checked string and memory calls
# (level 3 also where the size is known only at run time: GCC 12 and glibc 2.34 on), libstdc++'s
# checked operator[], front() and the like, stack canaries, stack probes so that a big frame
# cannot jump over the guard page, CET's marks on x86, and a relocation table made read-only at
# start. The checked calls need optimisation, so they are on only where -O is; the sanitizer and
# fuzz builds leave them out, since the checked calls (__memcpy_chk and the rest) go past ASan's
# own, stricter interceptors.
#
# Windows (mingw-w64): libstdc++'s checks and stack canaries (GCC's libssp, linked in), and the
# PE flags for ASLR and no-execute data, the defaults of binutils 2.36 on, written out. Windows
# probes every big frame itself (___chkstk_ms), so stack-clash probes add nothing there, and its
# control-flow guard is not CET's -fcf-protection; mingw's checked calls need libssp's *_chk and
# check less than glibc's, so they are left out.
include(CheckCXXCompilerFlag)
add_library(tamarvell_hardening INTERFACE)
target_compile_definitions(tamarvell_hardening INTERFACE _GLIBCXX_ASSERTIONS)
target_compile_options(tamarvell_hardening INTERFACE -fstack-protector-strong)
if(WIN32)
    target_link_options(tamarvell_hardening INTERFACE -fstack-protector-strong LINKER:--dynamicbase
                        LINKER:--nxcompat)
    return()
endif()
if(NOT TAMARVELL_SANITIZE AND NOT TAMARVELL_FUZZ)
    # A compiler that defines it already (Ubuntu's) would warn of the redefinition.
    target_compile_options(tamarvell_hardening
                           INTERFACE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE
                                     -D_FORTIFY_SOURCE=3>)
endif()
foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "TAMARVELL_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
        target_compile_options(tamarvell_hardening INTERFACE ${flag})
    endif()
endforeach()
target_link_options(tamarvell_hardening INTERFACE LINKER:-z,relro LINKER:-z,now)
