// OldMarkdownFontGroup and the rest of the oldest markdown path's styling
// that differs from the shared styling keys: a font group of thirteen fonts
// (no inline-code font) and a declarative inline-code tint, each under its own environment key with its
// default, and the modifiers that write them for a subtree. Every other
// styling value is the shared one (markdown_environment.h).
//
// Defaults are built once on first use (safe from any thread); the
// modifiers run while the tree is evaluated on the main loop. A modifier
// that replaces one font reads the inherited group and writes the copy.
//
//   Node view = oldMarkdownFont(content, Font::preferred(TextStyle::title1), MarkdownTextType::h1);
//   ... inside a component: ctx.environment(oldMarkdownFontGroupKey()).codeBlock
#pragma once

#include "app/markdown/markdown_environment.h"
#include "platform/ui/core/color.h"
#include "platform/ui/core/font.h"
#include "platform/ui/declarative/node.h"

namespace zorb::markdown {

struct OldMarkdownFontGroup {
  ui::Font h1, h2, h3, h4, h5, h6, caption, callout, codeBlock, blockQuote, tableHeader, tableBody, body;

  // The text styles' fonts: headings bold (level 6 medium), code blocks in
  // the monospaced caption font, quotes in the plain body font.
  static OldMarkdownFontGroup defaults();
  // The group with `type`'s font replaced; `inlineCode` has no font here and
  // leaves the group as it is.
  OldMarkdownFontGroup replacing(ui::Font font, MarkdownTextType type) const;
  friend bool operator==(const OldMarkdownFontGroup&, const OldMarkdownFontGroup&) = default;
};

const ui::EnvironmentKey<OldMarkdownFontGroup>& oldMarkdownFontGroupKey();
// The primary colour by default.
const ui::EnvironmentKey<ui::Color>& oldInlineCodeTintColorKey();

ui::Node oldMarkdownFont(ui::Node content, ui::Font font, MarkdownTextType type);
ui::Node oldMarkdownFontGroup(ui::Node content, OldMarkdownFontGroup group);
// `inlineCodeBlock` sets the legacy inline-code tint, `blockQuote` the shared
// block-quote tint.
ui::Node oldMarkdownTint(ui::Node content, ui::Color color, TintableComponent component);

}  // namespace zorb::markdown
