# Flags for the libFuzzer build (configure with clang++, see the Makefile's fuzz target): every
# library gets coverage and the sanitizers, so the fuzzers see inside the code they drive.
# Optimised a little: clang 14 cannot emit coroutines at -O0 with these sanitizers together.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "TT_FUZZ needs clang++ (libFuzzer)")
endif()
add_compile_options(-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
                    -fno-sanitize-recover=undefined -Wno-mismatched-tags)
add_link_options(-fsanitize=address,undefined)
