// The share hand-off link: "com.zorbapp.share://content" with one query item
// per shared attachment, in the order they were shared; names may repeat.
//
//   name        value                                         read back as
//   "text"      the text percent-encoded for a query          text, one more
//                                                             decoding removed
//   "web_url"   a link's absolute string                      text
//   "url"       a file URL of the copy in the transfer folder a file URL
//   "image"     base64 of the image's JPEG encoding           an image
//   "unhandled" "null"                                        unhandled
//
// Each name and value is percent-encoded once more when the query is built
// (the item separators "&" and "=" included), and `decodeShareQuery` undoes
// exactly that level, so every value round-trips unchanged.
//
// The percent-encoding itself is platform/foundation's (percent_encoding.h).
//
//   auto link = encodeShareURL({{"text", percentEncode("a & b", UrlCharacterSet::queryAllowed())}});
//   auto items = decodeShareQuery(link);   // {{"text", "a%20&%20b"}}
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorb::handoff {

inline constexpr std::string_view kShareScheme = "com.zorbapp.share";
inline constexpr std::string_view kShareBaseURL = "com.zorbapp.share://content";

struct ShareQueryItem {
  std::string name;
  std::string value;
  bool operator==(const ShareQueryItem&) const = default;
};

// The hand-off link for the items (the bare base link plus "?" when empty).
std::string encodeShareURL(const std::vector<ShareQueryItem>& items);

// The query items of a hand-off link, each name and value decoded once;
// none when the scheme is not exactly "com.zorbapp.share", when the link has
// no query, or a name or value holds a broken "%" escape or text that is not
// UTF-8. An item without "=" has an empty value.
std::optional<std::vector<ShareQueryItem>> decodeShareQuery(std::string_view link);

// "file://" URL of an absolute path, and back (none when the link is no
// file URL with an absolute path).
std::string fileURL(const std::string& absolutePath);
std::optional<std::string> pathOfFileURL(std::string_view link);

}  // namespace zorb::handoff
