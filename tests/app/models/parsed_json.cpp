#include "app/models/parsed_json.h"

#include "platform/foundation/json_document.h"

namespace zorb::models::testing {

std::shared_ptr<const foundation::Json> parsedJson(std::string_view text) {
  return std::make_shared<const foundation::Json>(foundation::Json::parse(text));
}

}  // namespace zorb::models::testing
