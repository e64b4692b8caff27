# The shipped Linux programs and the libraries they are built from link tamarvell_hardening, in
# every build, so the tests run the code as it ships: glibc's checked string and memory calls,
# stack canaries, and a relocation table made read-only at start. The checked calls need
# optimisation and are left to the sanitizers in their builds. The Windows build has none of it
# (no glibc; mingw's canaries would need libssp).
add_library(tamarvell_hardening INTERFACE)
if(NOT WIN32)
    if(NOT TAMARVELL_SANITIZE AND NOT TAMARVELL_FUZZ)
        target_compile_definitions(tamarvell_hardening INTERFACE
            $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
    endif()
    target_compile_options(tamarvell_hardening INTERFACE -fstack-protector-strong)
    target_link_options(tamarvell_hardening INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()
