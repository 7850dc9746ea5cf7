# Each test program is one ctest entry that runs all its tests in one process, in a shuffled
# order (gtest prints the seed), so a test that leaks process-wide state into another shows
# up. Every program writes its results to test-results/<program>.xml, which scripts/test.sh
# counts.
function(tamrik_add_test_program name)
  add_test(NAME ${name}
    COMMAND ${name} --gtest_shuffle --gtest_output=xml:${CMAKE_BINARY_DIR}/test-results/${name}.xml
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
  if(TAMRIK_SANITIZE STREQUAL "thread")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/tsan.supp")
  endif()
endfunction()
