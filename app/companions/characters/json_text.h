// JSON text read and written by the companion games and the dialogue client.
//
// The JSON library's parser and printer are large templates that a source
// compiles again each time it calls them; the characters' sources call these
// instead, so the templates are compiled here once.
//
// Threading: any thread; plain functions of their arguments.
//   nlohmann::json reply = parseJsonOrDiscarded(body);
//   if (reply.is_discarded()) return std::nullopt;
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace zorb::companions {

// `text` read as JSON; a discarded value when it is malformed.
nlohmann::json parseJsonOrDiscarded(const std::string& text);

// `value` printed compactly (no spaces, non-ASCII left as it is). Throws
// nlohmann::json::type_error on a text that is not UTF-8.
std::string printedJson(const nlohmann::json& value);

// As printedJson, with each invalid UTF-8 sequence printed as U+FFFD instead.
std::string printedJsonReplacingInvalidText(const nlohmann::json& value);

}  // namespace zorb::companions
