# Helpers that give every target of the project the same warnings and layout.

# Batched compilation: the C++ sources of a target that sit in one folder are
# compiled together, ZORB_UNITY_BATCH_SIZE at a time, so that the headers they
# share are parsed and their templates instantiated once per batch instead of
# once per file. The batch files are written here (only when their text
# changes) and name their sources by their path under the source root, so that
# two checkouts of one commit compile the same text and share ccache entries;
# CMake's own UNITY_BUILD writes absolute paths, which never match.
# Most of a batch's CPU goes to what its sources share: the headers, and the
# inline functions and templates it emits once for all of them. A full build
# with batches of up to 12 took some 5% less compile CPU than with up to 8;
# two batches of 12 compiled as one take 10-25% less again (app/ui, app/chat,
# the view tests of app/ui), at 1.0-1.6 GB for such a batch; a change of one
# source compiles its whole batch again, which a smaller size (or
# ZORB_UNITY=OFF) keeps short. Targets whose batches are heavier, or whose
# sources share file-local names that a larger batch would bring together,
# keep a size of their own (zorb_batch_size).
option(ZORB_UNITY "Compile the sources of each folder of a target in batches" ON)
set(ZORB_UNITY_BATCH_SIZE 24 CACHE STRING "Largest number of sources compiled as one batch")
# Build folders configured before hold the former default.
if(ZORB_UNITY_BATCH_SIZE STREQUAL "12")
  set(ZORB_UNITY_BATCH_SIZE 24 CACHE STRING "Largest number of sources compiled as one batch" FORCE)
endif()

# The standard library's headers, precompiled once for the libraries, once
# for the programs (whose code is position-independent in another way) and
# once for the test programs (see ZORB_TESTS_OPTIMIZATION), and included first
# in every C++ unit of the project: a unit spends about a second parsing them,
# and most units include most of them. Only the standard library: the
# project's own headers and other libraries' change or are used by fewer
# units, and a larger precompiled header costs every unit more to load. The
# test programs' also holds GoogleTest's header, which nearly every one of
# their units includes: loading it precompiled takes a unit some 0.15 s,
# parsing it some 0.35 s.
option(ZORB_PCH "Precompile the standard library's headers for every C++ unit" ON)
set(_ZORB_PCH_HEADERS
  <algorithm> <any> <array> <atomic> <charconv> <chrono> <cmath> <condition_variable>
  <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <deque> <filesystem> <fstream>
  <functional> <iostream> <limits> <map> <memory> <mutex> <numbers> <optional> <set>
  <span> <sstream> <string> <string_view> <system_error> <thread> <tuple>
  <type_traits> <unordered_map> <unordered_set> <utility> <variant> <vector>)
if(ZORB_PCH)
  # -pthread defines _REENTRANT, and a precompiled header is used only by
  # units that define what it was compiled with: the threaded libraries and
  # the test programs have it, so every C++ unit does.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-pthread>)
endif()

# The test programs' own sources compile at this level in the Check build,
# the libraries they test at the build's own; empty keeps the build's -Og.
# (Against -O1, -Og compiled the test programs on about 15% less CPU and
# they ran as fast; -O0 saved only 8%, and the suite ran on 5% more CPU.)
set(ZORB_TESTS_OPTIMIZATION "" CACHE STRING "Optimisation of the test programs' own sources in the Check build (empty: the build's)")

