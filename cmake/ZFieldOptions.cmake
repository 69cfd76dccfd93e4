# Compile options shared by every target of the project.
add_library(zfield_options INTERFACE)
target_compile_options(zfield_options INTERFACE -Wall -Wextra -Wpedantic)
# g++ 12 at -O2/-O3 reports std::string concatenations ("x" + s) as overlapping memcpy calls
# (-Wrestrict), a known false positive of that release; the check is off for it alone.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(zfield_options INTERFACE -Wno-restrict)
endif()
if(ZFIELD_WERROR)
  target_compile_options(zfield_options INTERFACE -Werror)
endif()
if(ZFIELD_SANITIZE)
  set(ZFIELD_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${ZFIELD_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()
if(ZFIELD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang (libFuzzer)")
  endif()
  # The library is instrumented for coverage; each fuzz target links libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
