/*
 * Parses the link and lets an id through only when the host equals `webHost` exactly and a single
 * path component follows the prefix.
 */
#include "app/shell/main/share_link_id.h"

#include "platform/foundation/url.h"

namespace zorb::shell {

std::optional<std::string> shareLinkID(std::string_view link, std::string_view webHost) {
  auto url = foundation::Url::parse(std::string(link));
  if (!url) return std::nullopt;
  const auto host = url->host();
  if (!host || *host != webHost) return std::nullopt;
  const std::string path = url->path();
  for (std::string_view prefix : {"/share/", "/s/"}) {
    if (path.rfind(prefix, 0) != 0) continue;
    std::string id = path.substr(prefix.size());
    // A further slash rejects the link: "/share/abc/" and "/s/abc/x" both give nothing.
    if (id.empty() || id.find('/') != std::string::npos) return std::nullopt;
    return id;
  }
  return std::nullopt;
}

}  // namespace zorb::shell
