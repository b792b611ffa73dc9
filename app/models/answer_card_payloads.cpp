#include "app/models/answer_card_payloads.h"

#include "platform/foundation/percent_encoding.h"

namespace zorb::models {

std::optional<std::string> VaneUser::profileURL(const std::string& webOrigin) const {
  if (username.empty()) return std::nullopt;
  if (webOrigin.rfind("https://", 0) != 0 && webOrigin.rfind("http://", 0) != 0) return std::nullopt;
  std::string origin = webOrigin;
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  // Only unreserved characters stand as they are: a name can neither add a
  // path segment nor a query.
  return origin + "/" + foundation::percentEncode(username, foundation::UrlCharacterSet::unreserved());
}

std::optional<std::string> VaneUser::appProfileURL() const {
  if (username.empty()) return std::nullopt;
  return "quillet://user?screen_name=" + foundation::percentEncode(username, foundation::UrlCharacterSet::unreserved());
}

}  // namespace zorb::models
