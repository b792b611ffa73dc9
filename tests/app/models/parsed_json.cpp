/*
 * Puts a parsed JSON tree behind a shared constant pointer, and builds a lookup that reads such a
 * pointer anew on each call.
 */
#include "app/models/parsed_json.h"

#include "platform/foundation/json_document.h"

namespace zorb::models::testing {

std::shared_ptr<const foundation::Json> parsedJson(std::string_view text) {
  return std::make_shared<const foundation::Json>(foundation::Json::parse(text));
}

std::function<foundation::Json(const std::string&)> configLookup(std::string name,
                                                                 const std::shared_ptr<const foundation::Json>* value) {
  return [name = std::move(name), value](const std::string& asked) {
    // `value` itself must not be null; only the pointer it addresses is tested.
    return asked == name && *value ? **value : foundation::Json();
  };
}

}  // namespace zorb::models::testing
