/*
 * Supplies the default font group, the default configuration and one shared instance of it. The
 * configuration's fonts come in through its member initialiser, which calls
 * MarkdownFontGroup::defaults, so makeDefault has just three colours left to set.
 */
#include "app/markdown/renderer_configuration.h"

#include "platform/ui/core/system_color.h"

namespace zorb::markdown {

MarkdownFontGroup MarkdownFontGroup::defaults() {
  using ui::Font;
  using ui::FontWeight;
  using ui::TextStyle;
  const Font body = Font::preferred(TextStyle::body);
  MarkdownFontGroup g;
  g.h1 = Font::preferred(TextStyle::largeTitle).withWeight(FontWeight::bold);
  g.h2 = Font::preferred(TextStyle::title1).withWeight(FontWeight::bold);
  g.h3 = Font::preferred(TextStyle::title2).withWeight(FontWeight::bold);
  g.h4 = Font::preferred(TextStyle::title3).withWeight(FontWeight::bold);
  g.h5 = Font::preferred(TextStyle::headline).withWeight(FontWeight::bold);
  g.h6 = Font::preferred(TextStyle::headline).withWeight(FontWeight::medium);
  g.caption = Font::preferred(TextStyle::caption1);
  g.callout = Font::preferred(TextStyle::callout);
  g.body = body;
  // The monospaced font is built from a number, not a text style, so the body font's point size is
  // read at this moment.
  g.inlineCode = Font::monospacedSystemFont(body.pointSize());
  // Code blocks take the smaller caption size, unlike inline code, which has to match the body
  // text around it.
  g.codeBlock = Font::monospacedSystemFont(Font::preferred(TextStyle::caption1).pointSize());
  g.blockQuote = body;
  g.tableHeader = Font::preferred(TextStyle::headline);
  g.tableBody = body;
  return g;
}

RendererConfiguration RendererConfiguration::makeDefault() {
  RendererConfiguration c;
  c.inlineCodeTintColor = ui::Color::system(ui::SystemColor::label);
  c.blockQuoteTintColor = ui::Color::system(ui::SystemColor::systemBlue);
  c.tableOptions.strokeColor = ui::Color::system(ui::SystemColor::label).opacity(0.25);
  return c;
}

const RendererConfiguration& RendererConfiguration::shared() {
  // Built on the first call, so the system fonts are read then. Later calls return the same
  // constant object, which makes the reference valid for the rest of the program; a caller that
  // wants other settings changes a copy.
  static const RendererConfiguration configuration = makeDefault();
  return configuration;
}

}  // namespace zorb::markdown
