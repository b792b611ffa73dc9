#include "app/markdown/components/reference_labels.h"

namespace zorb::markdown {
namespace {

// CommonMark: a label holds at most 999 characters.
constexpr std::size_t kMaxLabel = 999;

bool isLabelSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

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

void ReferenceLabels::addLabel(std::string_view label) {
  std::string key;
  key.reserve(label.size());
  for (char c : label) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || c == '$' || c == '\\' || c == '<' || c == '`' || c == '&') {
      any_ = true;
      return;
    }
    if (isLabelSpace(c)) {
      if (!key.empty() && key.back() != ' ') key += ' ';
    } else {
      key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  if (!key.empty() && key.back() == ' ') key.pop_back();
  // A label of white space alone is none.
  if (!key.empty()) keys_.insert(std::move(key));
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
      if (i - open - 1 <= kMaxLabel) labels.addLabel(markdown.substr(open + 1, i - open - 1));
      open = std::string_view::npos;
    }
  }
  return labels;
}

ReferenceLabels ReferenceLabels::defined(std::string_view markdown) {
  ReferenceLabels labels;
  for (std::size_t at = markdown.find("]:"); at != std::string_view::npos; at = markdown.find("]:", at + 1)) {
    if (escaped(markdown, at) || !destinationMayFollow(markdown, at + 1)) continue;
    const std::size_t open = labelOpening(markdown, at);
    if (open == std::string_view::npos || !beginsLine(markdown, open)) continue;
    labels.addLabel(markdown.substr(open + 1, at - open - 1));
  }
  return labels;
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
      labels.any_ = true;
    } else if (!mayBeginLineOnceRewritten(text, open - 1)) {
      continue;
    } else {
      labels.addLabel(text.substr(open, close - 1 - open));
    }
    found.emplace_back(colon, std::move(labels));
  }
  return found;
}

bool ReferenceLabels::intersects(const ReferenceLabels& other) const {
  if (empty() || other.empty()) return false;
  if (any_ || other.any_) return true;
  const ReferenceLabels& small = keys_.size() <= other.keys_.size() ? *this : other;
  const ReferenceLabels& large = &small == this ? other : *this;
  for (const std::string& key : small.keys_) {
    if (large.keys_.contains(key)) return true;
  }
  return false;
}

void ReferenceLabels::add(const ReferenceLabels& other) {
  any_ = any_ || other.any_;
  keys_.insert(other.keys_.begin(), other.keys_.end());
}

}  // namespace zorb::markdown
