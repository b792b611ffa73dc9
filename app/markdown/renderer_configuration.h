// RendererConfiguration: every style setting a markdown renderer needs
// (fonts, colours, spacings, list and table settings, the code theme, the
// scale of typeset formulas and the per-view markdown options), taken by
// value by each render. `shared()` is the process-wide default the
// conversation screen renders every reply with.
//
// Plain values, never changed once built; any thread. The shared default is
// built once, safely from any thread, and compiles its expression set then.
//
//   RendererConfiguration config = RendererConfiguration::shared();
//   config.listIndent = 20;
#pragma once

#include <string>

#include "app/markdown/code_highlighter_theme.h"
#include "app/markdown/markdown_foreground_style_group.h"
#include "app/markdown/markdown_options.h"
#include "platform/ui/core/color.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/core/font.h"

namespace zorb::markdown {

enum class MarkdownViewRole { normal, editor };

// One font per kind of markdown text; the defaults are the system's text
// styles (headings bold, level 6 medium, code monospaced at body size).
struct MarkdownFontGroup {
  ui::Font h1, h2, h3, h4, h5, h6, caption, callout, codeBlock, blockQuote, tableHeader, tableBody, body, inlineCode;

  static MarkdownFontGroup defaults();
  friend bool operator==(const MarkdownFontGroup&, const MarkdownFontGroup&) = default;
};

struct TableOptions {
  ui::Color strokeColor;
  double strokeWidth = 0.6;
  ui::EdgeInsets cellPadding{8, 12, 8, 12};

  friend bool operator==(const TableOptions&, const TableOptions&) = default;
};

struct RendererConfiguration {
  MarkdownViewRole role = MarkdownViewRole::normal;
  double lineSpacing = 2;
  double componentSpacing = 18;
  ui::Color inlineCodeTintColor;
  ui::Color blockQuoteTintColor;
  MarkdownFontGroup fontGroup = MarkdownFontGroup::defaults();
  // Carried for the views that draw a render; no renderer reads it.
  MarkdownForegroundStyleGroup foregroundStyleGroup = MarkdownForegroundStyleGroup::automatic();
  CodeHighlighterTheme codeBlockTheme;
  double listIndent = 16;
  std::string unorderedListBullet = "\u2022";
  TableOptions tableOptions;
  double svgImageScaleMultiplier = 0.12;
  double svgImageScale = 1.0;
  MarkdownOptions markdownOptions;

  // The default styling: label-coloured inline code, the accent colour for
  // quotes, table strokes in the primary colour at 25 %.
  static RendererConfiguration makeDefault();
  static const RendererConfiguration& shared();

  friend bool operator==(const RendererConfiguration&, const RendererConfiguration&) = default;
};

}  // namespace zorb::markdown
