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

std::string JsonEncoder::unmarkDecimals(std::string text, const std::string& marker) {
  // The writer escapes the marker's control character as "\u0001".
  const std::string quoted = "\"\\u0001" + marker.substr(1);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    const std::size_t start = text.find(quoted, pos);
    if (start == std::string::npos) break;
    const std::size_t digits = start + quoted.size();
    const std::size_t close = text.find('"', digits);
    if (close == std::string::npos) break;
    out.append(text, pos, start - pos);
    out.append(text, digits, close - digits);
    pos = close + 1;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

}  // namespace zorb::foundation
