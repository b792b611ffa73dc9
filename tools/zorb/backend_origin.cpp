/*
 * Turns the text of a command line URL into a scheme, host and port, refusing whatever an origin
 * cannot carry. parseBackendOrigin checks one part after another and reports the first that fails
 * as a usage error quoting the URL; base() puts scheme and host together again, without the port.
 */
#include "tools/zorb/backend_origin.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "platform/foundation/url_components.h"

namespace zorb::tools {

namespace {

Error usageError(std::string message) { return Error("usage", std::move(message)); }

std::string lowercased(std::string text) {
  // The unsigned char matters: std::tolower is undefined for negative values, which a plain char
  // can hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

std::string BackendOrigin::base() const {
  const bool bare6 = host.find(':') != std::string::npos && !host.starts_with("[");
  return scheme + "://" + (bare6 ? "[" + host + "]" : host);
}

Result<BackendOrigin> parseBackendOrigin(std::string_view url) {
  auto refuse = [&](const std::string& why) {
    return usageError("--backend " + std::string(url) + ": " + why);
  };
  Result<foundation::UrlComponents> parsed = foundation::UrlComponents::parse(url);
  if (!parsed) return refuse("not a URL");
  BackendOrigin origin;
  origin.scheme = lowercased(parsed->scheme().value_or(""));
  if (origin.scheme != "http" && origin.scheme != "https") return refuse("only http and https are served");
  // The host is taken as written: an escape could decode to a NUL or a dot
  // that makes the name other than it reads ("127.0.0.1%00.evil.example").
  origin.host = parsed->percentEncodedHost().value_or("");
  if (origin.host.empty()) return refuse("names no host");
  if (origin.host.find('%') != std::string::npos) return refuse("the host has a percent escape");
  if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; })) {
    return refuse("has a control character");
  }
  if (parsed->user() || parsed->password()) return refuse("an origin has no user or password");
  const std::string path = parsed->percentEncodedPath();
  if (!path.empty() && path != "/") return refuse("an origin has no path");
  if (parsed->percentEncodedQuery()) return refuse("an origin has no query");
  if (parsed->percentEncodedFragment()) return refuse("an origin has no fragment");
  const std::optional<int> port = parsed->port();
  if (port && (*port < 1 || *port > 65535)) return refuse("the port is not between 1 and 65535");
  origin.port = port.value_or(origin.scheme == "https" ? 443 : 80);
  origin.given = std::string(url);
  return origin;
}

}  // namespace zorb::tools

