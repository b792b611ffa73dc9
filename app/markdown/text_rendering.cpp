#include "app/markdown/text_rendering.h"

#include <list>
#include <mutex>
#include <numeric>
#include <unordered_map>

#include "app/markdown/latex_text.h"
#include "app/markdown/unit_search.h"
#include "platform/foundation/unicode_text.h"

namespace zorb::markdown {

using ui::AttributedString;
using ui::TextAttributes;

namespace {

bool isAsciiWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Unicode white space, line ends included.
bool isWhitespace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x85 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The drawn images of inline formulas, by formula, scale and typeset
// document: a reply rendered again (each update of a streamed reply) draws
// its formulas once. The least recently used go first beyond a few hundred.
// Any thread.
class FormulaImages {
 public:
  static FormulaImages& shared() {
    static FormulaImages images;
    return images;
  }

  ui::Image image(const std::string& formula, double scale, const SVG& svg) {
    std::string key = formula;
    key.push_back('\0');
    key.append(reinterpret_cast<const char*>(&scale), sizeof scale);
    {
      std::lock_guard lock(mutex_);
      if (auto it = index_.find(key); it != index_.end() && it->second->svg == svg) {
        entries_.splice(entries_.begin(), entries_, it->second);
        return it->second->image;
      }
    }
    ui::Image image = svg.renderImage(scale).withRenderingMode(ui::ImageRenderingMode::alwaysTemplate);
    std::lock_guard lock(mutex_);
    if (auto it = index_.find(key); it != index_.end()) {
      entries_.erase(it->second);
      index_.erase(it);
    }
    entries_.push_front(Entry{key, svg, image});
    index_[key] = entries_.begin();
    if (entries_.size() > kCapacity) {
      index_.erase(entries_.back().key);
      entries_.pop_back();
    }
    return image;
  }

 private:
  static constexpr std::size_t kCapacity = 512;
  struct Entry {
    std::string key;
    SVG svg;
    ui::Image image;
  };
  std::mutex mutex_;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace

double TextRendering::markerWidth(const ui::TextMeasurer& measurer, const std::string& marker) {
  const std::u16string units = foundation::utf8ToUtf16(marker);
  std::vector<double> advances(units.size());
  measurer.advances(ui::Font::preferred(ui::TextStyle::body), units, advances);
  return std::accumulate(advances.begin(), advances.end(), 0.0);
}

std::string_view TextRendering::trimmedSpaces(std::string_view s) {
  while (!s.empty() && isAsciiWhiteSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isAsciiWhiteSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::u16string_view TextRendering::trimmedWhitespace(std::u16string_view s) {
  while (!s.empty() && isWhitespace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isWhitespace(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view TextRendering::trimmedLineBreaks(std::string_view s) {
  while (!s.empty() && (s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::optional<std::size_t> TextRendering::textIndex(std::string_view text, const markup::SourceLocation& location) {
  if (location.line < 1 || location.column < 1) return std::nullopt;
  std::size_t lineStart = 0;
  for (int line = 1; line < location.line; ++line) {
    std::size_t end = text.find_first_of("\r\n", lineStart);
    if (end == std::string_view::npos) return std::nullopt;
    lineStart = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  std::size_t index = lineStart + static_cast<std::size_t>(location.column - 1);
  if (index > text.size()) return std::nullopt;
  // Inside a UTF-8 sequence is no character boundary.
  if (index < text.size() && (static_cast<unsigned char>(text[index]) & 0xC0) == 0x80) return std::nullopt;
  return index;
}

TextRendering::LineStarts::LineStarts(std::string_view text) {
  starts_.push_back(0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      starts_.push_back(i + 1);
    } else if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      starts_.push_back(i + 1);
    }
  }
}

std::optional<std::size_t> TextRendering::LineStarts::textIndex(std::string_view text,
                                                                const markup::SourceLocation& location) const {
  if (location.line < 1 || location.column < 1) return std::nullopt;
  const auto line = static_cast<std::size_t>(location.line - 1);
  if (line >= starts_.size()) return std::nullopt;
  const std::size_t index = starts_[line] + static_cast<std::size_t>(location.column - 1);
  if (index > text.size()) return std::nullopt;
  if (index < text.size() && (static_cast<unsigned char>(text[index]) & 0xC0) == 0x80) return std::nullopt;
  return index;
}

void TextRendering::replaceInnerLineFeeds(AttributedString& s) {
  const std::u16string& u = s.utf16();
  for (std::size_t i = UnitSearch::find(u, u'\n'); i != std::u16string::npos && i + 1 < u.size();
       i = UnitSearch::find(u, u'\n', i + 1)) {
    if (u[i + 1] != u'\t') s.replaceCharacters({i, 1}, "\u2028");
  }
}

AttributedString TextRendering::thematicBreak() {
  ui::ParagraphStyle style;
  style.minimumLineHeight = 44;
  style.maximumLineHeight = 44;
  AttributedString rule = AttributedString::withAttachment(
      ui::TextAttachment{ui::Image(), {}},
      TextAttributes{.paragraphStyle = style, .alternateDescription = "", .textItemTag = "hr"});
  rule.append(AttributedString("\n"));
  return rule;
}

AttributedString TextRendering::inlineCode(const std::string& code, const RendererConfiguration& configuration,
                                           const FormulaTypesetter& typesetter) {
  if (auto formula = inlineLaTeXText(code)) {
    const double scale = configuration.svgImageScale * configuration.svgImageScaleMultiplier;
    Result<SVG> svg = typesetter.typesetInline(*formula, scale);
    if (svg.ok()) {
      ui::Image image = FormulaImages::shared().image(*formula, scale, *svg);
      AttributedString s = AttributedString::withAttachment(ui::TextAttachment{image, {}});
      setAll(s, TextAttributes{.baselineOffset = scale * svg->verticalAlign, .alternateDescription = *formula});
      return s;
    }
    // The typesetter reports its failures; the formula shows as code.
  }
  return AttributedString(
      code, TextAttributes{.font = configuration.fontGroup.inlineCode, .foregroundColor = configuration.inlineCodeTintColor});
}

ui::ParagraphStyle TextRendering::listStyle(double firstLineHeadIndent, double headIndent, double tab, double interval) {
  ui::ParagraphStyle p;
  p.paragraphSpacing = 12;
  p.defaultTabInterval = interval;
  p.firstLineHeadIndent = firstLineHeadIndent;
  p.headIndent = headIndent;
  p.tabStops = {ui::TextTab{ui::TextAlignment::left, tab}};
  return p;
}

}  // namespace zorb::markdown
