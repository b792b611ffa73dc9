// OldRendererConfiguration: the styling the oldest markdown renderer works
// with; its font group is the legacy one (one font per kind of text, no
// inline-code font). The legacy markdown view builds one from its
// environment for every render.
//
// Plain values; any thread.
//
//   OldRendererConfiguration config = OldRendererConfiguration::makeDefault();
//   config.listIndent = 20;
#pragma once

#include <string>

#include "app/markdown/code_highlighter_theme.h"
#include "app/markdown/markdown_environment.h"
#include "app/markdown/renderer_configuration.h"
#include "app/markdown/view_contents/old_markdown_font_group.h"
#include "platform/ui/core/color.h"
#include "platform/ui/core/font.h"

namespace zorb::markdown {

struct OldRendererConfiguration {
  MarkdownViewRole role = MarkdownViewRole::normal;
  double lineSpacing = 2;
  double componentSpacing = 18;
  ui::Color inlineCodeTintColor;
  ui::Color blockQuoteTintColor;
  OldMarkdownFontGroup fontGroup = OldMarkdownFontGroup::defaults();
  MarkdownForegroundStyleGroup foregroundStyleGroup;
  CodeHighlighterTheme codeBlockTheme;
  double listIndent = 16;
  std::string unorderedListBullet = "\u2022";
  TableOptions tableOptions;
  double svgImageScaleMultiplier = 0.12;
  double svgImageScale = 1.0;

  // The legacy defaults: inline code in the primary colour, the accent
  // colour for quotes, table strokes in the primary colour at 25 %.
  static OldRendererConfiguration makeDefault();

  friend bool operator==(const OldRendererConfiguration&, const OldRendererConfiguration&) = default;
};

}  // namespace zorb::markdown
