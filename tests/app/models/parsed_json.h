// JSON trees parsed from a test's own text, and a dynamic-config lookup that
// answers with one, compiled once here, so that a test that only hands a
// parsed value over (a dynamic config, say) neither parses JSON nor includes
// the JSON library itself.
//
// Threading: any thread.
//
//   services.config = testing::parsedJson(R"({"provider": "zorb"})");
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/json_fwd.h"

namespace zorb::models::testing {

// The tree of `text`; throws the JSON library's parse error when `text` is
// not JSON.
std::shared_ptr<const foundation::Json> parsedJson(std::string_view text);

// A dynamic-config lookup as a flag client answers it: `name` gets the tree
// `*value` holds at the time of the call, any other name (or a null
// `*value`) the null tree. `value` outlives the lookup.
std::function<foundation::Json(const std::string&)> configLookup(std::string name,
                                                                 const std::shared_ptr<const foundation::Json>* value);

}  // namespace zorb::models::testing
