/*
 * Resolves asset text to a URL and decides whether the credential headers travel with it. The two
 * public builders each use their own resolver and meet in make, which checks sign-in, then the
 * URL, then the origin. The resolvers differ on full URLs of other hosts: the image one keeps
 * them, the other appends them to the server's path.
 */
#include "app/ui/authenticated_asset_requests.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "app/telemetry/app_log.h"

namespace zorb::appui {
namespace {

using foundation::Url;

std::string lower(std::string s) {
  // The unsigned char parameter matters, because tolower is undefined for negative char values.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

struct Origin {
  std::string scheme, host;
  int port = -1;
  bool operator==(const Origin&) const = default;
};

std::optional<Origin> originOf(const Url& url) {
  if (!url.scheme() || !url.host() || url.host()->empty()) return std::nullopt;
  Origin o{lower(*url.scheme()), lower(*url.host()), url.port().value_or(-1)};
  // Filling in the default port makes an https host without a port equal to the same host with
  // port 443. Schemes other than http and https stay at -1 and match only another address without
  // a port.
  if (o.port == -1) o.port = o.scheme == "https" ? 443 : o.scheme == "http" ? 80 : -1;
  return o;
}

}  // namespace

AuthenticatedAssetRequests::AuthenticatedAssetRequests(AssetRequestConfiguration configuration,
                                                       CredentialReader credentials, LogWarning logWarning)
    : configuration_(std::move(configuration)),
      credentials_(std::move(credentials)),
      logWarning_(std::move(logWarning)) {
  // make calls the log function without checking it, and calling an empty std::function throws.
  if (!logWarning_) {
    logWarning_ = [](std::string_view line) { telemetry::logMessage(line, telemetry::LogLevel::warning); };
  }
}

Url AuthenticatedAssetRequests::assetsBase() const {
  auto server = Url::parse(configuration_.assetsServer);
  if (server && server->host()) return *server;
  return *Url::parse(kDefaultAssetsOrigin);
}

std::optional<Url> AuthenticatedAssetRequests::resolveAssetsImageURL(std::string_view text) const {
  auto url = Url::parse(text);
  if (url && url->host() && !url->host()->empty()) return *url;
  return assetsBase().appendingPathComponent(text);
}

std::optional<Url> AuthenticatedAssetRequests::resolveAssetsRequestURL(std::string_view text) const {
  const Url base = assetsBase();
  // This is a plain text prefix match, not an origin comparison; whether headers go along is
  // settled later, in make.
  if (text.starts_with(base.absoluteString())) {
    auto url = Url::parse(text);
    if (!url) return std::nullopt;
    return *url;
  }
  return base.appendingPathComponent(text);
}

bool AuthenticatedAssetRequests::isTrustedOrigin(const Url& url) const {
  const auto origin = originOf(url);
  // Needed before the comparisons below: two empty optionals are equal, so a URL without an origin
  // would match a configured entry without one.
  if (!origin) return false;
  if (origin == originOf(assetsBase())) return true;
  for (const auto& trusted : configuration_.trustedAssetOrigins) {
    auto parsed = Url::parse(trusted);
    if (parsed && origin == originOf(*parsed)) return true;
  }
  return false;
}

std::optional<AuthenticatedRequest> AuthenticatedAssetRequests::make(std::string_view text, std::string_view prefix,
                                                                     std::optional<Url> url) const {
  const auto headers = credentials_ ? credentials_() : std::nullopt;
  if (!headers) {
    logWarning_(std::string(prefix) + " no credentials when trying to load " + std::string(text));
    return std::nullopt;
  }
  if (!url) {
    logWarning_(std::string(prefix) + " invalid URL: " + std::string(text));
    return std::nullopt;
  }
  AuthenticatedRequest request{*url, {}, 60};
  // On any other origin the request is still returned, with its headers left empty.
  if (isTrustedOrigin(*url)) request.headers = *headers;
  return request;
}

std::optional<AuthenticatedRequest> AuthenticatedAssetRequests::makeAuthenticatedImageRequest(
    std::string_view text) const {
  // Signed out, no URL is resolved and make logs the credentials warning. Signed in, the reader
  // runs twice, and the headers sent are those from make's own call.
  if (!credentials_ || !credentials_()) return make(text, "[ImageRequest]", std::nullopt);
  return make(text, "[ImageRequest]", resolveAssetsImageURL(text));
}

std::optional<AuthenticatedRequest> AuthenticatedAssetRequests::makeAuthenticatedURLRequest(
    std::string_view text) const {
  if (!credentials_ || !credentials_()) return make(text, "[URLRequest]", std::nullopt);
  return make(text, "[URLRequest]", resolveAssetsRequestURL(text));
}

}  // namespace zorb::appui
