// Which download requests may carry the session's credential headers: only
// requests to the asset origins (scheme, host and port compared, default
// ports filled in), so a picture or video URL on any other host never
// collects the user's cookie or anonymous identity.
//
//   MediaRequestOrigins origins({"https://assets.zorb.app"});
//   auto headers = origins.headersFor(url, credentials());
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zorb::imagegen {

class MediaRequestOrigins {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;

  // Origins as "scheme://host[:port]"; entries that do not parse are ignored.
  explicit MediaRequestOrigins(std::vector<std::string> origins);

  bool isTrusted(const std::string& url) const;
  // `credentials` for a trusted URL, else nothing.
  Headers headersFor(const std::string& url, Headers credentials) const;

 private:
  struct Origin {
    std::string scheme;
    std::string host;
    int port = 0;
    bool operator==(const Origin&) const = default;
  };
  static bool parse(const std::string& text, Origin& out);
  std::vector<Origin> origins_;
};

}  // namespace zorb::imagegen
