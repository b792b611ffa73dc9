#include "platform/rpc/headers.h"

namespace zorb::rpc {

std::string lowerCaseHeaderName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

Headers normalizedHeaders(Headers headers) {
  Headers out;
  for (auto& [name, values] : headers) {
    auto& target = out[lowerCaseHeaderName(name)];
    for (auto& v : values) target.push_back(std::move(v));
  }
  return out;
}

const std::string* firstHeaderValue(const Headers& headers, std::string_view name) {
  auto it = headers.find(std::string(name));
  if (it == headers.end() || it->second.empty()) return nullptr;
  return &it->second.front();
}

}  // namespace zorb::rpc
