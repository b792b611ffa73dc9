/*
 * Wraps the library's parse and dump for both tree types; reordering goes through text, since the
 * two types keep object keys in different containers.
 */
#include "platform/foundation/json_text.h"

#include <nlohmann/json.hpp>

namespace zorb::foundation {

Json orderedJson(const nlohmann::json& value) { return Json::parse(value.dump()); }

// The null is the absent parser callback; false turns a syntax error into a discarded value
// instead of an exception.
Json parseJsonOrDiscarded(const std::string& text) { return Json::parse(text, nullptr, false); }

nlohmann::json parsePlainJsonOrDiscarded(const std::string& text) { return nlohmann::json::parse(text, nullptr, false); }

std::string printedJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::strict); }

std::string printedJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
}

std::string printedJsonReplacingInvalidText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zorb::foundation
