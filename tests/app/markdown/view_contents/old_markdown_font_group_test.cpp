#include "app/markdown/view_contents/old_markdown_font_group.h"

#include <gtest/gtest.h>

#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::markdown {
namespace {

using namespace ui::nodes;

struct SeenLegacy {
  OldMarkdownFontGroup fonts;
  ui::Color inlineCodeTint;
  ui::Color blockQuoteTint;
};

SeenLegacy readBelow(const std::function<ui::Node(ui::Node)>& wrap) {
  SeenLegacy seen;
  ui::Node reader = Component([&seen](ui::BuildContext& ctx) {
    seen.fonts = ctx.environment(oldMarkdownFontGroupKey());
    seen.inlineCodeTint = ctx.environment(oldInlineCodeTintColorKey());
    seen.blockQuoteTint = ctx.environment(blockQuoteTintColorKey());
    return Text("x");
  });
  ui::TestApp app;
  app.setRoot(wrap(reader));
  app.advance(0.1);
  return seen;
}

TEST(OldMarkdownFontGroupTest, DefaultsAndModifiersChangeOnlyWhatTheyName) {
  SeenLegacy plain = readBelow([](ui::Node n) { return n; });
  const ui::Font caption = ui::Font::preferred(ui::TextStyle::caption1);
  EXPECT_EQ(plain.fonts.codeBlock, caption.withDesign(ui::FontDesign::monospaced));
  EXPECT_EQ(plain.fonts.blockQuote, ui::Font::preferred(ui::TextStyle::body));
  EXPECT_EQ(plain.fonts.h2, ui::Font::preferred(ui::TextStyle::title1).withWeight(ui::FontWeight::bold));
  EXPECT_EQ(plain.fonts.h6.weight(), ui::FontWeight::medium);
  EXPECT_EQ(plain.inlineCodeTint, ui::Color::system(ui::SystemColor::label));

  const ui::Font big = ui::Font::systemFont(40);
  EXPECT_EQ(readBelow([&](ui::Node n) { return oldMarkdownFont(n, big, MarkdownTextType::inlineCode); }).fonts,
            plain.fonts);
  OldMarkdownFontGroup h2 = readBelow([&](ui::Node n) { return oldMarkdownFont(n, big, MarkdownTextType::h2); }).fonts;
  OldMarkdownFontGroup expected = plain.fonts;
  expected.h2 = big;
  EXPECT_EQ(h2, expected);

  SeenLegacy tinted = readBelow([](ui::Node n) {
    return oldMarkdownTint(oldMarkdownTint(n, ui::Color::white(), TintableComponent::inlineCodeBlock), ui::Color::black(),
                           TintableComponent::blockQuote);
  });
  EXPECT_EQ(tinted.inlineCodeTint, ui::Color::white());
  EXPECT_EQ(tinted.blockQuoteTint, ui::Color::black());
}

}  // namespace
}  // namespace zorb::markdown
