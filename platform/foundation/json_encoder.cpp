#include "platform/foundation/json_encoder.h"

namespace zorb::foundation {

Result<std::string> JsonEncoder::write(const Json& json) const {
  const int indent = options_.prettyPrinted ? 2 : -1;
  std::string text;
  try {
    if (options_.sortedKeys) {
      // nlohmann::json keeps object members sorted by key.
      text = nlohmann::json(json).dump(indent);
    } else {
      text = json.dump(indent);
    }
  } catch (const nlohmann::json::exception& ex) {
    return CodingError{CodingErrorKind::kInvalidValue, {}, ex.what()}.toError();
  }
  if (options_.escapeSlashes) {
    // Outside strings JSON text has no "/", so every one is inside a string.
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
      if (c == '/') escaped += '\\';
      escaped += c;
    }
    text = std::move(escaped);
  }
  return text;
}

}  // namespace zorb::foundation
