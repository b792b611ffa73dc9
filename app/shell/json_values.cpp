/*
 * Converts between JSON text and two JSON tree types, rebuilding one tree from the other by way of
 * its printed text.
 */
#include "app/shell/json_values.h"

#include <nlohmann/json.hpp>

namespace zorb::shell {

foundation::Json orderedJson(const nlohmann::json& value) { return foundation::Json::parse(value.dump()); }

foundation::Json parseJsonOrDiscarded(const std::string& text) { return foundation::Json::parse(text, nullptr, false); }

std::string printedJson(const foundation::Json& value) {
  return value.dump(-1, ' ', false, foundation::Json::error_handler_t::strict);
}

}  // namespace zorb::shell
