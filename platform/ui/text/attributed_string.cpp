#include "platform/ui/text/attributed_string.h"

#include <algorithm>
#include <iterator>

#include "platform/ui/text/utf16.h"

namespace zorb::ui {

namespace {
const TextAttributes& emptyAttributes() {
  static const TextAttributes kEmpty;
  return kEmpty;
}

// The index of the run holding `index`, which is within the text.
std::size_t runContaining(const std::vector<AttributedString::Run>& runs, std::size_t index) {
  auto it = std::upper_bound(runs.begin(), runs.end(), index,
                             [](std::size_t i, const AttributedString::Run& run) { return i < run.range.location; });
  return static_cast<std::size_t>(it - runs.begin()) - 1;
}
}  // namespace

// Runs are large (every attribute is held in place): they are built where
// they are stored, and moved rather than copied wherever the string they
// come from is not kept.
AttributedString::AttributedString(std::string_view utf8, TextAttributes attributes) : text_(toUtf16(utf8)) {
  if (!text_.empty()) runs_.emplace_back(TextRange{0, text_.size()}, std::move(attributes));
}

AttributedString AttributedString::fromUtf16(std::u16string text, TextAttributes attributes) {
  AttributedString s;
  s.text_ = std::move(text);
  if (!s.text_.empty()) s.runs_.emplace_back(TextRange{0, s.text_.size()}, std::move(attributes));
  return s;
}

AttributedString AttributedString::withAttachment(TextAttachment attachment,
                                                  TextAttributes attributes) {
  attributes.attachment = std::move(attachment);
  return fromUtf16(std::u16string(1, kObjectReplacementCharacter), std::move(attributes));
}

std::string AttributedString::string() const { return toUtf8(text_); }

const TextAttributes& AttributedString::attributes(size_t index, TextRange* effective) const {
  if (runs_.empty()) {
    if (effective) *effective = {0, 0};
    return emptyAttributes();
  }
  if (index >= text_.size()) index = text_.size() - 1;
  size_t lo = 0, hi = runs_.size();
  while (hi - lo > 1) {
    size_t mid = (lo + hi) / 2;
    if (runs_[mid].range.location <= index) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  if (effective) *effective = runs_[lo].range;
  return runs_[lo].attributes;
}

void AttributedString::enumerateRuns(
    TextRange range, const std::function<void(const TextAttributes&, TextRange)>& fn) const {
  range = range.clamped(text_.size());
  for (const Run& run : runs_) {
    if (run.range.location >= range.end()) break;
    TextRange part = run.range.intersection(range);
    if (!part.empty()) fn(run.attributes, part);
  }
}

AttributedString AttributedString::substring(TextRange range) const {
  range = range.clamped(text_.size());
  AttributedString out;
  out.text_ = text_.substr(range.location, range.length);
  enumerateRuns(range, [&](const TextAttributes& a, TextRange r) {
    out.runs_.push_back({{r.location - range.location, r.length}, a});
  });
  return out;
}

size_t AttributedString::splitAt(size_t index) {
  // The run holding `index`: the last one starting at or before it.
  auto it = std::upper_bound(runs_.begin(), runs_.end(), index,
                             [](size_t i, const Run& run) { return i < run.range.location; });
  if (it == runs_.begin()) return 0;
  size_t i = static_cast<size_t>(it - runs_.begin()) - 1;
  Run& run = runs_[i];
  if (run.range.location == index) return i;
  if (!run.range.contains(index)) return i + 1;
  Run tail{{index, run.range.end() - index}, run.attributes};
  run.range.length = index - run.range.location;
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
  return i + 1;
}

void AttributedString::coalesce(size_t first, size_t last) {
  // Runs outside [first, last) already keep the invariant, so only that
  // stretch and one run on either side of it need looking at.
  const size_t begin = first > 0 ? first - 1 : 0;
  const size_t end = std::min(runs_.size(), last + 1);
  size_t out = begin;
  for (size_t i = begin; i < end; ++i) {
    if (runs_[i].range.empty()) continue;
    if (out > begin && runs_[out - 1].attributes == runs_[i].attributes) {
      runs_[out - 1].range.length += runs_[i].range.length;
      continue;
    }
    if (out != i) runs_[out] = std::move(runs_[i]);
    ++out;
  }
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(out), runs_.begin() + static_cast<std::ptrdiff_t>(end));
}

void AttributedString::replaceCharacters(TextRange range, std::string_view utf8) {
  range = range.clamped(text_.size());
  std::u16string units = toUtf16(utf8);
  if (!text_.empty()) {
    // The common edits keep every run but one as it is: text added at the
    // end takes the last run's attributes, and text of the same length in
    // place of characters of one run takes that run's. Both are made in
    // place, with the result the general path below gives.
    if (range.length == 0 && range.location == text_.size()) {
      text_.append(units);
      runs_.back().range.length += units.size();
      return;
    }
    if (range.length > 0 && units.size() == range.length &&
        range.end() <= runs_[runContaining(runs_, range.location)].range.end()) {
      text_.replace(range.location, range.length, units);
      return;
    }
  }
  TextAttributes attrs;
  if (!text_.empty()) {
    size_t from = range.length > 0 ? range.location
                  : range.location > 0 ? range.location - 1
                                       : 0;
    attrs = attributes(from);
  }
  replaceCharacters(range, fromUtf16(std::move(units), std::move(attrs)));
}

void AttributedString::append(AttributedString&& other) {
  if (other.runs_.empty()) return;
  if (runs_.empty()) {
    *this = std::move(other);
    return;
  }
  const size_t first = runs_.size();
  const size_t offset = text_.size();
  text_.append(other.text_);
  for (Run& run : other.runs_) run.range.location += offset;
  // One insertion: the runs grow (and move) at most once.
  runs_.insert(runs_.end(), std::make_move_iterator(other.runs_.begin()), std::make_move_iterator(other.runs_.end()));
  other = AttributedString();
  coalesce(first, runs_.size());
}

void AttributedString::replaceCharacters(TextRange range, const AttributedString& repl) {
  range = range.clamped(text_.size());
  size_t first = splitAt(range.location);
  size_t last = splitAt(range.end());
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first),
              runs_.begin() + static_cast<std::ptrdiff_t>(last));
  // Shift the runs after the replaced range.
  std::ptrdiff_t delta =
      static_cast<std::ptrdiff_t>(repl.length()) - static_cast<std::ptrdiff_t>(range.length);
  if (delta != 0) {
    for (size_t i = first; i < runs_.size(); ++i) {
      runs_[i].range.location = static_cast<size_t>(
          static_cast<std::ptrdiff_t>(runs_[i].range.location) + delta);
    }
  }
  auto at = runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(first), repl.runs_.begin(), repl.runs_.end());
  for (auto it = at; it != at + static_cast<std::ptrdiff_t>(repl.runs_.size()); ++it) {
    it->range.location += range.location;
  }
  text_.replace(range.location, range.length, repl.text_);
  coalesce(first, first + repl.runs_.size());
}