function(zorb_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wno-missing-field-initializers>
    # GCC's flow analysis at -Og and -O1 reports optional and variant members of
    # moved or copied records as "maybe uninitialized" where they are not.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>
    # GCC 12 drops the diagnostic pragmas of the headers in a precompiled
    # header, and so reports in the standard library's string code the
    # memcpy warnings its char_traits.h turns off as false alarms (an inlined
    # `std::string(n, 'x') + "..."`): off as they are there.
    $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<BOOL:${ZORB_PCH}>,$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra>)
  if(ZORB_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(ZORB_SANITIZE)
    # AddressSanitizer, with its checks of locals used after their scope
    # ended (a reference kept to a temporary; some 20% more compile time),
    # and the undefined-behaviour checks that cost little to compile
    # (overflow, shifts, bounds, enum and bool values, unreachable code).
    # Null and alignment checks, the vtable check and object sizes triple the
    # compile time of template-heavy units; a null access still faults, and
    # overruns are AddressSanitizer's. A target with
    # the property ZORB_UNSANITIZED compiles without them (its own sources may
    # take them again, see zorb_sanitized_sources).
    target_compile_options(${target} PRIVATE
      "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:ZORB_UNSANITIZED>>>:${ZORB_SANITIZE_OPTIONS}>")
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()
set(ZORB_SANITIZE_OPTIONS -fsanitize=address,undefined -fno-sanitize=null,alignment,vptr,object-size
  -fsanitize-address-use-after-scope -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
# A fuzzing build (ZORB_FUZZ) also gives every unit libFuzzer's coverage
# counters and comparison hooks, which guide the fuzzer through the decoders.
if(ZORB_FUZZ)
  list(APPEND ZORB_SANITIZE_OPTIONS -fsanitize=fuzzer-no-link)
endif()

# zorb_sanitized_sources(<source>...): in a sanitized build, these sources of
# a ZORB_UNSANITIZED target of the current folder are compiled with the
# sanitizers all the same.
function(zorb_sanitized_sources)
  if(ZORB_SANITIZE)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS ${ZORB_SANITIZE_OPTIONS})
  endif()
endfunction()

# zorb_unsanitized_sources(<source>...): compiles these sources of the current
# folder without sanitizers in a sanitized build: the units that only
# instantiate Boost.Beast's templates, whose parsing lives in libraries that
# are not instrumented either, and which would otherwise take minutes each to
# compile. (The code generated from the wire schema is in a ZORB_UNSANITIZED
# target of its own folder.)
function(zorb_unsanitized_sources)
  if(ZORB_SANITIZE)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=all)
  endif()
endfunction()

