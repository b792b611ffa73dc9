#include "app/markdown/components/reference_labels.h"

#include <algorithm>

#include "platform/markdown/markup.h"

namespace zorb::markdown {
namespace {

// CommonMark: a label holds at most 999 characters.
constexpr std::size_t kMaxLabel = 999;

// Whether `text` is well-formed UTF-8 (the preprocessor puts U+FFFD in
// place of an ill-formed sequence).
bool wellFormedUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (n == 0 || b > 0xF4 || i + n > text.size()) return false;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    if ((n == 3 && c < 0x800) || (n == 4 && c < 0x10000) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

// Whether the bracket at `i` is escaped by an odd run of backslashes.
bool escaped(std::string_view text, std::size_t i) {
  std::size_t backslashes = 0;
  while (i > backslashes && text[i - 1 - backslashes] == '\\') ++backslashes;
  return backslashes % 2 == 1;
}

// Whether only indentation and quote or list markers stand before `at` on
// its line.
bool beginsLine(std::string_view text, std::size_t at) {
  for (std::size_t i = at; i > 0; --i) {
    const char c = text[i - 1];
    if (c == '\n') return true;
    const bool marker = c == ' ' || c == '\t' || c == '>' || c == '-' || c == '+' || c == '*' || c == '.' ||
                        c == ')' || (c >= '0' && c <= '9');
    if (!marker) return false;
  }
  return true;
}

// Whether the "[" at `at` may begin a line once the text is preprocessed:
// it begins one already (see beginsLine), or the preprocessor may end a
// line before it, after a tag (">") or a formula ("$", "\\]", "\\end{...}").
bool mayBeginLineOnceRewritten(std::string_view text, std::size_t at) {
  for (std::size_t i = at; i > 0; --i) {
    const char c = text[i - 1];
    if (c == '\n' || c == '>' || c == '$' || c == ']' || c == '}') return true;
    const bool marker = c == ' ' || c == '\t' || c == '-' || c == '+' || c == '*' || c == '.' || c == ')' ||
                        (c >= '0' && c <= '9');
    if (!marker) return false;
  }
  return true;
}

// Whether a destination can follow the colon at `colon`: after spaces and
// at most one line feed, some other character or the end of the text.
bool destinationMayFollow(std::string_view text, std::size_t colon) {
  std::size_t i = colon + 1;
  bool lineFeed = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      if (lineFeed) return false;
      lineFeed = true;
    } else if (c != ' ' && c != '\t' && c != '\r') {
      return true;
    }
  }
  return true;
}

// The "[" that opens the label closed by the "]" at `close`: the nearest
// unescaped one before it with no unescaped bracket between.
std::size_t labelOpening(std::string_view text, std::size_t close) {
  for (std::size_t i = close; i > 0 && close - i < kMaxLabel + 1; --i) {
    const char c = text[i - 1];
    if ((c == '[' || c == ']') && !escaped(text, i - 1)) return c == '[' ? i - 1 : std::string_view::npos;
  }
  return std::string_view::npos;
}

}  // namespace

void ReferenceLabels::addLabel(std::string_view label, bool raw) {
  if (raw && (label.find_first_of("$\\<`&") != std::string_view::npos || !wellFormedUtf8(label))) {
    ++any_;
    return;
  }
  std::string key = markup::linkLabelKey(label);
  // A label of white space alone is none.
  if (!key.empty()) ++keys_[std::move(key)];
}

// Whether the "]" at `close` is followed by "(", a destination of URL
// characters only (no space, bracket, parenthesis, "<" or backslash) and
// ")": the text before is an inline link's, whatever the text defines.
bool inlineLinkFollows(std::string_view text, std::size_t close) {
  if (close + 2 >= text.size() || text[close + 1] != '(') return false;
  std::size_t i = close + 2;
  auto urlCharacter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~:/?#@!$&*+,;=%").find(c) != std::string_view::npos;
  };
  while (i < text.size() && urlCharacter(text[i])) ++i;
  return i > close + 2 && i < text.size() && text[i] == ')';
}

