#include "platform/ui/views/text_input.h"

#include <algorithm>

#include "platform/ui/text/utf16.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {

namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// UTF-16 units of the character that starts at `lead`: two for the four-byte
// sequences (outside the basic plane), one otherwise.
std::size_t unitsOfLead(char lead) { return (static_cast<unsigned char>(lead) & 0xF8) == 0xF0 ? 2 : 1; }

std::size_t unitsOf(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) {
    if (!isContinuation(c)) n += unitsOfLead(c);
  }
  return n;
}

// The byte after the character that starts at `at`.
std::size_t nextCharacter(std::string_view s, std::size_t at) {
  ++at;
  while (at < s.size() && isContinuation(s[at])) ++at;
  return at;
}

std::size_t previousCharacter(std::string_view s, std::size_t at) {
  --at;
  while (at > 0 && isContinuation(s[at])) --at;
  return at;
}

// The UTF-16 units a grapheme cluster may span, at most, when the cluster
// before the caret is looked for (emoji sequences stay well inside it).
constexpr std::size_t kClusterWindowUnits = 128;

}  // namespace

std::u16string TextInput::utf16() const { return toUtf16(text_); }

std::size_t TextInput::byteOffset(std::size_t utf16Offset) const {
  const std::size_t target = std::min(utf16Offset, units_);
  std::size_t units = anchorUnits_;
  std::size_t bytes = anchorBytes_;
  // From the anchor or from whichever end is nearer.
  if (target < units && target < units - target) {
    units = 0;
    bytes = 0;
  } else if (target > units && units_ - target < target - units) {
    units = units_;
    bytes = text_.size();
  }
  while (units < target) {
    units += unitsOfLead(text_[bytes]);
    bytes = nextCharacter(text_, bytes);
  }
  while (units > target) {
    bytes = previousCharacter(text_, bytes);
    units -= unitsOfLead(text_[bytes]);
  }
  // A target inside a surrogate pair goes to the start of its character.
  anchorUnits_ = units;
  anchorBytes_ = bytes;
  return bytes;
}

void TextInput::setText(std::string text) {
  text_ = std::move(text);
  units_ = unitsOf(text_);
  anchorUnits_ = 0;
  anchorBytes_ = 0;
  lastReplacement_.reset();
  selection_ = {units_, 0};
  owner_.noteDrawingChange();
  textDidChange();
}

void TextInput::setSelectedRange(TextRange r) {
  const std::size_t n = units_;
  size_t loc = std::min(r.location, n);
  TextRange clamped{loc, std::min(r.length, n - loc)};
  if (clamped.location == selection_.location && clamped.length == selection_.length) return;
  selection_ = clamped;
  owner_.noteDrawingChange();
  selectionDidChange();
  if (auto d = inputDelegate.lock()) d->didChangeSelection(owner_);
}

bool TextInput::replace(TextRange range, const std::string& s) {
  if (!isEditable) return false;
  size_t loc = std::min(range.location, units_);
  range = {loc, std::min(range.length, units_ - loc)};
  if (auto d = inputDelegate.lock(); d && !d->shouldChangeText(owner_, range, s)) return false;
  // The delegate may have changed the text meanwhile: the range is mapped
  // on the text as it is now.
  loc = std::min(range.location, units_);
  range = {loc, std::min(range.length, units_ - loc)};
  const std::size_t start = byteOffset(range.location);
  const std::size_t startUnits = anchorUnits_;
  const std::size_t end = byteOffset(range.location + range.length);
  const std::size_t endUnits = anchorUnits_;
  const std::size_t inserted = unitsOf(s);
  text_.replace(start, end - start, s);
  units_ = units_ - (endUnits - startUnits) + inserted;
  anchorUnits_ = startUnits + inserted;
  anchorBytes_ = start + s.size();
  TextReplacement replacement{.byteOffset = start,
                              .removedBytes = end - start,
                              .insertedBytes = s.size(),
                              .units = {startUnits, endUnits - startUnits},
                              .insertedUnits = inserted};
  lastReplacement_ = replacement;
  selection_ = {startUnits + inserted, 0};
  owner_.noteDrawingChange();
  textDidReplace(replacement);
  if (auto d = inputDelegate.lock()) d->didChange(owner_);
  selectionDidChange();
  if (auto d = inputDelegate.lock()) d->didChangeSelection(owner_);
  return true;
}

bool TextInput::insertText(const std::string& s) { return replace(selection_, s); }

bool TextInput::deleteBackward() {
  if (!selection_.empty()) return replace(selection_, "");
  if (selection_.location == 0) return false;
  // Delete one grapheme cluster, not half of a surrogate pair: its start is
  // looked for in the units just before the caret.
  const std::size_t windowStart =
      selection_.location > kClusterWindowUnits ? selection_.location - kClusterWindowUnits : 0;
  const std::size_t from = byteOffset(windowStart);
  const std::size_t fromUnits = anchorUnits_;
  const std::size_t to = byteOffset(selection_.location);
  const std::u16string window = toUtf16(std::string_view(text_).substr(from, to - from));
  size_t start = fromUnits;
  for (size_t b : graphemeBoundaries(window)) {
    if (fromUnits + b < selection_.location) start = fromUnits + b;
  }
  return replace({start, selection_.location - start}, "");
}

}  // namespace zorb::ui
