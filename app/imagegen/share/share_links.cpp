/*
 * Assembles the post deep link and adds tracking ids to existing links. Outside values go through
 * the one encoding function before they are joined, while the separators are written here as
 * literals.
 */
#include "app/imagegen/share/share_links.h"

#include <cctype>

#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/url.h"
#include "platform/foundation/uuid.h"

namespace zorb::imagegen {

std::string encodedQueryValue(std::string_view text) {
  return foundation::percentEncode(text, foundation::UrlCharacterSet::unreserved());
}

std::optional<std::string> vaneDeepLink(std::string_view text, const std::optional<std::string>& assetIdentifier,
                                        const std::optional<std::string>& postLink) {
  // The text alone does not make a post link; an asset or a post has to go with it.
  if (!assetIdentifier && !postLink) return std::nullopt;
  std::string link = std::string(kVaneScheme) + "post?text=" + encodedQueryValue(text);
  if (assetIdentifier) link += "&asset_id=" + encodedQueryValue(*assetIdentifier);
  if (postLink) link += "&post_link=" + encodedQueryValue(*postLink);
  return link;
}

std::string newTrackingID() {
  std::string id;
  for (char c : foundation::Uuid::random().uuidString()) {
    // Skips the dashes, so a UUID starting "1B4E28BA-2FA1" gives "1b4e28ba2fa1".
    if (std::isalnum(static_cast<unsigned char>(c))) id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (id.size() == 12) break;
  }
  return id;
}

std::optional<std::string> addingTrackingID(std::string_view link, std::string_view trackingID) {
  auto url = foundation::Url::parse(link);
  if (!url.ok()) return std::nullopt;
  const auto& components = url->components();
  std::string text = url->absoluteString();
  // The fragment stays last; the new item goes after the existing query.
  std::string fragment;
  if (const auto& f = components.percentEncodedFragment()) {
    fragment = "#" + *f;
    // The fragment is the tail of the link, so cutting its length, "#" included, leaves just the
    // part before it.
    text.erase(text.size() - fragment.size());
  }
  const std::string item = "t=" + encodedQueryValue(trackingID);
  // Three cases keep the separators right: "x?a=1" gains "&t=", a bare "x?" gains "t=" and "x"
  // gains "?t=".
  if (const auto& q = components.percentEncodedQuery(); q && !q->empty()) {
    text += "&" + item;
  } else if (q) {
    text += item;  // the link ends in a bare "?"
  } else {
    text += "?" + item;
  }
  text += fragment;
  // Parsed once more, so the caller gets either a link that parses or no value.
  if (!foundation::Url::parse(text).ok()) return std::nullopt;
  return text;
}

}  // namespace zorb::imagegen
