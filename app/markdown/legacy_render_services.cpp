#include "app/markdown/legacy_render_services.h"

#include <algorithm>

#include "app/markdown/checkbox_view.h"
#include "app/markdown/streaming_tag_block.h"
#include "app/markdown/text_rendering.h"
#include "app/markdown/view_contents/old_latex_svg_view.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::markdown {

using namespace ui::nodes;
using ui::Node;

namespace {

// The oldest renderer's formula view, or the middle generation's.
Node plainFormulaView(DisplayedLaTeX formula, double minimumHeight, bool legacy) {
  if (legacy) return OldLaTeXSVGView{std::move(formula), minimumHeight}.body();
  return blockFormulaView(std::move(formula), minimumHeight, false);
}

}  // namespace

LegacyBlockViews LegacyBlockViews::standard(const CodeBlockServices& code, runtime::MainLoop& loop,
                                            runtime::ThreadPool& pool, FormulaTypesetter typesetter) {
  // The functions stored here capture `code` and `rendering` by copy, while the pool and loop go
  // in as addresses.
  LegacyBlockViews views;
  views.codeBlock = [code](std::optional<std::string> language, std::string text, CodeHighlighterTheme theme) {
    return CodeBlockView(code, std::move(language), std::move(text), std::move(theme));
  };
  const FormulaRendering rendering{&pool, &loop, std::move(typesetter)};
  views.formula = [rendering](DisplayedLaTeX formula, double minimumHeight, bool legacy) {
    // The environment value reaches the formula view through its key. The fallback in
    // `formulaView` sets none, so there the surrounding environment decides.
    return plainFormulaView(std::move(formula), minimumHeight, legacy).environment(formulaRenderingKey(), rendering);
  };
  return views;
}

Node LegacyBlockViews::codeBlockView(std::optional<std::string> language, std::string code,
                                     CodeHighlighterTheme theme) const {
  if (codeBlock) return codeBlock(std::move(language), std::move(code), std::move(theme));
  return Text(std::move(code)).font(ui::Font::monospacedSystemFont(ui::Font::preferred(ui::TextStyle::caption1).pointSize()));
}

Node LegacyBlockViews::formulaView(DisplayedLaTeX formula, double minimumHeight, bool legacy) const {
  // `this->` is needed because the parameter `formula` hides the member of the same name.
  if (this->formula) return this->formula(std::move(formula), minimumHeight, legacy);
  return plainFormulaView(std::move(formula), minimumHeight, legacy);
}

Node LegacyBlockViews::checkboxView(markup::Markup listItem, std::string text,
                                    std::function<void(std::string)> handler) const {
  if (checkbox) return checkbox(std::move(listItem), std::move(text), std::move(handler));
  return CheckboxView(std::move(listItem), std::move(text), std::move(handler)).body();
}

Node LegacyBlockViews::toolUsageCardView(const ToolUsageItem& item) const {
  return toolUsageCard ? toolUsageCard(item) : EmptyNode();
}

Node LegacyBlockViews::artifactPreviewView(const RawArtifact& artifact) const {
  return artifactPreview ? artifactPreview(artifact) : EmptyNode();
}

// For the text "ab\n@D{x}\n" and a range from 2:1 to 2:6, the offsets are 3 and 8, the source is
// `@D{x}` and the result is `x`.
std::string blockDirectiveBody(const std::string& text, const markup::SourceRange& range) {
  auto offset = [&](const markup::SourceLocation& location) {
    std::size_t at = 0;
    for (int line = 1; line < location.line && at < text.size(); ++line) {
      std::size_t end = text.find('\n', at);
      at = end == std::string::npos ? text.size() : end + 1;
    }
    // A column below 1 counts as 1. A column past its line's end runs on into the following lines,
    // stopped only by the end of the text.
    return std::min(text.size(), at + static_cast<std::size_t>(std::max(0, location.column - 1)));
  };
  const std::size_t start = offset(range.lowerBound);
  // A range whose end lies before its start becomes empty instead of wrapping the unsigned length
  // below.
  const std::size_t end = std::max(start, offset(range.upperBound));
  const std::string_view source = std::string_view(text).substr(start, end - start);
  std::size_t open = source.find('{');
  // Searching from the end keeps inner braces: `{a{b}c}` gives `a{b}c`.
  std::size_t close = source.rfind('}');
  std::size_t from = 0;
  if (open != std::string_view::npos) {
    from = open + 1;
  } else if (!source.empty()) {
    // After the first character, a whole UTF-8 sequence.
    from = 1;
    while (from < source.size() && (static_cast<unsigned char>(source[from]) & 0xC0) == 0x80) ++from;
  }
  std::size_t to = close != std::string_view::npos ? close : source.size();
  // For `}x{`, `from` is 3 and `to` is 0; without this test the unsigned subtraction would wrap.
  if (to < from) return {};
  return std::string(source.substr(from, to - from));
}

std::vector<BlockDirectiveArgument> blockDirectiveArguments(const markup::Markup& directive) {
  std::vector<BlockDirectiveArgument> arguments;
  for (const auto& argument : directive.directiveArguments()) arguments.push_back({argument.name, argument.value});
  return arguments;
}

std::u16string artifactBody(std::u16string_view text, std::size_t openingTagLength, bool isGenerating) {
  static constexpr std::u16string_view kClosingTag = u"</ordaArtifact>";
  // A streaming artifact's block was fenced to the end of the text and its
  // own closing fence masked with the body's; it is not part of the body.
  if (isGenerating) text = StreamingTagBlock::withoutOwnClosingFence(text);
  // The clamp matters because `substr` throws when the position is past the end, as with text
  // shorter than its opening tag.
  std::u16string_view body = text.substr(std::min(openingTagLength, text.size()));
  // Removed by length and not compared, so a complete artifact's text must end exactly with the 15
  // units of the tag. Trimming comes afterwards, so white space before the tag goes too.
  if (!isGenerating) body.remove_suffix(std::min(kClosingTag.size(), body.size()));
  return std::u16string(TextRendering::trimmedWhitespace(body));
}

Node blockQuoteFrame(Node content, const ui::Font& font, const ui::Color& tint) {
  // The order of modifiers matters: both paddings come before the background, so the tint covers
  // them; the bar is laid over the padded edge, clear of the text; the clip comes last and rounds
  // the bar as well.
  return content.padding(ui::Edge::vertical, 8)
      .frame(0, std::nullopt, 1e300, std::nullopt, std::nullopt, std::nullopt, ui::Alignment::leading())
      .font(font)
      .padding(ui::Edge::horizontal, 20)
      .background(tint.opacity(0.1))
      .overlay(ColorNode(tint).frame(4, std::nullopt), ui::Alignment::leading())
      .clipShape(ui::ShapeSpec{.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 3, .continuous = true});
}

}  // namespace zorb::markdown
