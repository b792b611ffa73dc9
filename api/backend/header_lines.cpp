/*
 * Renders a header map as log text in which a credential header keeps its name and its number of
 * values, but not the values.
 */
#include "api/backend/header_lines.h"

namespace zorb::backend {

bool isSecretHeader(const std::string& name) {
  const std::string lower = rpc::lowerCaseHeaderName(name);
  return lower == "cookie" || lower == "set-cookie" || lower == "authorization" || lower == "x-signature";
}

std::string headerLines(const rpc::Headers& headers) {
  std::string out;
  for (const auto& [name, values] : headers) {
    const bool secret = isSecretHeader(name);
    out += "  " + name + ": ";
    // A header without values still gets its line, with nothing after the colon.
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i) out += ", ";
      out += secret ? std::string("<redacted>") : values[i];
    }
    out += "\n";
  }
  return out;
}

}  // namespace zorb::backend
