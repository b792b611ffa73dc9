#include "platform/runtime/text_edit.h"

#include <algorithm>

namespace zorb::runtime {

namespace {

bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Whether byte `at` of `text` starts a character (or is its end).
bool isBoundary(std::string_view text, std::size_t at) { return at >= text.size() || !isContinuation(text[at]); }

}  // namespace

bool TextEdit::fits(std::string_view text) const {
  if (offset > text.size() || removed > text.size() - offset) return false;
  return isBoundary(text, offset) && isBoundary(text, offset + removed);
}

bool TextEdit::changes(std::string_view text) const {
  return removed != inserted.size() || text.substr(offset, removed) != inserted;
}

void TextEdit::applyTo(std::string& text) const { text.replace(offset, removed, inserted); }

TextEdit TextEdit::between(std::string_view from, std::string_view to) {
  const std::size_t shorter = std::min(from.size(), to.size());
  const auto [fromEnd, toEnd] = std::mismatch(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(shorter),
                                              to.begin());
  std::size_t start = static_cast<std::size_t>(fromEnd - from.begin());
  // A character that differs only in its later bytes is replaced whole.
  while (start > 0 && !(isBoundary(from, start) && isBoundary(to, start))) --start;
  std::size_t common = 0;
  const std::size_t most = shorter - start;
  while (common < most && from[from.size() - 1 - common] == to[to.size() - 1 - common]) ++common;
  // The kept end starts on a character in both texts (its bytes are equal).
  while (common > 0 && !isBoundary(from, from.size() - common)) --common;
  return TextEdit{.offset = start,
                  .removed = from.size() - common - start,
                  .inserted = std::string(to.substr(start, to.size() - common - start))};
}

}  // namespace zorb::runtime
