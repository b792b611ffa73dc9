/*
 * Checks how markdown fonts, foreground styles, tints and spacing reach a component through the
 * environment. readBelow mounts a probe component under whatever modifiers a test wraps around it,
 * runs the app briefly and returns what the probe read. The tests compare those values with the
 * defaults, or with what the modifiers set.
 */
#include "app/markdown/markdown_environment.h"

#include <gtest/gtest.h>

#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::markdown {
namespace {

using ui::Font;

// The values a component below `wrap` reads from the environment.
struct Seen {
  MarkdownFontGroup fonts;
  MarkdownForegroundStyleGroup styles;
  ui::Color blockQuoteTint;
  ui::Color inlineCodeTint;
  double spacing = 0;
};

Seen readBelow(const std::function<ui::Node(ui::Node)>& wrap) {
  Seen seen;
  // The probe writes into `seen` by reference while it is built. `seen` is declared before the
  // node and the app, so it outlives both.
  ui::Node reader = ui::nodes::Component([&seen](ui::BuildContext& ctx) {
    seen.fonts = ctx.environment(markdownFontGroupKey());
    seen.styles = ctx.environment(markdownForegroundStyleGroupKey());
    seen.blockQuoteTint = ctx.environment(blockQuoteTintColorKey());
    seen.inlineCodeTint = ctx.environment(inlineCodeTintColorKey());
    seen.spacing = ctx.environment(markdownComponentSpacingKey());
    return ui::nodes::Text("x");
  });
  ui::TestApp app;
  app.setRoot(wrap(reader));
  app.advance(0.1);
  return seen;
}

TEST(MarkdownEnvironmentTest, DefaultsWithoutModifiers) {
  Seen seen = readBelow([](ui::Node n) { return n; });
  const Font body = Font::preferred(ui::TextStyle::body);
  EXPECT_EQ(seen.fonts.codeBlock, Font::monospacedSystemFont(Font::preferred(ui::TextStyle::caption1).pointSize()));
  EXPECT_EQ(seen.fonts.inlineCode, Font::monospacedSystemFont(body.pointSize()));
  EXPECT_EQ(seen.fonts.h1.weight(), ui::FontWeight::bold);
  EXPECT_EQ(seen.fonts.h6.weight(), ui::FontWeight::medium);
  EXPECT_EQ(seen.styles, MarkdownForegroundStyleGroup::automatic());
  EXPECT_EQ(seen.spacing, 10);
  // Seen does not carry these keys, so their defaults are read from the keys themselves and not
  // through a tree.
  EXPECT_EQ(unorderedListBulletKey().defaultValue, "\u2022");
  EXPECT_EQ(tableOptionsKey().defaultValue.strokeWidth, 0.6);
  EXPECT_EQ(tableOptionsKey().defaultValue.cellPadding, (ui::EdgeInsets{8, 12, 8, 12}));
  EXPECT_EQ(codeHighlighterThemeKey().defaultValue.darkModeThemeName, "ir-black");
}

TEST(MarkdownEnvironmentTest, ReplacingOneFontOrStyleLeavesTheRestInherited) {
  const Font big = Font::systemFont(40);
  for (MarkdownTextType type : kAllMarkdownTextTypes) {
    MarkdownFontGroup replaced = replacingFont(MarkdownFontGroup::defaults(), big, type);
    for (MarkdownTextType other : kAllMarkdownTextTypes) {
      // Both sides are booleans: the replaced type must hold the new font and the other types must
      // not. This relies on no default font being equal to the 40 point system font.
      EXPECT_EQ(fontFor(replaced, other) == big, other == type) << static_cast<int>(type) << "/" << static_cast<int>(other);
    }
  }

  // Through the tree: two nested one-entry modifiers both apply.
  const ui::Color red = ui::Color::fromRGB24(0xff0000);
  Seen seen = readBelow([&](ui::Node n) {
    return markdownFont(markdownForegroundStyle(markdownFont(n, big, MarkdownTextType::inlineCode), red,
                                                ColorableComponent::blockQuote),
                        big, MarkdownTextType::h2);
  });
  // The inlineCode modifier sits innermost and the h2 one outermost. If the inner one started from
  // the defaults and not from the inherited group, h2 would be lost here.
  EXPECT_EQ(seen.fonts.inlineCode, big);
  EXPECT_EQ(seen.fonts.h2, big);
  EXPECT_EQ(seen.fonts.body, MarkdownFontGroup::defaults().body);
  EXPECT_EQ(seen.styles.style(ColorableComponent::blockQuote), red);
  EXPECT_FALSE(seen.styles.style(ColorableComponent::h1));
}

TEST(MarkdownEnvironmentTest, TintsGoToTheirOwnComponent) {
  const ui::Color green = ui::Color::fromRGB24(0x00ff00);
  Seen quote = readBelow([&](ui::Node n) { return markdownTint(n, green, TintableComponent::blockQuote); });
  EXPECT_EQ(quote.blockQuoteTint, green);
  // The tint that was not set must still equal its key's default, so a tint cannot spill over to
  // the other component.
  EXPECT_EQ(quote.inlineCodeTint, inlineCodeTintColorKey().defaultValue);
  Seen code = readBelow([&](ui::Node n) { return markdownTint(n, green, TintableComponent::inlineCodeBlock); });
  EXPECT_EQ(code.inlineCodeTint, green);
  EXPECT_EQ(code.blockQuoteTint, blockQuoteTintColorKey().defaultValue);
}

}  // namespace
}  // namespace zorb::markdown
