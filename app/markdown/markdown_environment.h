// The styling values the markdown views read from the declarative
// environment: the font group, the foreground style group, the code theme,
// the view role, list, spacing, formula-scale and table settings and the two
// tints, each under its own key with its default, plus the modifiers that
// write them for a subtree, and the link tint and formula scale that every
// declarative markdown view applies.
//
// Keys and defaults are built once on first use (safe from any thread); the
// modifiers run while the tree is evaluated on the main loop. A modifier that
// replaces one entry of a group reads the inherited group and writes the
// changed copy.
//
//   Node view = markdownFont(MarkdownView(text), Font::monospacedSystemFont(13), MarkdownTextType::codeBlock);
//   ... inside a component: ctx.environment(markdownFontGroupKey()).codeBlock
#pragma once

#include <array>
#include <optional>
#include <string>

#include "app/markdown/code_highlighter_theme.h"
#include "app/markdown/content_updater.h"
#include "app/markdown/markdown_foreground_style_group.h"
#include "app/markdown/renderer_configuration.h"
#include "platform/ui/core/color.h"
#include "platform/ui/core/font.h"
#include "platform/ui/declarative/node.h"

namespace zorb::ui {
class BuildContext;
}

namespace zorb::markdown {

// The kinds of text that have their own font, in their fixed order.
enum class MarkdownTextType {
  h1, h2, h3, h4, h5, h6, caption, callout, body, inlineCode, codeBlock, blockQuote, tableHeader, tableBody,
};
inline constexpr std::array<MarkdownTextType, 14> kAllMarkdownTextTypes = {
    MarkdownTextType::h1,         MarkdownTextType::h2,          MarkdownTextType::h3,
    MarkdownTextType::h4,         MarkdownTextType::h5,          MarkdownTextType::h6,
    MarkdownTextType::caption,    MarkdownTextType::callout,     MarkdownTextType::body,
    MarkdownTextType::inlineCode, MarkdownTextType::codeBlock,   MarkdownTextType::blockQuote,
    MarkdownTextType::tableHeader, MarkdownTextType::tableBody,
};

// The font group's field for a text type, read and replaced.
const ui::Font& fontFor(const MarkdownFontGroup& group, MarkdownTextType type);
MarkdownFontGroup replacingFont(MarkdownFontGroup group, ui::Font font, MarkdownTextType type);

enum class TintableComponent { blockQuote, inlineCodeBlock };

// The keys, each with its default.
const ui::EnvironmentKey<MarkdownFontGroup>& markdownFontGroupKey();
const ui::EnvironmentKey<MarkdownForegroundStyleGroup>& markdownForegroundStyleGroupKey();
const ui::EnvironmentKey<CodeHighlighterTheme>& codeHighlighterThemeKey();
const ui::EnvironmentKey<MarkdownViewRole>& markdownViewRoleKey();
const ui::EnvironmentKey<double>& listIndentKey();
const ui::EnvironmentKey<std::string>& unorderedListBulletKey();
const ui::EnvironmentKey<ui::Font>& unorderedListBulletFontKey();
const ui::EnvironmentKey<double>& markdownComponentSpacingKey();
const ui::EnvironmentKey<double>& svgImageScaleMultiplierKey();
const ui::EnvironmentKey<TableOptions>& tableOptionsKey();
const ui::EnvironmentKey<ui::Color>& blockQuoteTintColorKey();
const ui::EnvironmentKey<ui::Color>& inlineCodeTintColorKey();
// The per-view markdown options (default options).
const ui::EnvironmentKey<MarkdownOptions>& markdownOptionsKey();
// How and where the content updater renders (immediate, background).
const ui::EnvironmentKey<MarkdownRenderingMode>& markdownRenderingModeKey();
const ui::EnvironmentKey<MarkdownRenderingThread>& markdownRenderingThreadKey();

// The tint of links in markdown views: 0x0069FF in the light appearance,
// 0x00B0FF in the dark one (Display P3).
ui::Color markdownLinkTint();

// The formula scale a markdown view uses at the traits' text size: 1.0
// scaled along the body text style.
double svgImageScale(const ui::BuildContext& ctx);

// Modifiers: each returns `content` with the value set for its subtree.
ui::Node markdownFont(ui::Node content, ui::Font font, MarkdownTextType type);
ui::Node markdownFontGroup(ui::Node content, MarkdownFontGroup group);
ui::Node markdownForegroundStyleGroup(ui::Node content, MarkdownForegroundStyleGroup group);
ui::Node markdownForegroundStyle(ui::Node content, std::optional<ui::Color> color, ColorableComponent component);
ui::Node codeHighlighterTheme(ui::Node content, CodeHighlighterTheme theme);
ui::Node markdownViewRole(ui::Node content, MarkdownViewRole role);
ui::Node listIndent(ui::Node content, double indent);
ui::Node unorderedListBullet(ui::Node content, std::string bullet);
ui::Node unorderedListBulletFont(ui::Node content, ui::Font font);
ui::Node markdownComponentSpacing(ui::Node content, double spacing);
ui::Node svgImageScaleMultiplier(ui::Node content, double multiplier);
ui::Node markdownTint(ui::Node content, ui::Color color, TintableComponent component);

}  // namespace zorb::markdown
