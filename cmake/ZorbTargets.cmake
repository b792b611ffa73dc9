# Helpers that give every target of the project the same warnings and layout.

function(zorb_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wno-missing-field-initializers>
    # GCC's flow analysis at -O1 reports optional and variant members of
    # moved or copied records as "maybe uninitialized" where they are not.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra>)
  if(ZORB_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(ZORB_SANITIZE)
    # AddressSanitizer and the undefined-behaviour checks that cost little to
    # compile (overflow, shifts, bounds, enum and bool values, unreachable
    # code). Null and alignment checks, the vtable check, object sizes and
    # use-after-scope triple the compile time of template-heavy units; a null
    # access still faults, and overruns are AddressSanitizer's.
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined
      -fno-sanitize=null,alignment,vptr,object-size -fno-sanitize-address-use-after-scope
      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# zorb_unsanitized_sources(<source>...): compiles these sources of the current
# folder without sanitizers in a sanitized build: code generated from the wire
# schema and the units that only instantiate Boost.Beast's templates, whose
# parsing lives in libraries that are not instrumented either, and which
# would otherwise take minutes each to compile.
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

# zorb_test(<name> SOURCES ... [DEPS ...] [LABELS ...] [TIMEOUT seconds])
# One GoogleTest executable; its cases are listed when ctest runs, not at build time.
# TIMEOUT gives each case longer than the test run's default.
function(zorb_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  zorb_warnings(${name})
  # A sanitized build may run a chosen set of test programs only.
  if(ZORB_SANITIZE AND ZORB_SANITIZED_TESTS AND NOT name IN_LIST ZORB_SANITIZED_TESTS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  if(ARG_TIMEOUT)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
      DISCOVERY_TIMEOUT 60)
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS "${ARG_LABELS}"
      DISCOVERY_TIMEOUT 60)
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
