#include "platform/rpc/headers.h"

namespace zorb::rpc {

std::string lowerCaseHeaderName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

namespace {

bool lowerCase(std::string_view name) {
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') return false;
  }
  return true;
}

}  // namespace

Headers normalizedHeaders(Headers headers) {
  // Names already in lower case are distinct as they are: nothing to fold or join.
  bool folded = true;
  for (const auto& [name, values] : headers) folded = folded && lowerCase(name);
  if (folded) return headers;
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
