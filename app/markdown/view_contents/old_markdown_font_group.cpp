#include "app/markdown/view_contents/old_markdown_font_group.h"

#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::markdown {

namespace {

ui::Font styled(ui::TextStyle style) { return ui::Font::preferred(style); }
ui::Font styled(ui::TextStyle style, ui::FontWeight weight) { return ui::Font::preferred(style).withWeight(weight); }

}  // namespace

OldMarkdownFontGroup OldMarkdownFontGroup::defaults() {
  using ui::FontWeight;
  using ui::TextStyle;
  OldMarkdownFontGroup g;
  g.h1 = styled(TextStyle::largeTitle, FontWeight::bold);
  g.h2 = styled(TextStyle::title1, FontWeight::bold);
  g.h3 = styled(TextStyle::title2, FontWeight::bold);
  g.h4 = styled(TextStyle::title3, FontWeight::bold);
  g.h5 = styled(TextStyle::headline, FontWeight::bold);
  g.h6 = styled(TextStyle::headline, FontWeight::medium);
  g.caption = styled(TextStyle::caption1);
  g.callout = styled(TextStyle::callout);
  g.body = styled(TextStyle::body);
  g.codeBlock = styled(TextStyle::caption1).withDesign(ui::FontDesign::monospaced);
  g.blockQuote = styled(TextStyle::body);
  g.tableHeader = styled(TextStyle::headline);
  g.tableBody = styled(TextStyle::body);
  return g;
}

OldMarkdownFontGroup OldMarkdownFontGroup::replacing(ui::Font font, MarkdownTextType type) const {
  OldMarkdownFontGroup g = *this;
  switch (type) {
    case MarkdownTextType::h1: g.h1 = std::move(font); break;
    case MarkdownTextType::h2: g.h2 = std::move(font); break;
    case MarkdownTextType::h3: g.h3 = std::move(font); break;
    case MarkdownTextType::h4: g.h4 = std::move(font); break;
    case MarkdownTextType::h5: g.h5 = std::move(font); break;
    case MarkdownTextType::h6: g.h6 = std::move(font); break;
    case MarkdownTextType::caption: g.caption = std::move(font); break;
    case MarkdownTextType::callout: g.callout = std::move(font); break;
    case MarkdownTextType::body: g.body = std::move(font); break;
    case MarkdownTextType::inlineCode: break;
    case MarkdownTextType::codeBlock: g.codeBlock = std::move(font); break;
    case MarkdownTextType::blockQuote: g.blockQuote = std::move(font); break;
    case MarkdownTextType::tableHeader: g.tableHeader = std::move(font); break;
    case MarkdownTextType::tableBody: g.tableBody = std::move(font); break;
  }
  return g;
}

const ui::EnvironmentKey<OldMarkdownFontGroup>& oldMarkdownFontGroupKey() {
  static const ui::EnvironmentKey<OldMarkdownFontGroup> key{"oldMarkdownFontGroup", OldMarkdownFontGroup::defaults()};
  return key;
}

const ui::EnvironmentKey<ui::Color>& oldInlineCodeTintColorKey() {
  static const ui::EnvironmentKey<ui::Color> key{"oldInlineCodeTintColor", ui::Color::system(ui::SystemColor::label)};
  return key;
}

ui::Node oldMarkdownFont(ui::Node content, ui::Font font, MarkdownTextType type) {
  return ui::nodes::Component([content = std::move(content), font = std::move(font), type](ui::BuildContext& ctx) {
    return content.environment(oldMarkdownFontGroupKey(), ctx.environment(oldMarkdownFontGroupKey()).replacing(font, type));
  });
}

ui::Node oldMarkdownFontGroup(ui::Node content, OldMarkdownFontGroup group) {
  return content.environment(oldMarkdownFontGroupKey(), std::move(group));
}

ui::Node oldMarkdownTint(ui::Node content, ui::Color color, TintableComponent component) {
  if (component == TintableComponent::inlineCodeBlock) {
    return content.environment(oldInlineCodeTintColorKey(), std::move(color));
  }
  return content.environment(blockQuoteTintColorKey(), std::move(color));
}

}  // namespace zorb::markdown
