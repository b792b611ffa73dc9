// JSON trees parsed from a test's own text, compiled once here, so that a
// test that only hands a parsed value over (a dynamic config, say) neither
// parses JSON nor includes the JSON library itself.
//
// Threading: any thread.
//
//   services.config = testing::parsedJson(R"({"provider": "zorb"})");
#pragma once

#include <memory>
#include <string_view>

#include "platform/foundation/json_fwd.h"

namespace zorb::models::testing {

// The tree of `text`; throws the JSON library's parse error when `text` is
// not JSON.
std::shared_ptr<const foundation::Json> parsedJson(std::string_view text);

}  // namespace zorb::models::testing
