# Each test program is one ctest entry that runs all its tests in one process, in a shuffled
# order (gtest prints the seed), so a test that leaks process-wide state into another shows
# up. Every program writes its results to test-results/<program>.xml, which scripts/test.sh
# counts.
function(tamrik_add_test_program name)
  add_test(NAME ${name}
    COMMAND ${name} --gtest_shuffle --gtest_output=xml:${CMAKE_BINARY_DIR}/test-results/${name}.xml
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
  # Programs run side by side: each gets a temporary folder of its own, so the host's default
  # folders (below the temporary folder) of one program are never another's.
  set(temp ${CMAKE_BINARY_DIR}/test-tmp/${name})
  file(MAKE_DIRECTORY ${temp})
  set(environment "TMPDIR=${temp}" ${TAMRIK_TEST_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
endfunction()
