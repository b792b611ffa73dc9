// Conversions into the app's ordered JSON tree that the shell's sources share.
//
// The JSON library's parser and printer are large templates; a source that
// calls them compiles them again, so the shell's screens and managers call
// these instead and the templates are compiled here once.
//
// Threading: any thread; plain functions of their arguments.
//   foundation::Json config = orderedJson(flags.getDynamicConfig("voice_mode_config").value);
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/json_fwd.h"

namespace zorb::shell {

// The same value with the keys of each object in the order the tree lists
// them: `value` printed and read back. Throws what printing throws (a text
// that is not UTF-8); the printed text always reads back.
foundation::Json orderedJson(const nlohmann::json& value);

// `text` read as JSON; a discarded value when it is malformed.
foundation::Json parseJsonOrDiscarded(const std::string& text);

// `value` printed compactly (no spaces, non-ASCII left as it is). Throws on a
// text that is not UTF-8.
std::string printedJson(const foundation::Json& value);

}  // namespace zorb::shell
