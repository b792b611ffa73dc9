#include "tools/cli/terminal_text.h"

#include <unistd.h>

namespace zorb::cli {

namespace {

// The length of the UTF-8 character at the start of `text` (1 to 4), or 0
// when its first bytes are not one (invalid, or cut short); its code point
// goes to `codePoint` when given.
std::size_t characterLength(std::string_view text, unsigned int* codePoint = nullptr) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned int value = 0;
  if (lead < 0x80) {
    if (codePoint) *codePoint = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  if (codePoint) *codePoint = value;
  return length;
}

// The bidirectional formatting characters: embeddings, overrides, isolates
// and marks reorder the text around them, so a reply could make a line read
// other than it is.
bool isBidiControl(unsigned int value) {
  return value == 0x061C || value == 0x200E || value == 0x200F || (value >= 0x202A && value <= 0x202E) ||
         (value >= 0x2066 && value <= 0x2069);
}

void appendHex(std::string& out, const char* prefix, unsigned int value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += prefix;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

}  // namespace

std::string escapeControlCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto lead = static_cast<unsigned char>(text[0]);
    unsigned int value = 0;
    const std::size_t length = characterLength(text, &value);
    if (length == 0) {
      appendHex(out, "\\x", lead, 2);
      text.remove_prefix(1);
      continue;
    }
    if (length == 1) {
      if ((lead < 0x20 && lead != '\n' && lead != '\t') || lead == 0x7F) {
        appendHex(out, "\\x", lead, 2);
      } else {
        out += static_cast<char>(lead);
      }
    } else if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0) {
      // U+0080 to U+009F: the C1 controls (0x9B is a CSI on some terminals).
      appendHex(out, "\\u00", static_cast<unsigned char>(text[1]), 2);
    } else if (isBidiControl(value)) {
      appendHex(out, "\\u", value, 4);
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out;
}

std::size_t completeUtf8Prefix(std::string_view text) {
  // Looks back over at most three bytes for the lead of a sequence that the
  // text cuts short.
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    std::size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return needed > back ? text.size() - back : text.size();
  }
  return text.size();
}

TerminalText::TerminalText(std::FILE* stream) : stream_(stream), escape_(::isatty(::fileno(stream)) == 1) {}

std::string TerminalText::shown(std::string_view text) const {
  return escape_ ? escapeControlCharacters(text) : std::string(text);
}

void TerminalText::print(std::string_view text) const {
  const std::string out = shown(text);
  std::fwrite(out.data(), 1, out.size(), stream_);
}

}  // namespace zorb::cli
