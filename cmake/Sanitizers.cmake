# ASan and UBSan for the whole build; any report fails the test that caused it.
if(TAMARVELL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# libFuzzer: coverage and the same sanitizers for every target; only the fuzz targets link the
# fuzzer's own main (fuzz/CMakeLists.txt).
if(TAMARVELL_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