ReferenceLabels ReferenceLabels::used(std::string_view markdown) {
  ReferenceLabels labels;
  std::size_t open = std::string_view::npos;
  for (std::size_t i = 0; i < markdown.size(); ++i) {
    const char c = markdown[i];
    if (c == '\\') {
      ++i;
    } else if (c == '[') {
      open = i;
    } else if (c == ']' && open != std::string_view::npos) {
      // An inline link's text looks up no label, unless a link text ends
      // right before it ("[text][label](...)" is a full reference once
      // the label is defined).
      const bool inlineLink = inlineLinkFollows(markdown, i) && !(open > 0 && markdown[open - 1] == ']');
      if (i - open - 1 <= kMaxLabel && !inlineLink) labels.addLabel(markdown.substr(open + 1, i - open - 1), false);
      open = std::string_view::npos;
    }
  }
  return labels;
}

std::vector<std::string_view> ReferenceLabels::definitionLabels(std::string_view markdown) {
  std::vector<std::string_view> labels;
  for (std::size_t at = markdown.find("]:"); at != std::string_view::npos; at = markdown.find("]:", at + 1)) {
    if (escaped(markdown, at) || !destinationMayFollow(markdown, at + 1)) continue;
    const std::size_t open = labelOpening(markdown, at);
    if (open == std::string_view::npos || !beginsLine(markdown, open)) continue;
    labels.push_back(markdown.substr(open + 1, at - open - 1));
  }
  return labels;
}

ReferenceLabels ReferenceLabels::defined(std::string_view markdown) { return of(definitionLabels(markdown)); }

ReferenceLabels ReferenceLabels::of(const std::vector<std::string_view>& labels) {
  ReferenceLabels keys;
  for (std::string_view label : labels) keys.addLabel(label, false);
  return keys;
}

ReferenceLabels ReferenceLabels::without(const ReferenceLabels& other) const {
  ReferenceLabels rest;
  rest.any_ = any_;
  for (const auto& [key, count] : keys_) {
    if (!other.keys_.contains(key)) rest.keys_.emplace(key, count);
  }
  return rest;
}

std::vector<std::pair<std::size_t, ReferenceLabels>> ReferenceLabels::definedAnywhere(std::string_view text,
                                                                                      std::size_t from) {
  std::vector<std::pair<std::size_t, ReferenceLabels>> found;
  for (std::size_t colon = text.find(':', from); colon != std::string_view::npos; colon = text.find(':', colon + 1)) {
    std::size_t close = colon;
    while (close >= 5 && text.substr(close - 5, 5) == "<br>-") close -= 5;
    if (close == 0 || text[close - 1] != ']') continue;
    ReferenceLabels labels;
    std::size_t open = close - 1;
    while (open > 0 && close - open <= kMaxLabel + 1 && text[open - 1] != '[' && text[open - 1] != ']') --open;
    if (open == 0 || text[open - 1] != '[' || escaped(text, open - 1)) {
      // No label of its own in sight: it may stand for any.
      labels.any_ = 1;
    } else if (!mayBeginLineOnceRewritten(text, open - 1)) {
      continue;
    } else {
      labels.addLabel(text.substr(open, close - 1 - open), true);
    }
    found.emplace_back(colon, std::move(labels));
  }
  return found;
}

bool ReferenceLabels::intersects(const ReferenceLabels& other) const {
  if (empty() || other.empty()) return false;
  if (any_ > 0 || other.any_ > 0) return true;
  const ReferenceLabels& small = keys_.size() <= other.keys_.size() ? *this : other;
  const ReferenceLabels& large = &small == this ? other : *this;
  for (const auto& entry : small.keys_) {
    if (large.keys_.contains(entry.first)) return true;
  }
  return false;
}

std::vector<std::string> ReferenceLabels::keys() const {
  std::vector<std::string> keys;
  keys.reserve(keys_.size());
  for (const auto& entry : keys_) keys.push_back(entry.first);
  return keys;
}

void ReferenceLabels::add(const ReferenceLabels& other) {
  any_ += other.any_;
  for (const auto& [key, count] : other.keys_) keys_[key] += count;
}

void ReferenceLabels::subtract(const ReferenceLabels& other) {
  any_ -= std::min(any_, other.any_);
  for (const auto& [key, count] : other.keys_) {
    if (auto it = keys_.find(key); it != keys_.end()) {
      it->second -= std::min(it->second, count);
      if (it->second == 0) keys_.erase(it);
    }
  }
}

}  // namespace zorb::markdown
