# Checks the gallery that `zorb --png-gallery` wrote: its index lists every
# screen the program can draw, once each and in the program's order, and
# every picture it lists is in the folder and not empty.
#   cmake -DZORB=... -DGALLERY=... -P check_gallery_index.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${ZORB} --png ${GALLERY}/unused.png --screen no-such-screen
                ERROR_VARIABLE usage OUTPUT_QUIET)
string(REGEX MATCH "the screens are ([^\n]*)" found "${usage}")
if(NOT found)
  message(FATAL_ERROR "no list of screens in: ${usage}")
endif()
string(REPLACE ", " ";" expected "${CMAKE_MATCH_1}")

file(READ ${GALLERY}/index.html index)
string(REGEX MATCHALL "<h2>[^<]*</h2>" headings "${index}")
set(listed)
foreach(heading IN LISTS headings)
  string(REGEX REPLACE "</?h2>" "" name "${heading}")
  list(APPEND listed "${name}")
endforeach()
if(NOT listed STREQUAL expected)
  list(LENGTH expected expectedCount)
  list(LENGTH listed listedCount)
  set(missing ${expected})
  list(REMOVE_ITEM missing ${listed})
  message(FATAL_ERROR "the index lists ${listedCount} screens, the program has ${expectedCount}; "
                      "not listed: ${missing}; listed: ${listed}")
endif()

string(REGEX MATCHALL "img src=\"[^\"]*\"" images "${index}")
set(seen)
foreach(image IN LISTS images)
  string(REGEX REPLACE "img src=\"([^\"]*)\"" "\\1" file "${image}")
  if(file IN_LIST seen)
    message(FATAL_ERROR "${file} is listed twice")
  endif()
  list(APPEND seen "${file}")
  file(SIZE ${GALLERY}/${file} size)
  if(NOT size GREATER 0)
    message(FATAL_ERROR "${file} is listed but empty or missing")
  endif()
endforeach()
list(LENGTH seen count)
message(STATUS "${count} pictures listed")
