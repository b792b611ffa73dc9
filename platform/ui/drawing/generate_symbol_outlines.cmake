# Writes a C++ source with the outline of every icon named in the symbol
# table. Run as a script: cmake -DTABLE=... -DICONS=... -DOUT=... -P this file.
file(STRINGS ${TABLE} lines)
set(body "")
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  string(REGEX MATCH "^([^ ]+) +([^ ]+)$" ok "${line}")
  if(NOT ok)
    message(FATAL_ERROR "symbol table: bad line '${line}'")
  endif()
  set(name ${CMAKE_MATCH_1})
  set(icon ${CMAKE_MATCH_2})
  set(filled false)
  set(file ${ICONS}/${icon}.svg)
  if(name MATCHES "(^|\\.)fill(\\.|$)")
    set(filled true)
    set(file ${ICONS}/${icon}-fill.svg)
  endif()
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "symbol table: no icon file ${file} for '${name}'")
  endif()
  file(READ ${file} svg)
  string(REGEX MATCH " d=\"([^\"]+)\"" found "${svg}")
  if(NOT found)
    message(FATAL_ERROR "symbol table: no path in ${file}")
  endif()
  string(APPEND body "    {\"${name}\", \"${icon}\", ${filled}, \"${CMAKE_MATCH_1}\"},\n")
endforeach()
file(WRITE ${OUT}.tmp "// Generated from the symbol table; do not edit.
#include \"platform/ui/drawing/symbol_catalog.h\"

namespace zorb::ui {

const std::vector<SymbolOutline>& SymbolCatalog::entries() {
  static const std::vector<SymbolOutline> kEntries = {
${body}  };
  return kEntries;
}

}  // namespace zorb::ui
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
