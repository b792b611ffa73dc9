#include "app/markdown/view_contents/old_renderer.h"

#include "app/markdown/streaming_tag_block.h"
#include "app/markdown/text_rendering.h"
#include "app/markdown/view_contents/old_link_attributer.h"
#include "platform/foundation/unicode_text.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/text/reference_text_measurer.h"

namespace zorb::markdown {

using namespace ui::nodes;
using markup::Markup;
using ui::AttributedString;
using ui::Node;
using ui::TextAttributes;

OldRenderer::OldRenderer(std::string text, OldRendererConfiguration configuration,
                         std::function<void(std::string)> interactiveEditHandler,
                         std::shared_ptr<const BlockDirectiveRenderer> blockDirectiveRenderer,
                         LegacyRenderServices services)
    : text_(std::move(text)),
      configuration_(std::move(configuration)),
      blockDirectiveRenderer_(std::move(blockDirectiveRenderer)),
      services_(std::move(services)),
      interactiveEditHandler_(std::move(interactiveEditHandler)) {
  if (!services_.measurer) services_.measurer = std::make_shared<ui::ReferenceTextMeasurer>();
  if (!interactiveEditHandler_) interactiveEditHandler_ = [](std::string) {};
}

ViewContent OldRenderer::defaultVisit(const Markup& m) { return consolidatedChildren(m); }

ViewContent OldRenderer::visitDocument(const Markup& m) { return consolidateViewContents(visitChildren(m), true); }

ViewContent OldRenderer::visitText(const Markup& m) { return ViewContent::ofText(AttributedString(m.literal())); }
ViewContent OldRenderer::visitSoftBreak(const Markup&) { return ViewContent::ofText(AttributedString(" ")); }
ViewContent OldRenderer::visitLineBreak(const Markup&) { return ViewContent::ofText(AttributedString("\n")); }
ViewContent OldRenderer::visitImage(const Markup&) { return ViewContent::ofText(AttributedString("[Image]")); }
ViewContent OldRenderer::visitInlineHTML(const Markup& m) { return ViewContent::ofText(AttributedString(m.literal())); }

ViewContent OldRenderer::visitInlineCode(const Markup& m) {
  if (auto formula = inlineLaTeXContent(m.literal())) return *formula;
  const ui::Font code = ui::Font::preferred(ui::TextStyle::body).withDesign(ui::FontDesign::monospaced);
  return ViewContent::ofText(
      AttributedString(m.literal(), TextAttributes{.font = code, .foregroundColor = configuration_.inlineCodeTintColor}));
}

// Each child's text restyled run by run, joined in order; the text of a
// view content is empty and adds nothing.
ViewContent OldRenderer::styledChildren(const Markup& m, const std::function<void(TextAttributes&)>& style) {
  AttributedString joined;
  for (ViewContent& child : visitChildren(m)) {
    child.text.modifyAttributes({0, child.text.length()}, style);
    joined.append(child.text);
  }
  return ViewContent::ofText(std::move(joined));
}

ViewContent OldRenderer::visitEmphasis(const Markup& m) {
  const ui::Font body = configuration_.fontGroup.body;
  return styledChildren(m, [&](TextAttributes& a) { a.font = a.font.value_or(body).italic(); });
}

ViewContent OldRenderer::visitStrong(const Markup& m) {
  const ui::Font body = configuration_.fontGroup.body;
  return styledChildren(m, [&](TextAttributes& a) { a.font = a.font.value_or(body).withWeight(ui::FontWeight::semibold); });
}

ViewContent OldRenderer::visitStrikethrough(const Markup& m) {
  return styledChildren(m, [](TextAttributes& a) { a.strikethroughStyle = ui::UnderlineStyle::single; });
}

ViewContent OldRenderer::visitLink(const Markup& m) {
  std::vector<ViewContent> children = visitChildren(m);
  for (const ViewContent& child : children) {
    if (child.type != ViewContent::ContentType::text) return consolidateViewContents(children, false);
  }
  OldLinkAttributer attributer(configuration_.inlineCodeTintColor, configuration_.fontGroup.body);
  return ViewContent::ofText(attributer.visit(m));
}

ViewContent OldRenderer::visitHeading(const Markup& m) {
  const auto& fonts = configuration_.fontGroup;
  const int level = m.headingLevel();
  const ui::Font* byLevel[] = {&fonts.h1, &fonts.h2, &fonts.h3, &fonts.h4, &fonts.h5, &fonts.h6};
  const bool known = level >= 1 && level <= 6;
  const ui::Font font = known ? *byLevel[level - 1] : fonts.body;

  AttributedString text;
  for (ViewContent& child : visitChildren(m)) {
    child.text.fillAttributes(TextAttributes{.font = font}, {0, child.text.length()});
    text.append(child.text);
  }
  std::string identity = "Unknown Range";
  if (auto range = m.range()) {
    auto location = [](const markup::SourceLocation& l) {
      return std::to_string(l.line) + ":" + std::to_string(l.column);
    };
    identity = location(range->lowerBound) + "..<" + location(range->upperBound);
  }
  auto previous = m.previousSibling();
  const bool padded = !previous || previous->kind() != markup::NodeKind::Heading;
  Node view = Text(std::move(text)).id(identity);
  if (padded) view = view.padding(ui::Edge::top);
  if (known) {
    static constexpr ColorableComponent kStyles[] = {ColorableComponent::h1, ColorableComponent::h2,
                                                     ColorableComponent::h3, ColorableComponent::h4,
                                                     ColorableComponent::h5, ColorableComponent::h6};
    if (const auto& style = configuration_.foregroundStyleGroup.style(kStyles[level - 1])) {
      view = view.foregroundStyle(*style);
    }
  }
  return ViewContent::ofView(view.fixedSize(false, true));
}

Node OldRenderer::stackedRows(const std::vector<ViewContent>& contents) const {
  std::vector<Node> rows;
  rows.reserve(contents.size());
  for (std::size_t i = 0; i < contents.size(); ++i) rows.push_back(rowPresentation(contents[i]).id(std::to_string(i)));
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = configuration_.componentSpacing},
                std::move(rows));
}

