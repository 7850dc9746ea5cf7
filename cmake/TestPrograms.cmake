# Each test program is one ctest entry that runs all its tests in one process, in a shuffled
# order (gtest prints the seed), so a test that leaks process-wide state into another shows
# up. Programs named in TAMRIK_UNSHUFFLED_TEST_PROGRAMS run in their written order. Every
# program writes its results to test-results/<program>.xml, which scripts/test.sh counts.
set(TAMRIK_UNSHUFFLED_TEST_PROGRAMS
  # The host stand-in loses the test video post after a registry reset.
  test_plugin_util)

function(tamrik_add_test_program name)
  set(order --gtest_shuffle)
  if(name IN_LIST TAMRIK_UNSHUFFLED_TEST_PROGRAMS)
    set(order)
  endif()
  add_test(NAME ${name}
    COMMAND ${name} ${order} --gtest_output=xml:${CMAKE_BINARY_DIR}/test-results/${name}.xml
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()
