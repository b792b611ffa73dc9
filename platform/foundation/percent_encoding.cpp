/*
 * Escapes text byte by byte, decodes it again and checks text that is already escaped. A table of
 * 128 bits decides which bytes pass as they are; the component tables start from a fresh
 * unreserved set, are built on first use and are then shared by reference. Decoding and validation
 * read digits through the same hex helper. Decoding ends with the UTF-8 check, so a caller gets
 * the whole decoded string or no value.
 */
#include "platform/foundation/percent_encoding.h"

#include <cstdint>

namespace zorb::foundation {
namespace {

constexpr std::string_view kAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kSubDelims = "!$&'()*+,;=";

// Gives -1 for anything but a hex digit, which callers test before combining two digits. Both
// letter cases count, so "%c3" decodes like "%C3".
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

UrlCharacterSet makeUnreserved() { return UrlCharacterSet(kAlnum).add("-._~"); }

}  // namespace

UrlCharacterSet& UrlCharacterSet::add(std::string_view members) {
  for (char c : members) {
    // Bytes from 128 up are skipped because the bitset has no place for them and set() would
    // throw. The cast comes first since char may be signed.
    if (static_cast<unsigned char>(c) < 128) bits_.set(static_cast<unsigned char>(c));
  }
  return *this;
}

UrlCharacterSet& UrlCharacterSet::remove(std::string_view members) {
  for (char c : members) {
    if (static_cast<unsigned char>(c) < 128) bits_.reset(static_cast<unsigned char>(c));
  }
  return *this;
}

const UrlCharacterSet& UrlCharacterSet::unreserved() {
  static const UrlCharacterSet set = makeUnreserved();
  return set;
}
const UrlCharacterSet& UrlCharacterSet::queryAllowed() {
  static const UrlCharacterSet set = makeUnreserved().add(kSubDelims).add(":@/?");
  return set;
}
const UrlCharacterSet& UrlCharacterSet::fragmentAllowed() { return queryAllowed(); }
const UrlCharacterSet& UrlCharacterSet::pathAllowed() {
  // The order matters: ";" arrives with the sub-delimiters and is then taken out.
  static const UrlCharacterSet set = makeUnreserved().add(kSubDelims).remove(";").add(":@/");
  return set;
}
const UrlCharacterSet& UrlCharacterSet::hostAllowed() {
  static const UrlCharacterSet set = makeUnreserved().add(kSubDelims).add(":[]");
  return set;
}
const UrlCharacterSet& UrlCharacterSet::userAllowed() {
  static const UrlCharacterSet set = makeUnreserved().add(kSubDelims);
  return set;
}
const UrlCharacterSet& UrlCharacterSet::passwordAllowed() { return userAllowed(); }

std::string percentEncode(std::string_view text, const UrlCharacterSet& allowed) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes from 128 up are never in a set, so "é" (C3 A9) becomes "%C3%A9". The built-in sets
    // also lack "%", so text that is already encoded is escaped again: "%20" becomes "%2520".
    if (allowed.contains(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> removePercentEncoding(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: "%41" passes with 2 < 3, while "%4" stops here with 2
    // >= 2.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hexValue(text[i + 1]);
    const int lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi << 4 | lo);
    i += 2;
  }
  // Checked only once everything is decoded, because one character may span several escapes; "%C3"
  // alone fails here.
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

bool isValidPercentEncoded(std::string_view text, const UrlCharacterSet& allowed) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Tested before the set, so a bare "%" is invalid even if `allowed` holds it. The decoded
    // bytes are not checked: "%FF" passes here but has no value in removePercentEncoding.
    if (c == '%') {
      if (i + 2 >= text.size()) return false;
      if (hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0) return false;
      i += 2;
    } else if (!allowed.contains(c)) {
      return false;
    }
  }
  return true;
}

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    int extra;
    std::uint32_t cp;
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
    if (i + static_cast<std::size_t>(extra) >= text.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: for C3 A9, 3 << 6 | 0x29 gives 0xE9.
      cp = cp << 6 | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

}  // namespace zorb::foundation
