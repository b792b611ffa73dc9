#include "platform/ui/views/text_input.h"

#include <algorithm>

#include "platform/ui/text/utf16.h"

namespace zorb::ui {

std::u16string TextInput::utf16() const { return toUtf16(text_); }

void TextInput::setText(std::string text) {
  text_ = std::move(text);
  size_t n = utf16().size();
  selection_ = {n, 0};
  textDidChange();
}

void TextInput::setSelectedRange(TextRange r) {
  size_t n = utf16().size();
  size_t loc = std::min(r.location, n);
  TextRange clamped{loc, std::min(r.length, n - loc)};
  if (clamped.location == selection_.location && clamped.length == selection_.length) return;
  selection_ = clamped;
  selectionDidChange();
  if (auto d = inputDelegate.lock()) d->didChangeSelection(owner_);
}

bool TextInput::replace(TextRange range, const std::string& s) {
  if (!isEditable) return false;
  std::u16string u = utf16();
  size_t loc = std::min(range.location, u.size());
  range = {loc, std::min(range.length, u.size() - loc)};
  if (auto d = inputDelegate.lock(); d && !d->shouldChangeText(owner_, range, s)) return false;
  std::u16string insert = toUtf16(s);
  u.replace(range.location, range.length, insert);
  text_ = toUtf8(u);
  selection_ = {range.location + insert.size(), 0};
  textDidChange();
  if (auto d = inputDelegate.lock()) d->didChange(owner_);
  selectionDidChange();
  if (auto d = inputDelegate.lock()) d->didChangeSelection(owner_);
  return true;
}

bool TextInput::insertText(const std::string& s) { return replace(selection_, s); }

bool TextInput::deleteBackward() {
  if (!selection_.empty()) return replace(selection_, "");
  if (selection_.location == 0) return false;
  // Delete one grapheme cluster, not half of a surrogate pair.
  std::u16string u = utf16();
  auto bounds = graphemeBoundaries(u);
  size_t start = 0;
  for (size_t b : bounds) {
    if (b < selection_.location) start = b;
  }
  return replace({start, selection_.location - start}, "");
}

}  // namespace zorb::ui
