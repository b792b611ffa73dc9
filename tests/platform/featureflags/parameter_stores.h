// Parameter stores built from a test's own JSON text, compiled once here, so
// that a test that only hands a store over neither parses JSON nor includes
// the JSON library itself.
//
// Threading: any thread.
//
//   auto store = featureflags::testing::parameterStore("conversation", R"({"still_loading_label": "Still on it"})");
#pragma once

#include <string>
#include <string_view>

#include "platform/featureflags/parameter_store.h"

namespace zorb::featureflags::testing {

// The store `name` holding the parameters of the object `valuesJson`; throws
// the JSON library's parse error when `valuesJson` is not JSON.
ParameterStore parameterStore(std::string name, std::string_view valuesJson);

}  // namespace zorb::featureflags::testing
