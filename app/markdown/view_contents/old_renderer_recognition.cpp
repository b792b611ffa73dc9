// The oldest renderer's recognition of code: artifact tags and display
// formulas in fenced code, formulas in inline code.
#include "app/markdown/latex_text.h"
#include "app/markdown/markdown_log.h"
#include "app/markdown/markdown_options.h"
#include "app/markdown/text_rendering.h"
#include "app/markdown/view_contents/old_renderer.h"
#include "platform/foundation/unicode_text.h"
#include "platform/ui/core/system_color.h"

namespace zorb::markdown {

using foundation::RegularExpression;
using namespace ui::nodes;

namespace {

std::u16string_view trimmed(std::u16string_view s) { return TextRendering::trimmedWhitespace(s); }

constexpr std::u16string_view kClosingTag = u"</ordaArtifact>";

}  // namespace

std::optional<ViewContent> OldRenderer::artifactContent(const std::string& code) const {
  const std::u16string whole = foundation::utf8ToUtf16(code);
  const std::u16string_view t = trimmed(whole);
  if (!t.starts_with(u"<ordaArtifact")) return std::nullopt;
  static const Result<RegularExpression> expression = RegularExpression::compile(ReplyTags::kLegacyArtifactAttributes);
  if (!expression.ok()) {
    markdownLog("Could not use regex to parse artifact: " + expression.error().describe(), MarkdownLogLevel::error);
    return std::nullopt;
  }
  auto match = expression->firstMatch(t);
  if (!match) return ViewContent::ofView(VStack({}));
  auto group = [&](std::size_t g) {
    foundation::TextRange r = match->range(g);
    return r.found() && r.end() <= t.size() ? foundation::utf16ToUtf8(t.substr(r.location, r.length)) : std::string();
  };
  const std::string title = group(1);
  const std::string kind = group(2);
  const bool isGenerating = !t.ends_with(kClosingTag);
  std::u16string body = artifactBody(t, match->range().length, isGenerating);
  const std::u16string macro = foundation::utf8ToUtf16(ReplyTags::kCodeFenceMacro);
  for (std::size_t pos = body.find(macro); pos != std::u16string::npos; pos = body.find(macro, pos + 3)) {
    body.replace(pos, macro.size(), u"```");
  }
  RawArtifact artifact{title, title, kind, foundation::utf16ToUtf8(body), isGenerating};
  return ViewContent::ofView(services_.views.artifactPreviewView(artifact));
}

std::optional<ViewContent> OldRenderer::blockLaTeXContent(const std::string& code) const {
  auto formula = blockLaTeXText(code);
  if (!formula) return std::nullopt;
  return ViewContent::ofView(services_.views.formulaView(DisplayedLaTeX{formula->formula, formula->isComplete},
                                                         kFormulaMinimumHeight, true));
}

std::optional<ViewContent> OldRenderer::inlineLaTeXContent(const std::string& code) const {
  auto source = inlineLaTeXText(code);
  if (!source) return std::nullopt;
  const double scale = configuration_.svgImageScaleMultiplier * configuration_.svgImageScale;
  Result<SVG> svg = services_.typesetter.typesetInline(*source, scale);
  if (!svg.ok()) return std::nullopt;  // the typesetter reports its failures
  ui::Image image = svg->renderImage(scale).withRenderingMode(ui::ImageRenderingMode::alwaysTemplate);
  return ViewContent::ofText(ui::AttributedString::withAttachment(
      ui::TextAttachment{image, {}}, ui::TextAttributes{.foregroundColor = ui::Color::system(ui::SystemColor::label),
                                                       .baselineOffset = scale * svg->verticalAlign}));
}

}  // namespace zorb::markdown