# zorb_library(<name> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# Defines a static library whose public include root is the project root, so
# headers are included by their full path: #include "platform/runtime/main_loop.h".
function(zorb_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  zorb_warnings(${name})
endfunction()

# zorb_executable(<name> SOURCES ... [DEPS ...])
function(zorb_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  zorb_warnings(${name})
endfunction()

# Lists the GoogleTest suites of `target` once it is linked, as a step of the
# build (so the programs are listed side by side, not one after another as
# ctest starts), and writes the include file that makes the ctest tests of its
# suites, listing them again when ctest starts only if the program is newer
# than the list (or than the step that writes it, or its rules).
function(_zorb_add_suite_tests target labels resources)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  set(write_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_write.cmake")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${write_file}" CONTENT
"include(\"${PROJECT_SOURCE_DIR}/cmake/ZorbTestSuites.cmake\")
zorb_write_suite_tests(\"${target}\" \"$<TARGET_FILE:${target}>\" \"${CMAKE_CURRENT_BINARY_DIR}\" \"${labels}\" \"${resources}\" \"${list_file}\")
")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(zorb_suites_program \"$<TARGET_FILE:${target}>\")
set(zorb_suites_list \"${list_file}\")
if(NOT EXISTS \"\${zorb_suites_list}\" OR \"\${zorb_suites_program}\" IS_NEWER_THAN \"\${zorb_suites_list}\"
   OR \"${write_file}\" IS_NEWER_THAN \"\${zorb_suites_list}\"
   OR \"${PROJECT_SOURCE_DIR}/cmake/ZorbTestSuites.cmake\" IS_NEWER_THAN \"\${zorb_suites_list}\")
  include(\"${write_file}\")
endif()
include(\"\${zorb_suites_list}\")
")
  # A sanitized program reports at exit what libraries keep until then.
  set(environment "")
  if(ZORB_SANITIZE)
    set(environment ${CMAKE_COMMAND} -E env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD COMMAND ${environment} ${CMAKE_COMMAND} -P "${write_file}" VERBATIM)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# The test run's CPU: scripts/test.sh gives ctest as many "cpus" slots as it
# runs compiles at once, and starts up to twice as many tests. Each test takes
# one slot while it runs, but for those that mostly wait in real time (calls
# over loopback peers played at the speed of speech, timers of seconds): they
# run beside the others and take none, so that a test run is not held up by
# tests that sleep. A plain `ctest -j N` has no slots and runs N tests at once.
set(ZORB_TEST_CPU "cpus:1")

# zorb_tests_take_a_cpu(): the tests added so far in this folder with
# add_test take a slot of the test run's CPU, but for those labelled "waits".
# Called at the end of a folder's CMakeLists.txt that adds such tests.
function(zorb_tests_take_a_cpu)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} LABELS labels)
    if(NOT "waits" IN_LIST labels)
      set_tests_properties(${test} PROPERTIES RESOURCE_GROUPS ${ZORB_TEST_CPU})
    endif()
  endforeach()
endfunction()

# zorb_test(<name> SOURCES ... [DEPS ...] [LABELS ...] [CASES] [WAITS] [SERIAL] [TIMEOUT seconds])
# One GoogleTest executable; its cases are listed once it is built.
# Consecutive suites (a fixture's cases) of up to 16 cases together are one
# ctest test, named <name>.<first suite>..<last suite> (cmake/ZorbTestSuites.cmake):
# each start of a test program loads its shared libraries again, some 230 of
# them, which takes about a tenth of a second of CPU, more than most cases take.
# CASES keeps one ctest test per case, for programs whose cases take seconds
# each (end-to-end runs over loopback peers, drawing at full size): a suite of
# them in one process could start last and end the test run waiting for it.
# Their cases get a COST of their own, so that a run with no timings yet
# starts them before the suites, which mostly take a fraction of a second.
# TIMEOUT gives each case longer than the test run's default, also one ctest
# test per case: those cases are the long ones, so ctest also starts them
# first (their TIMEOUT is their COST), and a run that has no timings of its
# own yet, as in a fresh clone, does not end waiting for a long case it
# started last.
# WAITS: the program's cases mostly wait in real time; they take no slot of
# the test run's CPU (see ZORB_TEST_CPU).
# SERIAL: each case runs with no other test beside it, for cases that start
# several busy processes of their own (an X server, the app drawing every
# frame) and count on them answering a person's clicks in time.
function(zorb_test name)
  cmake_parse_arguments(ARG "CASES;WAITS;SERIAL" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  zorb_warnings(${name})
  if(ZORB_TESTS_OPTIMIZATION)
    target_compile_options(${name} PRIVATE $<$<CONFIG:Check>:${ZORB_TESTS_OPTIMIZATION}>)
  endif()
  # Their precompiled header is compiled at the same level, with GoogleTest.
  set_property(TARGET ${name} PROPERTY ZORB_PCH_HOST zorb_pch_test)
  # A sanitized build may run a chosen set of test programs only.
  if(ZORB_SANITIZE AND ZORB_SANITIZED_TESTS AND NOT name IN_LIST ZORB_SANITIZED_TESTS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  # Discovery flattens PROPERTIES into name-value pairs, so LABELS comes
  # last: of a list of labels only the first reaches the cases. A sanitized
  # program is listed when ctest starts, in the environment the tests have.
  set(discovery POST_BUILD)
  if(ZORB_SANITIZE)
    set(discovery PRE_TEST)
  endif()
  set(resources ${ZORB_TEST_CPU})
  set(resource_property RESOURCE_GROUPS ${ZORB_TEST_CPU})
  if(ARG_WAITS)
    set(resources "")
    set(resource_property "")
  endif()
  if(ARG_SERIAL)
    list(APPEND resource_property RUN_SERIAL TRUE)
  endif()
  if(ARG_TIMEOUT)
    gtest_discover_tests(${name}
      DISCOVERY_MODE ${discovery}
      PROPERTIES TIMEOUT ${ARG_TIMEOUT} COST ${ARG_TIMEOUT} ${resource_property} LABELS "${ARG_LABELS}"
      DISCOVERY_TIMEOUT 60)
  elseif(ARG_CASES)
    gtest_discover_tests(${name}
      DISCOVERY_MODE ${discovery}
      PROPERTIES COST 10 ${resource_property} LABELS "${ARG_LABELS}"
      DISCOVERY_TIMEOUT 60)
  else()
    _zorb_add_suite_tests(${name} "${ARG_LABELS}" "${resources}")
  endif()
endfunction()

# zorb_benchmark(<name> SOURCES ... [DEPS ...])
function(zorb_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  zorb_warnings(${name})
endfunction()

# zorb_add_subdirs(<dir>...): adds each listed folder that has a CMakeLists.txt,
# so a folder's build files appear with the folder.
function(zorb_add_subdirs)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# zorb_add_every_subdir(): adds every folder right below the current one that
# has a CMakeLists.txt, in the order of their names, so that a folder put
# there builds without a line naming it (the answer-card kinds of
# app/cards/kinds, each a folder). The configure runs again when such a
# folder comes or goes.
function(zorb_add_every_subdir)
  file(GLOB lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list IN LISTS lists)
    get_filename_component(dir ${list} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()

# zorb_libraries_below(<dir> <out>): the static libraries defined in <dir>
# and the folders below it, in the order they were added.
function(zorb_libraries_below dir out)
  _zorb_targets_below(${dir} targets)
  set(libraries "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND libraries ${target})
    endif()
  endforeach()
  set(${out} ${libraries} PARENT_SCOPE)
endfunction()

# zorb_batch_size(<target> <size>): the sources of `target` compile up to
# `size` in a batch, in place of ZORB_UNITY_BATCH_SIZE. For the targets whose
# every source parses much of the app's headers, where one batch more parses
# them once less (the largest batches take some 2.4 GB at -Og: 18 sources of
# app/root, the 27 of its tests), and for
# those whose sources define file-local names of the same spelling
# (scripts/batch-check.sh lists them), which batches of the default size
# would put into one unit. Give the reason where it is called.
function(zorb_batch_size target size)
  set_property(TARGET ${target} PROPERTY ZORB_BATCH_SIZE ${size})
endfunction()

# zorb_separate_sources(<source>...): compiles these sources of the current
# folder on their own, outside any batch. Give each a one-line reason where
# it is called.
function(zorb_separate_sources)
  set_property(SOURCE ${ARGN} PROPERTY ZORB_SEPARATE_SOURCE ON)
endfunction()

# The targets defined in <dir> and the folders below it.
function(_zorb_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _zorb_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The source-file properties that change how a source compiles; sources join a
# batch only with sources whose properties are the same, and the batch gets them.
set(_ZORB_BATCH_PROPERTIES COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES OBJECT_DEPENDS)

# Splits a source's definitions into the places among them (NAME=constant,
# see _zorb_paths_target) and the others. A source's places do not keep it
# from sharing a batch with the folder's other sources: the batch defines
# them around that source only (a header that reads one sees the definition
# of the first source of the batch that includes it).
function(_zorb_split_place_definitions definitions out_others out_places)
  set(others "")
  set(places "")
  foreach(definition IN LISTS definitions)
    if(definition MATCHES "^[A-Za-z_][A-Za-z0-9_]*=zorb_place_[A-Za-z0-9_]+$")
      list(APPEND places "${definition}")
    else()
      list(APPEND others "${definition}")
    endif()
  endforeach()
  set(${out_others} "${others}" PARENT_SCOPE)
  set(${out_places} "${places}" PARENT_SCOPE)
endfunction()

# Replaces the sources of one target with its batches (with ZORB_UNITY), and
# adds the target's folders and their sources to the manifest.
function(_zorb_batch_target target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(src_dir ${target} SOURCE_DIR)
  get_target_property(bin_dir ${target} BINARY_DIR)
  if(NOT sources)
    return()
  endif()
  # A target with places includes their header at the top of each unit, which
  # is then always a generated one, a batch of one source where need be: as a
  # forced include it would come before the precompiled header, which GCC
  # then ignores.
  get_target_property(places ${target} ZORB_PLACES_HEADER)
  set(batch_size ${ZORB_UNITY_BATCH_SIZE})
  # A target may take a size of its own (zorb_batch_size).
  get_target_property(own_size ${target} ZORB_BATCH_SIZE)
  if(own_size)
    set(batch_size ${own_size})
  endif()
  if(NOT ZORB_UNITY)
    set(batch_size 1)
  endif()

  # Groups: one per folder and set of source properties, in the order first seen.
  set(kept "")
  set(groups "")
  foreach(src IN LISTS sources)
    set(batchable OFF)
    if(NOT src MATCHES "\\$<")
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${src_dir} NORMALIZE OUTPUT_VARIABLE abs)
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${abs} NORMALIZE in_source)
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${abs} NORMALIZE in_binary)
      get_source_file_property(generated ${abs} DIRECTORY ${src_dir} GENERATED)
      get_source_file_property(header_only ${abs} DIRECTORY ${src_dir} HEADER_FILE_ONLY)
      get_source_file_property(separate ${abs} DIRECTORY ${src_dir} ZORB_SEPARATE_SOURCE)
      get_source_file_property(skip ${abs} DIRECTORY ${src_dir} SKIP_UNITY_BUILD_INCLUSION)
      get_source_file_property(language ${abs} DIRECTORY ${src_dir} LANGUAGE)
      if(abs MATCHES "\\.(cpp|cc|cxx)$" AND in_source AND NOT in_binary AND NOT generated
         AND NOT header_only AND NOT skip AND (NOT language OR language STREQUAL "CXX")
         AND (NOT separate OR places))
        set(batchable ON)
      endif()
    endif()
    if(NOT batchable)
      list(APPEND kept ${src})
      continue()
    endif()
    cmake_path(GET abs PARENT_PATH folder)
    set(signature "${folder}")
    foreach(prop IN LISTS _ZORB_BATCH_PROPERTIES)
      get_source_file_property(value ${abs} DIRECTORY ${src_dir} ${prop})
      if(prop STREQUAL "COMPILE_DEFINITIONS")
        _zorb_split_place_definitions("${value}" value places_of_source)
      endif()
      if(value)
        string(APPEND signature "|${prop}=${value}")
      endif()
    endforeach()
    # A separate source of a target with places is a batch of its own.
    if(separate)
      string(APPEND signature "|separate=${abs}")
    endif()
    string(SHA1 key "${signature}")
    if(NOT key IN_LIST groups)
      list(APPEND groups ${key})
      set(group_${key}_folder ${folder})
      set(group_${key}_first ${src})
      set(group_${key}_first_abs ${abs})
      set(group_${key}_sources "")
      set(group_${key}_separate ${separate})
    endif()
    cmake_path(RELATIVE_PATH abs BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE rel)
    list(APPEND group_${key}_sources ${rel})
    string(SHA1 member_key "${rel}")
    set(member_${member_key}_places "${places_of_source}")
  endforeach()

  set(batches "")
  set(manifest "")
  set(used_names "")
  foreach(key IN LISTS groups)
    set(members ${group_${key}_sources})
    # A source a target lists twice compiles once, as CMake does without batches.
    list(REMOVE_DUPLICATES members)
    list(SORT members)
    list(LENGTH members count)
    cmake_path(RELATIVE_PATH group_${key}_folder BASE_DIRECTORY ${src_dir} OUTPUT_VARIABLE sub)
    string(APPEND manifest "${target}\t${sub}\t${members}\n")
    if((count LESS 2 OR NOT ZORB_UNITY) AND NOT places)
      list(APPEND kept ${group_${key}_first})
      continue()
    endif()
    # Batch names say the folder they come from: "cells_reply.2.cpp"; a
    # separate source's, the source.
    if(group_${key}_separate)
      cmake_path(GET group_${key}_first_abs STEM name)
    elseif(sub STREQUAL "" OR sub STREQUAL ".")
      cmake_path(GET src_dir FILENAME name)
    else()
      string(REGEX REPLACE "[/.]+" "_" name "${sub}")
      string(REGEX REPLACE "^_+|_+$" "" name "${name}")
    endif()
    # Folders of one name with different source properties get numbered apart.
    set(base ${name})
    set(n 1)
    while(name IN_LIST used_names)
      math(EXPR n "${n} + 1")
      set(name ${base}${n})
    endwhile()
    list(APPEND used_names ${name})
    # As many batches as the size allows, their sizes differing by one at most.
    math(EXPR parts "(${count} + ${batch_size} - 1) / ${batch_size}")
    set(begin 0)
    foreach(part RANGE 1 ${parts})
      math(EXPR end "${count} * ${part} / ${parts}")
      math(EXPR length "${end} - ${begin}")
      list(SUBLIST members ${begin} ${length} chunk)
      set(text "// ${target}: sources of ${sub} compiled as one unit, written by CMake.\n")
      if(places)
        string(APPEND text "#include \"../${target}.places/places.h\"\n")
      endif()
      foreach(member IN LISTS chunk)
        # A source's own places are defined around it alone.
        string(SHA1 member_key "${member}")
        set(names "")
        foreach(definition IN LISTS member_${member_key}_places)
          string(REGEX MATCH "^[^=]+" place_name "${definition}")
          string(REGEX REPLACE "^[^=]+=" "" constant "${definition}")
          string(APPEND text "#define ${place_name} ${constant}\n")
          list(APPEND names ${place_name})
        endforeach()
        string(APPEND text "#include \"${member}\"\n")
        foreach(place_name IN LISTS names)
          string(APPEND text "#undef ${place_name}\n")
        endforeach()
      endforeach()
      set(batch ${bin_dir}/${target}.batches/${name}.${part}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "${text}" @ONLY)
      list(APPEND batches ${batch})
      # The batch compiles with the properties its sources share. GCC takes
      # every included source for a header, and so warns of each record that
      # holds a type of an anonymous namespace (-Wsubobject-linkage), which a
      # source compiled on its own may do.
      foreach(prop IN LISTS _ZORB_BATCH_PROPERTIES)
        get_source_file_property(value ${group_${key}_first_abs} DIRECTORY ${src_dir} ${prop})
        if(NOT value)
          set(value "")
        endif()
        if(prop STREQUAL "COMPILE_DEFINITIONS")
          _zorb_split_place_definitions("${value}" value unused)
        endif()
        if(prop STREQUAL "COMPILE_OPTIONS")
          list(APPEND value "$<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>")
        endif()
        if(value)
          set_source_files_properties(${batch} TARGET_DIRECTORY ${target} PROPERTIES ${prop} "${value}")
        endif()
      endforeach()
      # Sources with options of their own (another optimisation level, no
      # sanitizers) compile without the precompiled header, which would not fit.
      get_source_file_property(options ${group_${key}_first_abs} DIRECTORY ${src_dir} COMPILE_OPTIONS)
      get_source_file_property(flags ${group_${key}_first_abs} DIRECTORY ${src_dir} COMPILE_FLAGS)
      if(options OR flags)
        set_source_files_properties(${batch} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
      set_source_files_properties(${batch} TARGET_DIRECTORY ${target} PROPERTIES ZORB_BATCH ON)
      set(begin ${end})
    endforeach()
  endforeach()
  set_property(GLOBAL APPEND_STRING PROPERTY ZORB_BATCH_MANIFEST "${manifest}")
  # The target's other units (separate, generated, C) are given the places
  # header as a forced include, and no precompiled header. Their properties
  # belong to the folder, so two targets of a folder with places of their own
  # cannot share one.
  if(places)
    foreach(src IN LISTS kept)
      if(src MATCHES "\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${src_dir} NORMALIZE OUTPUT_VARIABLE abs)
      if(NOT abs MATCHES "\\.(c|cpp|cc|cxx)$" OR abs STREQUAL "${bin_dir}/${target}.places/places.cpp")
        continue()
      endif()
      string(SHA1 key "${abs}")
      get_property(owner GLOBAL PROPERTY ZORB_PLACES_OWNER_${key})
      if(owner AND NOT owner STREQUAL target)
        message(FATAL_ERROR "${abs} is compiled by ${owner} and ${target}, which have places of their own: "
          "it cannot be given both headers; let it join a batch or compile it in one target.")
      endif()
      set_property(GLOBAL PROPERTY ZORB_PLACES_OWNER_${key} ${target})
      set_property(SOURCE ${abs} DIRECTORY ${src_dir} APPEND PROPERTY COMPILE_OPTIONS -include ${places})
      set_property(SOURCE ${abs} DIRECTORY ${src_dir} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
    endforeach()
  endif()
  if(batches)
    set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
    # Batches name their sources from the source root.
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

# Definitions that name a place in this checkout or its build (the source or
# build folder, a program's file) become constants of one small generated
# source per target, declared by a generated header every source of the
# target is compiled with. The header holds names only, so the target's own
# sources compile to the same text in every checkout and share compiler-cache
# entries across clones; only the small source differs, and compiles anew.
# A target's definition `NAME="value"` reads in code as before: NAME is a
# `const char` array holding the value, named after the target and NAME. A source's own definition becomes
# `NAME=zorb_place_NAME_<key>`, the key made from the target and the value with
# the two folders left out, so the source's command is the same in every
# checkout too, and two libraries of one program never define one name.
function(_zorb_place_definition definition out_name out_value)
  set(${out_name} "" PARENT_SCOPE)
  if(definition MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(\".*\")$"
     AND (definition MATCHES "\\$<TARGET_FILE" OR definition MATCHES "${PROJECT_SOURCE_DIR}"
          OR definition MATCHES "${PROJECT_BINARY_DIR}"))
    set(${out_name} ${CMAKE_MATCH_1} PARENT_SCOPE)
    set(${out_value} ${CMAKE_MATCH_2} PARENT_SCOPE)
  endif()
endfunction()

# The sources of `target` as absolute paths, leaving out those named by
# generator expressions.
function(_zorb_target_sources target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(src_dir ${target} SOURCE_DIR)
  set(result "")
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\$<")
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${src_dir} NORMALIZE OUTPUT_VARIABLE abs)
      list(APPEND result ${abs})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(_zorb_paths_target target)
  set(header "// ${target}: places in this build, written by CMake.\n#pragma once\n")
  set(source "// ${target}: places in this build, written by CMake.\n")
  set(moved OFF)

  get_target_property(definitions ${target} COMPILE_DEFINITIONS)
  if(definitions)
    set(kept "")
    foreach(definition IN LISTS definitions)
      _zorb_place_definition("${definition}" name value)
      if(name)
        # Named after the target too: two libraries of one program may
        # each define a place of the same name.
        string(APPEND header "extern const char zorb_place_${target}_${name}[];\n#define ${name} zorb_place_${target}_${name}\n")
        string(APPEND source "extern const char zorb_place_${target}_${name}[];\nconst char zorb_place_${target}_${name}[] = ${value};\n")
        set(moved ON)
      else()
        list(APPEND kept "${definition}")
      endif()
    endforeach()
    if(moved)
      set_property(TARGET ${target} PROPERTY COMPILE_DEFINITIONS "${kept}")
    endif()
  endif()

  # Sources' own definitions. A source's properties belong to its folder, not
  # to one target, so a source two targets compile is rewritten once; the
  # constants it names are remembered and defined for every target that
  # compiles it.
  get_target_property(src_dir ${target} SOURCE_DIR)
  _zorb_target_sources(${target} sources)
  set(constants "")
  foreach(abs IN LISTS sources)
    get_source_file_property(definitions ${abs} DIRECTORY ${src_dir} COMPILE_DEFINITIONS)
    if(NOT definitions)
      continue()
    endif()
    set(kept "")
    set(rewritten OFF)
    foreach(definition IN LISTS definitions)
      _zorb_place_definition("${definition}" name value)
      if(name)
        string(REPLACE "${PROJECT_BINARY_DIR}" "@build" relative "${value}")
        string(REPLACE "${PROJECT_SOURCE_DIR}" "@source" relative "${relative}")
        string(SHA1 key "${target}|${relative}")
        string(SUBSTRING ${key} 0 10 key)
        set(constant zorb_place_${name}_${key})
        set_property(GLOBAL PROPERTY ZORB_PLACE_VALUE_${constant} "${value}")
        list(APPEND kept "${name}=${constant}")
        list(APPEND constants ${constant})
        set(rewritten ON)
      else()
        if(definition MATCHES "^[A-Za-z_][A-Za-z0-9_]*=(zorb_place_[A-Za-z0-9_]+)$")
          list(APPEND constants ${CMAKE_MATCH_1})
        endif()
        list(APPEND kept "${definition}")
      endif()
    endforeach()
    if(rewritten)
      set_source_files_properties(${abs} DIRECTORY ${src_dir} PROPERTIES COMPILE_DEFINITIONS "${kept}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES constants)
  foreach(constant IN LISTS constants)
    get_property(value GLOBAL PROPERTY ZORB_PLACE_VALUE_${constant})
    string(APPEND header "extern const char ${constant}[];\n")
    string(APPEND source "extern const char ${constant}[];\nconst char ${constant}[] = ${value};\n")
    set(moved ON)
  endforeach()

  if(NOT moved)
    return()
  endif()
  get_target_property(bin_dir ${target} BINARY_DIR)
  set(places_header ${bin_dir}/${target}.places/places.h)
  set(places_source ${bin_dir}/${target}.places/places.cpp)
  file(CONFIGURE OUTPUT ${places_header} CONTENT "${header}" @ONLY)
  # The values may name targets' files, so the definitions are written when
  # the build is generated. CMake takes a source it writes then for one the
  # build makes, which a clean of the build folder deletes and no step makes
  # again; so the unit is a plain file that includes them.
  file(GENERATE OUTPUT ${bin_dir}/${target}.places/places.inc CONTENT "${source}")
  file(CONFIGURE OUTPUT ${places_source} CONTENT "#include \"places.inc\"\n" @ONLY)
  target_sources(${target} PRIVATE ${places_source})
  # It holds the checkout's own paths, so each fresh checkout compiles it
  # anew; it needs no header, so it goes without the precompiled ones, which
  # take a few tenths of a second to load.
  set_source_files_properties(${places_source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  # Included first by each of the target's units (see _zorb_batch_target).
  set_property(TARGET ${target} PROPERTY ZORB_PLACES_HEADER ${places_header})
endfunction()

# Gives a target the precompiled standard library (ZORB_PCH), except for its
# C units and its units with options of their own.
function(_zorb_pch_target target)
  get_target_property(host ${target} ZORB_PCH_HOST)
  get_target_property(type ${target} TYPE)
  get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
  _zorb_target_sources(${target} sources)
  if(NOT pic OR NOT sources)
    return()
  endif()
  if(NOT host AND type STREQUAL "EXECUTABLE")
    set(host zorb_pch_program)
  elseif(NOT host)
    set(host zorb_pch_library)
  endif()
  set(used OFF)
  foreach(abs IN LISTS sources)
    get_source_file_property(language ${abs} TARGET_DIRECTORY ${target} LANGUAGE)
    if(NOT abs MATCHES "\\.(c|cpp|cc|cxx)$" OR (language AND NOT language STREQUAL "CXX"))
      continue()
    endif()
    get_source_file_property(skip ${abs} TARGET_DIRECTORY ${target} SKIP_PRECOMPILE_HEADERS)
    get_source_file_property(options ${abs} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
    get_source_file_property(flags ${abs} TARGET_DIRECTORY ${target} COMPILE_FLAGS)
    get_source_file_property(batch ${abs} TARGET_DIRECTORY ${target} ZORB_BATCH)
    if(abs MATCHES "\\.c$" OR (NOT batch AND (options OR flags)))
      set_source_files_properties(${abs} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    elseif(NOT skip)
      set(used ON)
    endif()
  endforeach()
  if(used)
    target_precompile_headers(${target} REUSE_FROM ${host})
  endif()
endfunction()

# zorb_form_batches(): called once at the end of the top-level CMakeLists.txt,
# when every target has its sources and every source its properties. Writes
# the folders and their sources, per target, to zorb-batches.txt in the build
# folder, batched or not, for tools that check what may share a unit.
function(zorb_form_batches)
  set_property(GLOBAL PROPERTY ZORB_BATCH_MANIFEST "")
  if(NOT ZORB_UNITY_BATCH_SIZE MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "ZORB_UNITY_BATCH_SIZE must be a positive number, not \"${ZORB_UNITY_BATCH_SIZE}\"")
  endif()
  _zorb_targets_below(${PROJECT_SOURCE_DIR} targets)
  if(ZORB_PCH)
    # The hosts compile the precompiled header with the flags of the
    # project's libraries, of its programs and of its test programs.
    add_library(zorb_pch_library OBJECT EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/precompiled.cpp)
    add_executable(zorb_pch_program EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/precompiled.cpp)
    add_executable(zorb_pch_test EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/precompiled.cpp)
    if(ZORB_TESTS_OPTIMIZATION)
      target_compile_options(zorb_pch_test PRIVATE $<$<CONFIG:Check>:${ZORB_TESTS_OPTIMIZATION}>)
    endif()
    foreach(host zorb_pch_library zorb_pch_program zorb_pch_test)
      zorb_warnings(${host})
      target_precompile_headers(${host} PRIVATE ${_ZORB_PCH_HEADERS})
    endforeach()
    # With GoogleTest's definitions, which the test programs are compiled with.
    if(TARGET GTest::gtest)
      target_link_libraries(zorb_pch_test PRIVATE GTest::gtest)
      target_precompile_headers(zorb_pch_test PRIVATE <gtest/gtest.h>)
    endif()
  endif()
  foreach(target IN LISTS targets)
    # Only targets of this project that compile sources of their own.
    get_target_property(type ${target} TYPE)
    get_target_property(aliased ${target} ALIASED_TARGET)
    get_target_property(imported ${target} IMPORTED)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       OR aliased OR imported)
      continue()
    endif()
    _zorb_paths_target(${target})
    _zorb_batch_target(${target})
    if(ZORB_PCH)
      _zorb_pch_target(${target})
    endif()
  endforeach()
  get_property(manifest GLOBAL PROPERTY ZORB_BATCH_MANIFEST)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/zorb-batches.txt CONTENT "${manifest}" @ONLY)
endfunction()
