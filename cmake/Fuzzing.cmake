# TAMRIK_FUZZ builds every unit for libFuzzer (clang only): coverage counters, AddressSanitizer
# and UndefinedBehaviorSanitizer in all code, so the fuzz targets see into the parsers.
option(TAMRIK_FUZZ "Build the fuzz targets as libFuzzer programs (needs clang)" OFF)
if(TAMRIK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TAMRIK_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
