/*
 * Appends the encoded page address to a fixed query; the service origin is copied as given, so a
 * trailing slash there would be doubled.
 */
#include "app/conversation/reasoning/favicon_address.h"

#include "platform/foundation/percent_encoding.h"

namespace zorb::conversation {

std::string faviconAddress(std::string_view serviceOrigin, std::string_view pageAddress) {
  std::string out(serviceOrigin);
  out += "/faviconV2?client=SOCIAL&type=FAVICON&fallback_opts=TYPE,SIZE,URL&url=";
  out += foundation::percentEncode(pageAddress, foundation::UrlCharacterSet::unreserved());
  out += "&size=256";
  return out;
}

}  // namespace zorb::conversation
