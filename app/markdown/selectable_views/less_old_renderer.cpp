/*
 * Renders the inline nodes, paragraphs, headings and thematic breaks of a markdown tree. Leaves
 * turn into attributed text directly, while containers visit their children first and pass the
 * results to TextRendering, so inner styling is in place before outer styling is applied. A node
 * without a visit of its own gives its children merged.
 */
#include "app/markdown/selectable_views/less_old_renderer.h"

#include "app/markdown/text_rendering.h"
#include "platform/ui/text/reference_text_measurer.h"

namespace zorb::markdown {

using markup::Markup;
using ui::AttributedString;
using H = SelectableViewHierarchy;

// The text must be the one the visited tree was parsed from, because directive bodies are cut out
// of it by the nodes' source ranges.
LessOldRenderer::LessOldRenderer(std::string text, RendererConfiguration configuration,
                                 std::shared_ptr<const BlockDirectiveRenderer> blockDirectiveRenderer,
                                 LegacyRenderServices services, std::function<void(std::string)> interactiveEditHandler)
    : text_(std::move(text)),
      configuration_(std::move(configuration)),
      blockDirectiveRenderer_(std::move(blockDirectiveRenderer)),
      services_(std::move(services)),
      interactiveEditHandler_(std::move(interactiveEditHandler)) {
  // labelWidth dereferences the measurer without a test, so a null one is replaced here.
  if (!services_.measurer) services_.measurer = std::make_shared<ui::ReferenceTextMeasurer>();
}

// Passing the children through keeps the content of an unhandled node in the reply.
H LessOldRenderer::defaultVisit(const Markup& m) { return mergedChildren(m); }

H LessOldRenderer::visitText(const Markup& m) { return H::text(AttributedString(m.literal())); }
// A line wrapped in the source is not a line break: "a" and "b" on two lines read "a b". Only a
// hard break, below, gives a line feed.
H LessOldRenderer::visitSoftBreak(const Markup&) { return H::text(AttributedString(" ")); }
H LessOldRenderer::visitLineBreak(const Markup&) { return H::text(AttributedString("\n")); }
// Neither the image's address nor its description is used.
H LessOldRenderer::visitImage(const Markup&) { return H::text(AttributedString("[Image]")); }
H LessOldRenderer::visitInlineHTML(const Markup& m) { return H::text(AttributedString(m.literal())); }

H LessOldRenderer::visitInlineCode(const Markup& m) {
  return H::text(TextRendering::inlineCode(m.literal(), configuration_, services_.typesetter));
}

// The last argument is what tells the two apart: true for emphasis, false for strong.
H LessOldRenderer::visitEmphasis(const Markup& m) { return TextRendering::restyled(visitChildren(m), configuration_, true); }
H LessOldRenderer::visitStrong(const Markup& m) { return TextRendering::restyled(visitChildren(m), configuration_, false); }

H LessOldRenderer::visitStrikethrough(const Markup& m) {
  return TextRendering::strikethrough(visitChildren(m), m, text_);
}

H LessOldRenderer::visitLink(const Markup& m) { return TextRendering::link(visitChildren(m), m, configuration_); }

H LessOldRenderer::visitParagraph(const Markup& m) { return TextRendering::paragraph(visitChildren(m), configuration_); }

H LessOldRenderer::visitHeading(const Markup& m) { return TextRendering::heading(visitChildren(m), m, configuration_); }

H LessOldRenderer::visitThematicBreak(const Markup&) { return H::text(TextRendering::thematicBreak()); }

}  // namespace zorb::markdown
