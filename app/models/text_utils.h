// Text helpers shared by the models: trimming white space and line breaks the
// way the platform's character sets define them, and cutting a text to a
// number of user-perceived characters (extended grapheme clusters).
//
// Pure functions; callable from any thread.
//
//   trimmedWhitespaceAndNewlines("  hi\n");  // "hi"
//   graphemePrefix("👍🏽ok", 2);               // "👍🏽o"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zorb::models {

// Removes white space and line breaks (Unicode White_Space) from both ends.
std::string trimmedWhitespaceAndNewlines(std::string_view text);

// True when the text holds nothing but white space and line breaks.
bool isBlank(std::string_view text);

// The first `count` extended grapheme clusters of a UTF-8 text.
std::string graphemePrefix(std::string_view text, std::size_t count);

// The number of extended grapheme clusters of a UTF-8 text.
std::size_t graphemeCount(std::string_view text);

// Lower-cases ASCII letters; other bytes are left as they are. MIME types,
// file extensions and mode names are ASCII.
std::string asciiLowercased(std::string_view text);

// A new random UUID in its 36-character upper-case text form.
std::string newUUIDString();

}  // namespace zorb::models
