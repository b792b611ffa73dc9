#include "app/companions/characters/json_text.h"

#include <nlohmann/json.hpp>

namespace zorb::companions {

// The false turns parse exceptions off, so callers must test is_discarded() before using the
// result.
nlohmann::json parseJsonOrDiscarded(const std::string& text) { return nlohmann::json::parse(text, nullptr, false); }

std::string printedJson(const nlohmann::json& value) {
  // Indent -1 gives the one-line form; strict makes invalid UTF-8 throw.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
}

std::string printedJsonReplacingInvalidText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zorb::companions
