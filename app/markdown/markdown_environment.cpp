/*
 * Defines the environment keys for markdown styling and the modifiers that write them around a
 * subtree. Each key lives in a function-local static, so readers and writers share one key object.
 * Modifiers that set a whole value wrap the content at once, while those that change one entry of
 * a group defer to a component, because the inherited group is known only when the tree is built.
 * The formula scale is not stored under a key but computed from the traits on each call.
 */
#include "app/markdown/markdown_environment.h"

#include "platform/ui/core/font_metrics.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::markdown {
namespace {

// T is deduced from both the key and the value, so the two types must match exactly: an int passed
// for a double key does not compile.
template <typename T>
ui::Node withValue(ui::Node content, const ui::EnvironmentKey<T>& key, T value) {
  return content.environment(key, std::move(value));
}

}  // namespace

namespace {

// The field of `g` for `type`; `Group` is const or not.
template <typename Group>
auto& fontField(Group& g, MarkdownTextType type) {
  // There is no default case, so a compiler that checks switches over enums can point out a new
  // text type that has no field here. The return after the switch catches values outside the enum.
  switch (type) {
    case MarkdownTextType::h1: return g.h1;
    case MarkdownTextType::h2: return g.h2;
    case MarkdownTextType::h3: return g.h3;
    case MarkdownTextType::h4: return g.h4;
    case MarkdownTextType::h5: return g.h5;
    case MarkdownTextType::h6: return g.h6;
    case MarkdownTextType::caption: return g.caption;
    case MarkdownTextType::callout: return g.callout;
    case MarkdownTextType::body: return g.body;
    case MarkdownTextType::inlineCode: return g.inlineCode;
    case MarkdownTextType::codeBlock: return g.codeBlock;
    case MarkdownTextType::blockQuote: return g.blockQuote;
    case MarkdownTextType::tableHeader: return g.tableHeader;
    case MarkdownTextType::tableBody: return g.tableBody;
  }
  return g.body;
}

}  // namespace

// The reference points into `group`, so it must not be kept from a temporary group beyond the full
// expression.
const ui::Font& fontFor(const MarkdownFontGroup& group, MarkdownTextType type) { return fontField(group, type); }

// `group` is the function's own copy, so the caller's group stays as it was. Being non-const, it
// makes fontField yield a field that can be assigned.
MarkdownFontGroup replacingFont(MarkdownFontGroup group, ui::Font font, MarkdownTextType type) {
  fontField(group, type) = std::move(font);
  return group;
}

// Building the key inside the function, not at namespace scope, means its default, itself the
// result of a call, does not depend on the initialization order of other source files.
const ui::EnvironmentKey<MarkdownFontGroup>& markdownFontGroupKey() {
  static const ui::EnvironmentKey<MarkdownFontGroup> key{"markdownFontGroup", MarkdownFontGroup::defaults()};
  return key;
}
const ui::EnvironmentKey<MarkdownForegroundStyleGroup>& markdownForegroundStyleGroupKey() {
  static const ui::EnvironmentKey<MarkdownForegroundStyleGroup> key{"markdownForegroundStyleGroup",
                                                                    MarkdownForegroundStyleGroup::automatic()};
  return key;
}
const ui::EnvironmentKey<CodeHighlighterTheme>& codeHighlighterThemeKey() {
  static const ui::EnvironmentKey<CodeHighlighterTheme> key{"codeHighlighterTheme", CodeHighlighterTheme{}};
  return key;
}
const ui::EnvironmentKey<MarkdownViewRole>& markdownViewRoleKey() {
  static const ui::EnvironmentKey<MarkdownViewRole> key{"markdownViewRole", MarkdownViewRole::normal};
  return key;
}
const ui::EnvironmentKey<double>& listIndentKey() {
  static const ui::EnvironmentKey<double> key{"listIndent", 16};
  return key;
}
const ui::EnvironmentKey<std::string>& unorderedListBulletKey() {
  static const ui::EnvironmentKey<std::string> key{"unorderedListBullet", "\u2022"};
  return key;
}
// Separate from the bullet's text, so a subtree can change the character and keep the heavy font,
// or the reverse.
const ui::EnvironmentKey<ui::Font>& unorderedListBulletFontKey() {
  static const ui::EnvironmentKey<ui::Font> key{"unorderedListBulletFont",
                                                ui::Font::preferred(ui::TextStyle::title2).withWeight(ui::FontWeight::black)};
  return key;
}
const ui::EnvironmentKey<double>& markdownComponentSpacingKey() {
  static const ui::EnvironmentKey<double> key{"markdownComponentSpacing", 10};
  return key;
}
// LessOldRenderer multiplies the configuration's field of this name by svgImageScale: 0.12 at a
// scale of 1.5 gives 0.18.
const ui::EnvironmentKey<double>& svgImageScaleMultiplierKey() {
  static const ui::EnvironmentKey<double> key{"svgImageScaleMultiplier", 0.12};
  return key;
}
// Taken from the default renderer configuration, so the table defaults are kept in one place and a
// change there reaches this key too.
const ui::EnvironmentKey<TableOptions>& tableOptionsKey() {
  static const ui::EnvironmentKey<TableOptions> key{"tableOptions", RendererConfiguration::makeDefault().tableOptions};
  return key;
}
const ui::EnvironmentKey<ui::Color>& blockQuoteTintColorKey() {
  static const ui::EnvironmentKey<ui::Color> key{"blockQuoteTintColor", ui::Color::system(ui::SystemColor::systemBlue)};
  return key;
}
const ui::EnvironmentKey<ui::Color>& inlineCodeTintColorKey() {
  static const ui::EnvironmentKey<ui::Color> key{"inlineCodeTintColor", ui::Color::system(ui::SystemColor::label)};
  return key;
}

