// HighlightTheme: the colours and font traits of one highlight.js theme, read
// from the theme's CSS file, and the conversion of highlight.js's HTML output
// (nested `<span class="hljs-...">` runs) into an attributed string coloured
// by the theme.
//
// Only the rules that style token classes are read: `.hljs` (the base text
// colour) and `.hljs-<class>` selectors, possibly compound
// (`.hljs-title.class_`), with their `color`, `font-weight: bold` and
// `font-style: italic` declarations. Backgrounds, padding and other
// selectors are ignored.
//
// A value; any thread.
//
//   auto theme = HighlightTheme::parse(cssText);
//   AttributedString code = theme->attributedString(html, baseAttributes);
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/result.h"
#include "platform/ui/core/color.h"
#include "platform/ui/text/attributed_string.h"

namespace zorb::markdown {

class HighlightTheme {
 public:
  struct Style {
    std::optional<ui::Color> color;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const Style&, const Style&) = default;
  };

  // Parses a theme's CSS. Fails only when the text has no `.hljs` rule at
  // all (not a highlight.js theme).
  static Result<HighlightTheme> parse(std::string_view css);

  // The style of a span's class list ("hljs-title class_"): the compound rule
  // when the theme has one, else the rule of the first class.
  std::optional<Style> styleForClasses(std::string_view classes) const;
  const Style& baseStyle() const { return base_; }

  // Converts highlight.js HTML into text with the theme's attributes laid over
  // `base` (whose font is made bold or italic where the theme says). Entities
  // are decoded; unknown tags are dropped, their text kept.
  ui::AttributedString attributedString(std::string_view html, const ui::TextAttributes& base = {}) const;

 private:
  Style base_;
  std::map<std::string, Style, std::less<>> styles_;  // "title.class_" -> style
};

}  // namespace zorb::markdown
