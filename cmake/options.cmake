# The build's options for developers and the test command: warnings as errors, stricter warnings,
# sanitizers and the fuzz targets. None is on by default, so a newer compiler's new warning never
# stops someone who only builds the program; scripts/test.sh turns them on.
option(VELMORADA_WERROR "Treat compiler warnings as errors" OFF)
option(VELMORADA_STRICT_WARNINGS "Also warn of shadowed names, narrowing conversions, C casts and non-standard C++" OFF)
set(VELMORADA_SANITIZERS "" CACHE STRING "Sanitizers to build and link with, a list such as address;undefined")
option(VELMORADA_FUZZ "Build the fuzz targets under tests/fuzz (needs clang with libFuzzer)" OFF)

add_compile_options(-Wall -Wextra)
if(VELMORADA_STRICT_WARNINGS)
  # Third-party headers come in as system headers (imported targets), which stay quiet.
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-Wshadow;-Wconversion;-Wold-style-cast;-Wpedantic>")
endif()
if(VELMORADA_WERROR)
  add_compile_options(-Werror)
  # GCC 12 at -O2 and above warns of overlapping copies inside std::string's own concatenation
  # (a known false positive of that release); the warning is still shown, it just fails no build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-error=restrict)
  endif()
endif()

if(VELMORADA_SANITIZERS)
  list(JOIN VELMORADA_SANITIZERS "," sanitizers)
  add_compile_options(-fsanitize=${sanitizers} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${sanitizers})
  if("undefined" IN_LIST VELMORADA_SANITIZERS)
    # Undefined behaviour stops the program, so the test that ran into it fails.
    add_compile_options(-fno-sanitize-recover=undefined)
    add_link_options(-fno-sanitize-recover=undefined)
  endif()
endif()

if(VELMORADA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELMORADA_FUZZ needs clang (libFuzzer), for example -DCMAKE_CXX_COMPILER=clang++-19")
  endif()
  # Every library the targets link is instrumented for coverage; only the targets link libFuzzer.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
