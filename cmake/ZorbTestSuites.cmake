# Run once a test program is built, and by ctest as it starts if the program
# is newer than its list (see _zorb_add_suite_tests in ZorbTargets.cmake): lists the
# program's GoogleTest suites and writes one ctest test for each, running the
# suite's cases in one process (see zorb_test in ZorbTargets.cmake).
# `resources` is each test's RESOURCE_GROUPS, none when empty.
function(zorb_write_suite_tests target program dir labels resources out)
  if(NOT EXISTS "${program}")
    message(FATAL_ERROR "the test program ${program} is not built")
  endif()
  execute_process(COMMAND "${program}" --gtest_list_tests
    WORKING_DIRECTORY "${dir}" TIMEOUT 60
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "listing the tests of ${program} failed (${status}):\n${listing}${errors}")
  endif()
  # A suite's line is its name and a dot, perhaps followed by a comment
  # naming a type parameter; its cases follow, indented.
  string(REPLACE "\n" ";" lines "${listing}")
  set(text "")
  set(count 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #]+)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      set(test "${target}.${suite}")
      string(APPEND text "add_test(\"${test}\" \"${program}\" \"--gtest_filter=${suite}.*\")\n"
        "set_tests_properties(\"${test}\" PROPERTIES WORKING_DIRECTORY \"${dir}\" LABELS \"${labels}\")\n")
      if(resources)
        string(APPEND text "set_tests_properties(\"${test}\" PROPERTIES RESOURCE_GROUPS \"${resources}\")\n")
      endif()
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "the test program ${program} lists no suites:\n${listing}")
  endif()
  file(WRITE "${out}" "${text}")
endfunction()
