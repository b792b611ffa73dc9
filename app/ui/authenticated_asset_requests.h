// AuthenticatedAssetRequests: builds requests for protected images and files
// on the asset server, carrying the signed-in user's credential headers.
//
// Credentials go only to the asset server's own origin and to the trusted
// asset origins of the configuration (scheme, host and port compared): a
// full URL on any other origin gets a request without them, so a link in a
// message can never collect the user's credentials.
//
// Lives on the main loop. Holds copies of its configuration and the
// credential reader; the log function defaults to the app log.
//
//   AuthenticatedAssetRequests requests({.assetsServer = env.assetsServer}, [&] { return session.headers(); });
//   if (auto request = requests.makeAuthenticatedImageRequest("cards/weather.png")) load(*request);
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/url.h"

namespace zorb::appui {

struct AssetRequestConfiguration {
  // The environment's asset server; the default origin stands in when it is
  // not a URL.
  std::string assetsServer;
  // Further origins ("https://host[:port]") that serve protected assets.
  std::vector<std::string> trustedAssetOrigins;
};

struct AuthenticatedRequest {
  foundation::Url url;
  std::map<std::string, std::string> headers;  // empty off the trusted origins
  double timeoutSeconds = 60;
};

class AuthenticatedAssetRequests {
 public:
  using Headers = std::map<std::string, std::string>;
  // Empty when nobody is signed in.
  using CredentialReader = std::function<std::optional<Headers>()>;
  using LogWarning = std::function<void(std::string_view)>;

  static constexpr std::string_view kDefaultAssetsOrigin = "https://assets.zorb.app";

  AuthenticatedAssetRequests(AssetRequestConfiguration configuration, CredentialReader credentials,
                             LogWarning logWarning = {});

  // The asset server's URL, or the default origin.
  foundation::Url assetsBase() const;

  // A full URL with a host as it is; anything else as a path on the server.
  std::optional<foundation::Url> resolveAssetsImageURL(std::string_view text) const;
  // Text starting with the server's own address as it is; anything else as a
  // path on the server.
  std::optional<foundation::Url> resolveAssetsRequestURL(std::string_view text) const;

  // Empty, with a warning logged, when signed out or the text is no URL.
  std::optional<AuthenticatedRequest> makeAuthenticatedImageRequest(std::string_view text) const;
  std::optional<AuthenticatedRequest> makeAuthenticatedURLRequest(std::string_view text) const;

  // Whether requests to `url` may carry the credentials.
  bool isTrustedOrigin(const foundation::Url& url) const;

 private:
  std::optional<AuthenticatedRequest> make(std::string_view text, std::string_view prefix,
                                           std::optional<foundation::Url> url) const;
  AssetRequestConfiguration configuration_;
  CredentialReader credentials_;
  LogWarning logWarning_;
};

}  // namespace zorb::appui
