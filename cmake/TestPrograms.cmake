# Each test program is one ctest entry that runs all its tests in one process, in a shuffled
# order (gtest prints the seed), so a test that leaks process-wide state into another shows
# up. Every program writes its results to test-results/<program>.xml, which scripts/test.sh
# counts.
#
# A long program is given SHARDS n: it becomes the n entries <program>_shard_<i>, each running
# every n-th of its tests (the test framework's own sharding, so tests added later are dealt out
# too), shuffled, with a results file and a temporary folder of its own. COST is ctest's guess
# of the entry's length before it has timed a run: longer entries start first.
function(tamrik_add_test_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SHARDS;COST" "")
  if(NOT arg_SHARDS)
    _tamrik_add_test_entry(${name} ${name} "" "${arg_COST}")
    return()
  endif()
  math(EXPR last "${arg_SHARDS} - 1")
  foreach(index RANGE ${last})
    _tamrik_add_test_entry(${name} ${name}_shard_${index}
      "GTEST_TOTAL_SHARDS=${arg_SHARDS};GTEST_SHARD_INDEX=${index}" "${arg_COST}")
  endforeach()
endfunction()

function(_tamrik_add_test_entry program entry shard_environment cost)
  add_test(NAME ${entry}
    COMMAND ${program} --gtest_shuffle --gtest_output=xml:${CMAKE_BINARY_DIR}/test-results/${entry}.xml
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  # Under ThreadSanitizer a program runs several times slower than in the other builds.
  set(timeout 900)
  if(TAMRIK_SANITIZE STREQUAL "thread")
    set(timeout 3600)
  endif()
  set_tests_properties(${entry} PROPERTIES TIMEOUT ${timeout})
  if(cost)
    set_tests_properties(${entry} PROPERTIES COST ${cost})
  endif()
  # Programs run side by side: each gets a temporary folder of its own, and the host's folders
  # (its preferences among them) below it, so one program's are never another's and no test
  # writes into the user's own configuration folder.
  set(temp ${CMAKE_BINARY_DIR}/test-tmp/${entry})
  file(MAKE_DIRECTORY ${temp})
  set(environment "TMPDIR=${temp}" "TAMRIK_HOST_FOLDER=${temp}/tamrik-host" ${shard_environment} ${TAMRIK_TEST_ENVIRONMENT})
  set_tests_properties(${entry} PROPERTIES ENVIRONMENT "${environment}")
endfunction()
