if(TAMRIK_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # Code that hands work to uninstrumented thread pools keeps it on its own thread instead.
  add_compile_definitions(TAMRIK_THREAD_SANITIZER)
  # The test programs (and the programs they start) run with the suppressions of races
  # inside the image library's own thread pool.
  set(TAMRIK_TEST_ENVIRONMENT "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/tsan-suppressions.txt")
elseif(TAMRIK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # The test programs (and the programs they start) run with the suppressions of leaks inside
  # the image library's own code.
  set(TAMRIK_TEST_ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan-suppressions.txt")
endif()
