// LocalizedStrings: the app's string table, English, from
// app/ui/localizable.strings compiled into the program. Views look up a
// localizable key here where they show it; a key the table lacks shows as
// itself (the platform's lookup does the same), so English texts written in
// the code need no entry.
//
// Immutable after its first use; any thread.
//
//   Text(appui::localized(character.about))  // "Warm, curious and ..."
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/runtime/result.h"

namespace zorb::appui {

// The text of `key`, or `key` itself when the table has none.
std::string localized(std::string_view key);

// Reads a table in the strings format: `"key" = "text";` entries, each on
// its own line, with the escapes \" \\ \n and \t; blank lines and /* */ or
// // comments between them. A malformed line is an error naming its line.
Result<std::map<std::string, std::string, std::less<>>> parseStringsTable(std::string_view text);

}  // namespace zorb::appui