const ui::EnvironmentKey<MarkdownOptions>& markdownOptionsKey() {
  static const ui::EnvironmentKey<MarkdownOptions> key{"markdownOptions", MarkdownOptions{}};
  return key;
}

// Mode and thread are separate keys, so overriding one for a subtree leaves the other as
// inherited.
const ui::EnvironmentKey<MarkdownRenderingMode>& markdownRenderingModeKey() {
  static const ui::EnvironmentKey<MarkdownRenderingMode> key{"markdownRenderingMode", MarkdownRenderingMode::immediate};
  return key;
}
const ui::EnvironmentKey<MarkdownRenderingThread>& markdownRenderingThreadKey() {
  static const ui::EnvironmentKey<MarkdownRenderingThread> key{"markdownRenderingThread",
                                                               MarkdownRenderingThread::background};
  return key;
}

// Nested uses add up: with a code block font set outside and an h1 font set inside, the inner
// component reads the group that already has the outer font, replaces h1 and passes on both.
ui::Node markdownFont(ui::Node content, ui::Font font, MarkdownTextType type) {
  // The lambda outlives this call, so it owns its captures. They are copied, not moved out, when
  // it runs, which leaves them intact for another build.
  return ui::nodes::Component([content = std::move(content), font = std::move(font), type](ui::BuildContext& ctx) {
    return withValue(content, markdownFontGroupKey(), replacingFont(ctx.environment(markdownFontGroupKey()), font, type));
  });
}
// Replaces the whole group, so single fonts set by markdownFont further out no longer apply in
// this subtree; those set further in still do.
ui::Node markdownFontGroup(ui::Node content, MarkdownFontGroup group) {
  return withValue(std::move(content), markdownFontGroupKey(), std::move(group));
}
ui::Node markdownForegroundStyleGroup(ui::Node content, MarkdownForegroundStyleGroup group) {
  return withValue(std::move(content), markdownForegroundStyleGroupKey(), std::move(group));
}
ui::Node markdownForegroundStyle(ui::Node content, std::optional<ui::Color> color, ColorableComponent component) {
  return ui::nodes::Component([content = std::move(content), color = std::move(color), component](ui::BuildContext& ctx) {
    // `auto` makes a copy here, so the group held by the environment is not touched.
    auto inherited = ctx.environment(markdownForegroundStyleGroupKey());
    return withValue(content, markdownForegroundStyleGroupKey(), inherited.replacing(color, component));
  });
}
ui::Node codeHighlighterTheme(ui::Node content, CodeHighlighterTheme theme) {
  return withValue(std::move(content), codeHighlighterThemeKey(), std::move(theme));
}
ui::Node markdownViewRole(ui::Node content, MarkdownViewRole role) {
  return withValue(std::move(content), markdownViewRoleKey(), role);
}
ui::Node listIndent(ui::Node content, double indent) { return withValue(std::move(content), listIndentKey(), indent); }
ui::Node unorderedListBullet(ui::Node content, std::string bullet) {
  return withValue(std::move(content), unorderedListBulletKey(), std::move(bullet));
}
ui::Node unorderedListBulletFont(ui::Node content, ui::Font font) {
  return withValue(std::move(content), unorderedListBulletFontKey(), std::move(font));
}
ui::Node markdownComponentSpacing(ui::Node content, double spacing) {
  return withValue(std::move(content), markdownComponentSpacingKey(), spacing);
}
ui::Node svgImageScaleMultiplier(ui::Node content, double multiplier) {
  return withValue(std::move(content), svgImageScaleMultiplierKey(), multiplier);
}
// Everything other than inlineCodeBlock goes to the block quote key, so a new TintableComponent
// would silently tint block quotes until it gets its own branch.
ui::Node markdownTint(ui::Node content, ui::Color color, TintableComponent component) {
  if (component == TintableComponent::inlineCodeBlock) {
    return withValue(std::move(content), inlineCodeTintColorKey(), std::move(color));
  }
  return withValue(std::move(content), blockQuoteTintColorKey(), std::move(color));
}

ui::Color markdownLinkTint() {
  // The first argument is the light colour and the second the dark one; their order decides which
  // appearance gets which.
  static const ui::Color tint = ui::Color::dynamic(ui::Color::fromRGB24(0x0069FF, 1, ui::ColorSpace::displayP3),
                                                   ui::Color::fromRGB24(0x00B0FF, 1, ui::ColorSpace::displayP3));
  return tint;
}

// Scaling 1.0 turns the body text metrics into a bare factor: a size category at which they double
// a length gives 2.0. Nothing is cached, so a build after a text size change gets the new factor.
double svgImageScale(const ui::BuildContext& ctx) {
  return ui::FontMetrics(ui::TextStyle::body).scaledValue(1.0, ctx.traits().preferredContentSizeCategory);
}

}  // namespace zorb::markdown
