#include "extensions/handoff/share_handoff.h"

#include <array>
#include <cstdint>

namespace zorb::handoff {
namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

bool isQueryAllowed(unsigned char c) {
  return isUnreserved(c) || std::string_view("!$&'()*+,;=:@/?").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isPathAllowed(unsigned char c) {
  return isUnreserved(c) || std::string_view("!$&'()*+,=:@/").find(static_cast<char>(c)) != std::string_view::npos;
}

template <class Allowed>
std::string encode(std::string_view text, Allowed allowed) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (allowed(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    static constexpr std::array<std::uint32_t, 4> kSmallest = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

std::string percentEncodeQueryAllowed(std::string_view text) { return encode(text, isQueryAllowed); }

std::optional<std::string> removePercentEncoding(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

std::string encodeShareURL(const std::vector<ShareQueryItem>& items) {
  // Names and values keep only unreserved characters as they are, so the
  // separators "&", "=" and a "%" of the text's own encoding are escaped.
  std::string link(kShareBaseURL);
  link += '?';
  bool first = true;
  for (const ShareQueryItem& item : items) {
    if (!first) link += '&';
    first = false;
    link += encode(item.name, isUnreserved);
    link += '=';
    link += encode(item.value, isUnreserved);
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
  if (query.empty()) return items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = query.find('&', start);
    const std::string_view piece = query.substr(start, end == std::string_view::npos ? end : end - start);
    const std::size_t eq = piece.find('=');
    auto name = removePercentEncoding(piece.substr(0, eq));
    auto value = eq == std::string_view::npos ? std::optional<std::string>("") : removePercentEncoding(piece.substr(eq + 1));
    if (!name || !value) return std::nullopt;
    items.push_back({std::move(*name), std::move(*value)});
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return items;
}

std::string base64Encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                            static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string fileURL(const std::string& absolutePath) { return "file://" + encode(absolutePath, isPathAllowed); }

std::optional<std::string> pathOfFileURL(std::string_view link) {
  constexpr std::string_view kPrefix = "file://";
  if (link.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  auto path = removePercentEncoding(link.substr(kPrefix.size()));
  if (!path || path->empty() || path->front() != '/') return std::nullopt;
  return path;
}

}  // namespace zorb::handoff