void AttributedString::insert(const AttributedString& other, size_t index) {
  replaceCharacters({index, 0}, other);
}

void AttributedString::append(const AttributedString& other) {
  replaceCharacters({text_.size(), 0}, other);
}

void AttributedString::append(std::string_view utf8) {
  replaceCharacters({text_.size(), 0}, utf8);
}

void AttributedString::deleteCharacters(TextRange range) {
  range = range.clamped(text_.size());
  if (range.length > 0 && range.end() == text_.size()) {
    // A suffix: the runs before it stay as they are.
    text_.resize(range.location);
    while (!runs_.empty() && runs_.back().range.location >= range.location) runs_.pop_back();
    if (!runs_.empty()) runs_.back().range.length = range.location - runs_.back().range.location;
    return;
  }
  replaceCharacters(range, AttributedString());
}

template <class Fn>
void AttributedString::modifyRuns(TextRange range, Fn&& fn) {
  range = range.clamped(text_.size());
  if (range.empty()) return;
  size_t first = splitAt(range.location);
  size_t last = splitAt(range.end());
  for (size_t i = first; i < last; ++i) fn(runs_[i].attributes);
  coalesce(first, last);
}

void AttributedString::modifyAttributes(TextRange range,
                                        const std::function<void(TextAttributes&)>& fn) {
  modifyRuns(range, fn);
}

void AttributedString::setAttributes(const TextAttributes& attributes, TextRange range) {
  modifyRuns(range, [&](TextAttributes& a) { a = attributes; });
}

void AttributedString::addAttributes(const TextAttributes& attributes, TextRange range) {
  modifyRuns(range, [&](TextAttributes& a) { a.merge(attributes, MergePolicy::keepNew); });
}

void AttributedString::fillAttributes(const TextAttributes& attributes, TextRange range) {
  modifyRuns(range, [&](TextAttributes& a) { a.merge(attributes, MergePolicy::keepCurrent); });
}

void AttributedStringBuilder::append(std::string_view utf8, const TextAttributes& attributes) {
  append(std::u16string_view(toUtf16(utf8)), attributes);
}

void AttributedStringBuilder::append(const AttributedString& other) {
  for (const AttributedString::Run& run : other.runs_) {
    append(std::u16string_view(other.text_).substr(run.range.location, run.range.length), run.attributes);
  }
}

void AttributedStringBuilder::append(AttributedString&& other) {
  for (AttributedString::Run& run : other.runs_) {
    append(std::u16string_view(other.text_).substr(run.range.location, run.range.length), std::move(run.attributes));
  }
  other = AttributedString();
}

void AttributedStringBuilder::append(std::u16string_view utf16, const TextAttributes& attributes) {
  if (utf16.empty()) return;
  s_.text_.append(utf16);
  std::vector<AttributedString::Run>& runs = s_.runs_;
  if (!runs.empty() && runs.back().attributes == attributes) {
    runs.back().range.length += utf16.size();
  } else {
    runs.emplace_back(TextRange{s_.text_.size() - utf16.size(), utf16.size()}, attributes);
  }
}

void AttributedStringBuilder::append(std::u16string_view utf16, TextAttributes&& attributes) {
  if (utf16.empty()) return;
  s_.text_.append(utf16);
  std::vector<AttributedString::Run>& runs = s_.runs_;
  if (!runs.empty() && runs.back().attributes == attributes) {
    runs.back().range.length += utf16.size();
  } else {
    runs.emplace_back(TextRange{s_.text_.size() - utf16.size(), utf16.size()}, std::move(attributes));
  }
}

}  // namespace zorb::ui
