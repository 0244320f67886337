# Common compile settings for every target of the project.

set(KAVLOR_FUZZ_AVAILABLE OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(KAVLOR_FUZZ_AVAILABLE ON)
endif()

if(KAVLOR_SANITIZE AND KAVLOR_FUZZ_AVAILABLE)
  # Coverage for the fuzz targets; costs the other programs little.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(KAVLOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(kavlor_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                         -Wshadow -Wnon-virtual-dtor -Wold-style-cast
                         -Wimplicit-fallthrough)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports overlapping copies inside its own std::string when it
    # inlines operator+ (a false positive that GCC 13 no longer gives).
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(KAVLOR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
