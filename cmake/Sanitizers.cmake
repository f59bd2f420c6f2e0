# "address": ASan+UBSan. "thread": TSan. "fuzzer" (clang only): ASan+UBSan plus
# libFuzzer's coverage feedback on every file compiled, JUCE included; only the fuzz
# targets link libFuzzer's main (fuzz/CMakeLists.txt).
if(VANTOR_SANITIZER STREQUAL "address")
    set(_san_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(VANTOR_SANITIZER STREQUAL "thread")
    # -O1: the reports are as exact as at -O2 and the tree compiles a quarter faster.
    set(_san_flags -fsanitize=thread -fno-omit-frame-pointer -O1)
elseif(VANTOR_SANITIZER STREQUAL "fuzzer")
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VANTOR_SANITIZER=fuzzer needs clang (configure with CC=clang CXX=clang++)")
    endif()
    set(_san_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_compile_options(-fsanitize=fuzzer-no-link)
    add_compile_definitions(VANTOR_FUZZ_BUILD=1)
elseif(NOT VANTOR_SANITIZER STREQUAL "")
    message(FATAL_ERROR "VANTOR_SANITIZER must be '', address, thread or fuzzer")
endif()
if(_san_flags)
    # Reports need function names and lines, not variables: a quarter less compile time.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        list(APPEND _san_flags -gline-tables-only)
    else()
        list(APPEND _san_flags -g1)
    endif()
    add_compile_options(${_san_flags})
    add_link_options(${_san_flags})
    add_compile_definitions(VANTOR_SANITIZER_BUILD=1)
endif()
