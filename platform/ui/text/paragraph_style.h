// ParagraphStyle: how the lines of a paragraph are laid out: alignment,
// line-break mode, spacing, line-height limits, indents and tab stops.
//
// A value; any thread; a "mutable copy" is a plain copy. Lengths are in
// points. Zero means "not set" for minimum/maximum line height and line
// height multiple. `tailIndent` counts from the leading margin when
// positive and from the trailing margin when zero or negative. The defaults
// are the platform's: natural alignment, word wrapping, twelve left tab stops
// every 28 points.
//
//   ParagraphStyle p;
//   p.paragraphSpacing = 12;
//   p.lineSpacing = 2;
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

namespace zorb::ui {

enum class TextAlignment { natural, left, center, right, justified };

enum class LineBreakMode {
  byWordWrapping,
  byCharWrapping,
  byClipping,
  byTruncatingHead,
  byTruncatingTail,
  byTruncatingMiddle,
};

constexpr bool isTruncating(LineBreakMode m) {
  return m == LineBreakMode::byTruncatingHead || m == LineBreakMode::byTruncatingTail ||
         m == LineBreakMode::byTruncatingMiddle;
}

struct TextTab {
  TextAlignment alignment = TextAlignment::left;
  double location = 0;

  bool operator==(const TextTab&) const = default;
};

// The tab stops of a paragraph, read as a vector. The default stops are
// stored once, and a list given is shared by copies: paragraph styles are
// copied with every run of attributed text, so copying the stops must not
// allocate.
class TabStops {
 public:
  // The platform's default: twelve left tab stops every 28 points.
  TabStops() = default;
  TabStops(std::initializer_list<TextTab> tabs) : TabStops(std::vector<TextTab>(tabs)) {}
  TabStops(std::vector<TextTab> tabs) : tabs_(std::make_shared<const std::vector<TextTab>>(std::move(tabs))) {}

  const TextTab* begin() const { return tabs_ ? tabs_->data() : defaults().data(); }
  const TextTab* end() const { return begin() + size(); }
  std::size_t size() const { return tabs_ ? tabs_->size() : defaults().size(); }
  bool empty() const { return size() == 0; }
  const TextTab& operator[](std::size_t i) const { return begin()[i]; }

  friend bool operator==(const TabStops& a, const TabStops& b) {
    if (a.tabs_ == b.tabs_) return true;
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!(a[i] == b[i])) return false;
    }
    return true;
  }

 private:
  static const std::vector<TextTab>& defaults();
  std::shared_ptr<const std::vector<TextTab>> tabs_;  // none: the defaults
};

struct ParagraphStyle {
  TextAlignment alignment = TextAlignment::natural;
  LineBreakMode lineBreakMode = LineBreakMode::byWordWrapping;
  double lineSpacing = 0;
  double paragraphSpacing = 0;
  double paragraphSpacingBefore = 0;
  double minimumLineHeight = 0;
  double maximumLineHeight = 0;
  double lineHeightMultiple = 0;
  double firstLineHeadIndent = 0;
  double headIndent = 0;
  double tailIndent = 0;
  TabStops tabStops;
  // Spacing of the implicit tab stops after the last explicit one; 0 means none.
  double defaultTabInterval = 0;

  bool operator==(const ParagraphStyle&) const = default;
};

}  // namespace zorb::ui
