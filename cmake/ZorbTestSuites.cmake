# Run once a test program is built, and by ctest as it starts if the program
# is newer than its list (see _zorb_add_suite_tests in ZorbTargets.cmake): lists the
# program's GoogleTest suites and writes one ctest test for each run of
# consecutive suites of at most `ZORB_CASES_PER_TEST` cases (a larger suite is
# a test of its own), running their cases in one process (see zorb_test in
# ZorbTargets.cmake). A test of one suite is named <target>.<suite>, of more
# <target>.<first suite>..<last suite> (its command names them all).
# `resources` is each test's RESOURCE_GROUPS, none when empty.
set(ZORB_CASES_PER_TEST 16)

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
  set(suites "")
  set(cases "")
  set(count -1)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #]+)\\.( .*)?$")
      if(count GREATER_EQUAL 0)
        list(APPEND cases ${count})
      endif()
      list(APPEND suites "${CMAKE_MATCH_1}")
      set(count 0)
    elseif(count GREATER_EQUAL 0 AND line MATCHES "^  [^ #]")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  if(count LESS 0)
    message(FATAL_ERROR "the test program ${program} lists no suites:\n${listing}")
  endif()
  list(APPEND cases ${count})

  set(text "")
  set(first "")
  set(filter "")
  set(total 0)
  list(LENGTH suites n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE ${last})
    list(GET suites ${i} suite)
    list(GET cases ${i} size)
    math(EXPR with "${total} + ${size}")
    if(NOT first STREQUAL "" AND with GREATER ZORB_CASES_PER_TEST)
      _zorb_suite_test(text "${target}" "${program}" "${dir}" "${labels}" "${resources}" "${first}" "${previous}"
        "${filter}")
      set(first "")
      set(filter "")
      set(total 0)
    endif()
    if(NOT first STREQUAL "")
      string(APPEND filter ":")
    else()
      set(first "${suite}")
    endif()
    set(previous "${suite}")
    string(APPEND filter "${suite}.*")
    math(EXPR total "${total} + ${size}")
  endforeach()
  _zorb_suite_test(text "${target}" "${program}" "${dir}" "${labels}" "${resources}" "${first}" "${previous}"
    "${filter}")
  file(WRITE "${out}" "${text}")
endfunction()

# Appends to `var` the ctest test of the suites `first` to `last`, running
# the cases that `filter` selects.
function(_zorb_suite_test var target program dir labels resources first last filter)
  if(first STREQUAL last)
    set(test "${target}.${first}")
  else()
    set(test "${target}.${first}..${last}")
  endif()
  set(text "${${var}}")
  string(APPEND text "add_test(\"${test}\" \"${program}\" \"--gtest_filter=${filter}\")\n"
    "set_tests_properties(\"${test}\" PROPERTIES WORKING_DIRECTORY \"${dir}\" LABELS \"${labels}\")\n")
  if(resources)
    string(APPEND text "set_tests_properties(\"${test}\" PROPERTIES RESOURCE_GROUPS \"${resources}\")\n")
  endif()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()
