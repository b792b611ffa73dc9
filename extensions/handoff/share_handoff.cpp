/*
 * Builds and parses the hand-off link, and converts between absolute paths and file URLs. Encoding
 * and decoding mirror each other, down to the empty list, which travels as a bare "?". A file URL
 * carries its own layer of percent-encoding, which the link escapes again when that URL is a
 * value.
 */
#include "extensions/handoff/share_handoff.h"

#include "platform/foundation/percent_encoding.h"

namespace zorb::handoff {

std::string encodeShareURL(const std::vector<ShareQueryItem>& items) {
  // Names and values keep only unreserved characters as they are, so the
  // separators "&", "=" and a "%" of the text's own encoding are escaped.
  std::string link(kShareBaseURL);
  link += '?';
  bool first = true;
  for (const ShareQueryItem& item : items) {
    if (!first) link += '&';
    first = false;
    link += foundation::percentEncode(item.name, foundation::UrlCharacterSet::unreserved());
    link += '=';
    link += foundation::percentEncode(item.value, foundation::UrlCharacterSet::unreserved());
  }
  return link;
}

std::optional<std::vector<ShareQueryItem>> decodeShareQuery(std::string_view link) {
  const std::string prefix = std::string(kShareScheme) + ":";
  if (link.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::size_t mark = link.find('?');
  if (mark == std::string_view::npos) return std::nullopt;
  std::string_view query = link.substr(mark + 1);
  if (const std::size_t hash = query.find('#'); hash != std::string_view::npos) query = query.substr(0, hash);
  std::vector<ShareQueryItem> items;
  // Without this return, the loop would turn a bare "?" into one item with an empty name and
  // value.
  if (query.empty()) return items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = query.find('&', start);
    const std::string_view piece = query.substr(start, end == std::string_view::npos ? end : end - start);
    // Splitting comes before decoding, so an escaped "&" or "=" cannot act as a separator. Only
    // the first "=" counts: "a=b=c" gives "a" and "b=c".
    const std::size_t eq = piece.find('=');
    auto name = foundation::removePercentEncoding(piece.substr(0, eq));
    auto value = eq == std::string_view::npos ? std::optional<std::string>("")
                                              : foundation::removePercentEncoding(piece.substr(eq + 1));
    // One undecodable item refuses the whole link.
    if (!name || !value) return std::nullopt;
    items.push_back({std::move(*name), std::move(*value)});
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return items;
}

std::string fileURL(const std::string& absolutePath) {
  return "file://" + foundation::percentEncode(absolutePath, foundation::UrlCharacterSet::pathAllowed());
}

std::optional<std::string> pathOfFileURL(std::string_view link) {
  constexpr std::string_view kPrefix = "file://";
  if (link.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  auto path = foundation::removePercentEncoding(link.substr(kPrefix.size()));
  if (!path || path->empty() || path->front() != '/') return std::nullopt;
  return path;
}

}  // namespace zorb::handoff
