// Percent-encoding of URL text and the ASCII character sets that say which
// characters a URL component may hold as they are.
//
// The sets follow RFC 3986 as the platform's URL character sets do:
//   urlQueryAllowed / urlFragmentAllowed  unreserved, sub-delims, ":@/?"
//   urlPathAllowed                        unreserved, sub-delims but ";", ":@/"
//   urlHostAllowed                        unreserved, sub-delims, ":[]"
//   urlUserAllowed / urlPasswordAllowed   unreserved, sub-delims but ":"
//   unreserved                            ALPHA DIGIT "-._~"
// Characters outside the set are written as "%XX" per UTF-8 byte, with
// upper-case hex digits. Pure functions and constants; safe on any thread.
//
// Example:
//   percentEncode("a b&c", UrlCharacterSet::queryAllowed());   // "a%20b&c"
//   removePercentEncoding("caf%C3%A9");                         // "café"
#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <string_view>

namespace zorb::foundation {

class UrlCharacterSet {
 public:
  constexpr UrlCharacterSet() = default;
  explicit UrlCharacterSet(std::string_view members) { add(members); }

  static const UrlCharacterSet& unreserved();
  static const UrlCharacterSet& queryAllowed();
  static const UrlCharacterSet& fragmentAllowed();
  static const UrlCharacterSet& pathAllowed();
  static const UrlCharacterSet& hostAllowed();
  static const UrlCharacterSet& userAllowed();
  static const UrlCharacterSet& passwordAllowed();

  bool contains(unsigned char c) const { return c < 128 && bits_.test(c); }
  UrlCharacterSet& add(std::string_view members);
  UrlCharacterSet& remove(std::string_view members);
  UrlCharacterSet adding(std::string_view members) const { return UrlCharacterSet(*this).add(members); }
  UrlCharacterSet removing(std::string_view members) const { return UrlCharacterSet(*this).remove(members); }

 private:
  std::bitset<128> bits_;
};

std::string percentEncode(std::string_view text, const UrlCharacterSet& allowed);

// Decodes every "%XX". No value when a "%" is not followed by two hex digits
// or the decoded bytes are not UTF-8.
std::optional<std::string> removePercentEncoding(std::string_view text);

// Whether every character is in `allowed` or part of a valid "%XX".
bool isValidPercentEncoded(std::string_view text, const UrlCharacterSet& allowed);

// Whether the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view text);

}  // namespace zorb::foundation
