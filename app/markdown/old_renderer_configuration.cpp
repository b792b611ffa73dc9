/*
 * Builds the defaults of the older configuration by copying fonts from MarkdownFontGroup and
 * setting three system colours over the struct's own initial values.
 */
#include "app/markdown/old_renderer_configuration.h"

#include "platform/ui/core/system_color.h"

namespace zorb::markdown {

OldMarkdownFontGroup OldMarkdownFontGroup::defaults() {
  const MarkdownFontGroup g = MarkdownFontGroup::defaults();
  // Values are matched to fields by position, and each is a font, so a swapped pair would still
  // compile. The inlineCode font is not copied.
  return {g.h1,         g.h2,         g.h3,          g.h4,        g.h5, g.h6, g.caption, g.callout, g.codeBlock,
          g.blockQuote, g.tableHeader, g.tableBody, g.body};
}

OldRendererConfiguration OldRendererConfiguration::makeDefault() {
  OldRendererConfiguration c;
  c.inlineCodeTintColor = ui::Color::system(ui::SystemColor::label);
  c.blockQuoteTintColor = ui::Color::system(ui::SystemColor::systemBlue);
  c.tableOptions.strokeColor = ui::Color::system(ui::SystemColor::label).opacity(0.25);
  return c;
}

}  // namespace zorb::markdown
