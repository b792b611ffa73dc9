#include "app/imagegen/engine/media_request_origins.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/url.h"

namespace zorb::imagegen {

namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

MediaRequestOrigins::MediaRequestOrigins(std::vector<std::string> origins) {
  for (const auto& text : origins) {
    Origin origin;
    if (parse(text, origin)) origins_.push_back(origin);
  }
}

// May leave `out` partly filled when it returns false, so callers must drop it then.
bool MediaRequestOrigins::parse(const std::string& text, Origin& out) {
  auto url = foundation::Url::parse(text);
  if (!url || !url->scheme() || !url->host() || url->host()->empty()) return false;
  out.scheme = lower(*url->scheme());
  out.host = lower(*url->host());
  if (auto port = url->port()) {
    out.port = *port;
  } else if (out.scheme == "https") {
    out.port = 443;
  } else if (out.scheme == "http") {
    out.port = 80;
  } else {
    return false;
  }
  // Still needed after the port step: another scheme with an explicit port gets this far.
  return out.scheme == "https" || out.scheme == "http";
}

bool MediaRequestOrigins::isTrusted(const std::string& url) const {
  Origin origin;
  if (!parse(url, origin)) return false;
  // The whole host must match, so a subdomain needs its own entry; with an empty list no URL
  // matches.
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

MediaRequestOrigins::Headers MediaRequestOrigins::headersFor(const std::string& url, Headers credentials) const {
  if (!isTrusted(url)) return {};
  return credentials;
}

}  // namespace zorb::imagegen
