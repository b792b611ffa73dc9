// MarkdownForegroundStyleGroup: the foreground style of each colourable kind
// of markdown text (headings, code blocks, quotes, table header and body).
// An absent colour is the automatic style: the foreground colour in effect
// where the text is drawn.
//
// Plain value; any thread.
//
//   auto group = MarkdownForegroundStyleGroup::automatic().replacing(red, ColorableComponent::h1);
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "platform/ui/core/color.h"

namespace zorb::markdown {

// The kinds of text that have their own foreground style, in their order.
enum class ColorableComponent { h1, h2, h3, h4, h5, h6, codeBlock, blockQuote, tableHeader, tableBody };

struct MarkdownForegroundStyleGroup {
  std::array<std::optional<ui::Color>, 10> styles{};

  // Every component in the automatic style.
  static MarkdownForegroundStyleGroup automatic() { return {}; }
  const std::optional<ui::Color>& style(ColorableComponent component) const {
    return styles[static_cast<std::size_t>(component)];
  }
  // A copy with `component` drawn in `color` (none: the automatic style).
  MarkdownForegroundStyleGroup replacing(std::optional<ui::Color> color, ColorableComponent component) const {
    MarkdownForegroundStyleGroup copy = *this;
    copy.styles[static_cast<std::size_t>(component)] = std::move(color);
    return copy;
  }
  friend bool operator==(const MarkdownForegroundStyleGroup&, const MarkdownForegroundStyleGroup&) = default;
};

}  // namespace zorb::markdown
