/*
 * Turns inline nodes into attributed text and the simpler blocks into text or a component. A
 * node's visit usually renders its children through visitChildren and hands the results to
 * TextRendering, which styles or joins them; links go to the link attributer instead. Paragraphs
 * can also have appendInline write a node straight into a builder, so its output must stay equal
 * to that of visitLink, visitEmphasis and visitStrong. The line starts and the link attributer are
 * made on first use and kept for the rest of the render.
 */
#include "app/markdown/components/renderer.h"

#include "app/markdown/text_rendering.h"
#include "platform/ui/text/reference_text_measurer.h"

namespace zorb::markdown {

using markup::Markup;
using ui::AttributedString;

Renderer::Renderer(std::string text, const RendererConfiguration& configuration, RendererServices services,
                   std::function<void(std::string)> interactiveEditHandler)
    : text_(std::move(text)),
      configuration_(configuration),
      services_(std::move(services)),
      interactiveEditHandler_(std::move(interactiveEditHandler)) {
  // markerWidth dereferences the measurer without a check, so it must be set from here on.
  if (!services_.measurer) services_.measurer = std::make_shared<ui::ReferenceTextMeasurer>();
}

// The node adds nothing of its own: its children's renderings, merged, stand for it.
ViewHierarchy Renderer::defaultVisit(const Markup& m) { return mergedChildren(m); }

ViewHierarchy Renderer::visitText(const Markup& m) { return ViewHierarchy::text(AttributedString(m.literal())); }
// A space keeps the words of two source lines apart: "one", soft break, "two" reads "one two".
ViewHierarchy Renderer::visitSoftBreak(const Markup&) { return ViewHierarchy::text(AttributedString(" ")); }
ViewHierarchy Renderer::visitLineBreak(const Markup&) { return ViewHierarchy::text(AttributedString("\n")); }
ViewHierarchy Renderer::visitInlineHTML(const Markup& m) { return ViewHierarchy::text(AttributedString(m.literal())); }
ViewHierarchy Renderer::visitImage(const Markup&) { return ViewHierarchy::text(AttributedString("[Image]")); }

ViewHierarchy Renderer::visitParagraph(const Markup& m) {
  return TextRendering::inlineParagraph<ViewHierarchy>(m, configuration_, inlines());
}

ViewHierarchy Renderer::visitHeading(const Markup& m) {
  return TextRendering::heading(visitChildren(m), m, configuration_);
}

namespace {

// The text of an emphasis or a strong span of one text node, as restyling
// its child's text gives it: the body font made italic or semibold, made
// at once.
std::optional<ViewHierarchy> restyledText(const Markup& m, const RendererConfiguration& configuration, bool italic) {
  // With more than one child, as in "*a `b`*" (a text and a code span), the caller falls back to
  // restyling the rendered children.
  if (m.childCount() != 1) return std::nullopt;
  const Markup child = m.child(0);
  if (child.kind() != markup::NodeKind::Text) return std::nullopt;
  const ui::Font& body = configuration.fontGroup.body;
  return ViewHierarchy::text(AttributedString(
      child.literal(), ui::TextAttributes{.font = italic ? body.italic() : body.withWeight(ui::FontWeight::semibold)}));
}

}  // namespace

ViewHierarchy Renderer::visitEmphasis(const Markup& m) {
  if (std::optional<ViewHierarchy> text = restyledText(m, configuration_, true)) return std::move(*text);
  return TextRendering::restyled(visitChildren(m), configuration_, true);
}

ViewHierarchy Renderer::visitStrong(const Markup& m) {
  if (std::optional<ViewHierarchy> text = restyledText(m, configuration_, false)) return std::move(*text);
  return TextRendering::restyled(visitChildren(m), configuration_, false);
}

ViewHierarchy Renderer::visitStrikethrough(const Markup& m) {
  // The text's lines are found once, for all its struck-through spans.
  if (!lineStarts_) lineStarts_.emplace(text_);
  // Locations count in the parsed text, so the tree must have been parsed from the same text as
  // text_.
  return TextRendering::strikethrough(visitChildren(m), m, text_, [this](const markup::SourceLocation& location) {
    return lineStarts_->textIndex(text_, location);
  });
}

ViewHierarchy Renderer::visitInlineCode(const Markup& m) {
  return ViewHierarchy::text(TextRendering::inlineCode(m.literal(), configuration_, services_.typesetter));
}

bool Renderer::appendInline(ui::AttributedStringBuilder& into, const Markup& m, const ui::TextAttributes* fill) {
  const markup::NodeKind kind = m.kind();
  if (kind != markup::NodeKind::Link && kind != markup::NodeKind::Emphasis && kind != markup::NodeKind::Strong) {
    return false;
  }
  // Each return of false comes before the append, so the caller can render the node by visit with
  // nothing to undo.
  if (m.childCount() != 1) return false;
  const Markup child = m.child(0);
  ui::TextAttributes attributes;
  if (kind == markup::NodeKind::Link) {
    // As visitLink renders it.
    if (!linkAttributer_) linkAttributer_.emplace(configuration_.inlineCodeTintColor, configuration_.fontGroup.body);
    std::optional<ui::TextAttributes> link = linkAttributer_->oneNodeAttributes(m);
    // The attributer declined the link; visitLink then has to render it.
    if (!link) return false;
    attributes = std::move(*link);
  } else if (child.kind() != markup::NodeKind::Text) {
    return false;
  } else {
    // As restyledText renders it.
    const ui::Font& body = configuration_.fontGroup.body;
    attributes.font = kind == markup::NodeKind::Emphasis ? body.italic() : body.withWeight(ui::FontWeight::semibold);
  }
  // Attributes the span already has win, and `fill` supplies the others: an emphasis keeps its
  // italic font even when `fill` carries a font.
  if (fill) attributes.merge(*fill, ui::MergePolicy::keepCurrent);
  into.append(std::string_view(child.literal()), attributes);
  return true;
}

ViewHierarchy Renderer::visitLink(const Markup& m) {
  // A link holds inline nodes only, which this renderer renders as texts
  // every one: the link is the link attributer's text of them, and they are
  // not rendered on their own first.
  if (!linkAttributer_) linkAttributer_.emplace(configuration_.inlineCodeTintColor, configuration_.fontGroup.body);
  return ViewHierarchy::text(linkAttributer_->visit(m));
}

ViewHierarchy Renderer::visitThematicBreak(const Markup&) { return ViewHierarchy::text(TextRendering::thematicBreak()); }

// The block's markup is shown as written, not interpreted.
ViewHierarchy Renderer::visitHTMLBlock(const Markup& m) {
  return ViewHierarchy::single(component::Text{AttributedString(m.literal())});
}

ViewHierarchy Renderer::visitBlockDirective(const Markup&) {
  return ViewHierarchy::single(component::Unsupported{});
}

}  // namespace zorb::markdown