ViewContent OldRenderer::visitBlockQuote(const Markup& m) {
  return ViewContent::ofView(
      blockQuoteFrame(stackedRows(visitChildren(m)), configuration_.fontGroup.blockQuote, configuration_.blockQuoteTintColor));
}

ViewContent OldRenderer::visitCodeBlock(const Markup& m) {
  const std::string trimmed(TextRendering::trimmedLineBreaks(m.literal()));
  // A tag whose closing tag has not arrived: an inline citation still
  // streaming shows nothing, and a tag shown as code shows neither the fence
  // around it nor a mask.
  const std::u16string code16 = foundation::utf8ToUtf16(trimmed);
  const std::optional<StreamingTagBlock> streaming = StreamingTagBlock::of(TextRendering::trimmedWhitespace(code16));
  if (streaming && streaming->mayBeInlineCitation()) return ViewContent::ofView(EmptyNode());
  if (auto artifact = artifactContent(trimmed)) return *artifact;
  if (auto formula = blockLaTeXContent(trimmed)) return *formula;
  return ViewContent::ofView(services_.views.codeBlockView(m.language(), streaming ? streaming->shownCode() : trimmed,
                                                           configuration_.codeBlockTheme));
}

ViewContent OldRenderer::visitThematicBreak(const Markup&) { return ViewContent::ofView(Divider()); }

ViewContent OldRenderer::visitHTMLBlock(const Markup& m) { return ViewContent::ofView(Text(m.literal())); }

ViewContent OldRenderer::visitListItem(const Markup& m) { return ViewContent::ofView(stackedRows(visitChildren(m))); }

ViewContent OldRenderer::renderList(const Markup& list, bool ordered) {
  const bool topLevel = list.listDepth() == 0;
  std::vector<Node> rows;
  for (std::size_t i = 0; i < list.childCount(); ++i) {
    const Markup item = list.child(i);
    Node marker;
    if (item.checkbox()) {
      marker = services_.views.checkboxView(item, text_, interactiveEditHandler_);
    } else {
      marker = ordered ? Text(std::to_string(i + 1) + ".")
                       : Text(configuration_.unorderedListBullet).font(ui::Font::preferred(ui::TextStyle::title2));
      if (topLevel) marker = marker.padding(ui::Edge::leading, configuration_.listIndent);
    }
    Node content = rowPresentation(visit(item)).fixedSize(false, true);
    rows.push_back(
        HStack({.alignment = ui::VerticalAlignment::firstTextBaseline}, {marker, content}).id(std::to_string(i)));
  }
  return ViewContent::ofView(
      VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = configuration_.componentSpacing}, std::move(rows)));
}

ViewContent OldRenderer::visitOrderedList(const Markup& m) { return renderList(m, true); }
ViewContent OldRenderer::visitUnorderedList(const Markup& m) { return renderList(m, false); }

ViewContent OldRenderer::visitBlockDirective(const Markup& m) {
  if (auto range = m.range(); range && blockDirectiveRenderer_) {
    if (auto view = blockDirectiveRenderer_->view(m.directiveName(), blockDirectiveArguments(m),
                                                  blockDirectiveBody(text_, *range))) {
      return ViewContent::ofView(*view);
    }
  }
  return consolidatedChildren(m);
}

}  // namespace zorb::markdown
