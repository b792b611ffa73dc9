// JSON text read and printed through functions compiled once, here.
//
// The JSON library's parser and printer are large templates that each
// source calling them compiles again; the app's screens, managers and
// companion games call these instead.
//
// Threading: any thread; plain functions of their arguments.
//
//   foundation::Json config = foundation::orderedJson(flags.getDynamicConfig("voice_mode_config").value);
//   nlohmann::json reply = foundation::parsePlainJsonOrDiscarded(body);
//   if (reply.is_discarded()) return std::nullopt;
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/json_fwd.h"

namespace zorb::foundation {

// The same value with the keys of each object in the order the tree lists
// them: `value` printed and read back. Throws what printing throws (a text
// that is not UTF-8); the printed text always reads back.
Json orderedJson(const nlohmann::json& value);

// `text` read as JSON; a discarded value when it is malformed.
Json parseJsonOrDiscarded(const std::string& text);
nlohmann::json parsePlainJsonOrDiscarded(const std::string& text);

// `value` printed compactly (no spaces, non-ASCII left as it is). Throws the
// library's type error on a text that is not UTF-8.
std::string printedJson(const Json& value);
std::string printedJson(const nlohmann::json& value);

// As printedJson, with each invalid UTF-8 sequence printed as U+FFFD instead.
std::string printedJsonReplacingInvalidText(const nlohmann::json& value);

}  // namespace zorb::foundation
