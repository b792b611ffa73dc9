// The middle-generation renderer's blocks: quotes, code blocks with the
// rules that claim them (charts, tool-use cards, artifacts, link previews,
// display formulas), HTML blocks, lists, directives and tables.
#include "app/markdown/latex_text.h"
#include "app/markdown/markdown_log.h"
#include "app/markdown/markdown_options.h"
#include "app/markdown/markdown_table_view.h"
#include "app/markdown/selectable_views/less_old_renderer.h"
#include "app/markdown/streaming_tag_block.h"
#include "app/markdown/text_rendering.h"
#include "platform/foundation/regular_expression.h"
#include "platform/foundation/unicode_text.h"
#include "platform/ui/core/system_color.h"

namespace zorb::markdown {

using namespace ui::nodes;
using markup::Markup;
using ui::AttributedString;
using ui::Node;
using ui::TextAttributes;
using H = SelectableViewHierarchy;

namespace {

// Both optional ends of the branch are left empty, so the result holds a finished view and no text
// of its own.
H single(Node view) { return H::branch(std::nullopt, {std::move(view)}, std::nullopt); }

std::u16string_view trimmed(std::u16string_view s) { return TextRendering::trimmedWhitespace(s); }

}  // namespace

H LessOldRenderer::visitBlockQuote(const Markup& m) {
  std::vector<Node> rows;
  // The children are not merged: each becomes its own row, so the component spacing applies
  // between the blocks of a quote as well as within each.
  for (const H& child : visitChildren(m)) rows.push_back(makeViews(child, configuration_.componentSpacing));
  Node stack = VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = configuration_.componentSpacing},
                      std::move(rows));
  return single(blockQuoteFrame(std::move(stack), configuration_.fontGroup.blockQuote, configuration_.blockQuoteTintColor));
}

std::optional<H> LessOldRenderer::toolUsageCardHierarchy(const std::string& code) const {
  auto item = ToolUsageItem::fromTagText(code);
  if (!item) return std::nullopt;
  // The tag has been recognised by now, so the answer is an empty view and not nullopt; nullopt
  // would let visitCodeBlock carry on and show the tag as code.
  if (!configuration_.markdownOptions.shouldRenderToolUseCards) return single(EmptyNode());
  return single(services_.views.toolUsageCardView(*item));
}

std::optional<H> LessOldRenderer::artifactHierarchy(const std::string& code) const {
  // When this service is set, it replaces the parsing below altogether: if it gives no view, the
  // text is not an artifact and the built-in rule is not tried.
  if (services_.views.artifactBlock) {
    if (auto view = services_.views.artifactBlock(code)) return single(*view);
    return std::nullopt;
  }
  const std::u16string whole = foundation::utf8ToUtf16(code);
  // A view into whole, which therefore has to live until the end of the method. The UTF-16 form is
  // needed because the match ranges index into it.
  const std::u16string_view t = trimmed(whole);
  if (!t.starts_with(u"<ordaArtifact")) return std::nullopt;
  // Compiled on the first call that gets here and kept for later ones. A failed compilation is
  // kept too: each such call then logs it and returns nullopt, and the caller tries its next rule.
  static const Result<foundation::RegularExpression> expression =
      foundation::RegularExpression::compile(ReplyTags::kArtifactAttributes);
  if (!expression.ok()) {
    markdownLog("Could not use regex to parse artifact: " + expression.error().describe(), MarkdownLogLevel::error);
    return std::nullopt;
  }
  auto match = expression->firstMatch(t);
  // While the opening tag is still streaming in, an empty stack claims the block, so the
  // half-written tag does not show up as code.
  if (!match) return single(VStack({}));
  // A group that took no part in the match, or whose range would end past the text, gives an empty
  // string.
  auto group = [&](std::size_t g) {
    foundation::TextRange r = match->range(g);
    return r.found() && r.end() <= t.size() ? foundation::utf16ToUtf8(t.substr(r.location, r.length)) : std::string();
  };
  // A missing closing tag is taken to mean that the artifact is still being written.
  const bool isGenerating = !t.ends_with(u"</ordaArtifact>");
  std::u16string body = artifactBody(t, match->range().length, isGenerating);
  const std::u16string macro = foundation::utf8ToUtf16(ReplyTags::kCodeFenceMacro);
  // The search resumes 3 units on, the length of the fence just put in: after a replacement at 10
  // it continues from 13 and does not scan its own output.
  for (std::size_t pos = body.find(macro); pos != std::u16string::npos; pos = body.find(macro, pos + 3)) {
    body.replace(pos, macro.size(), u"```");
  }
  RawArtifact artifact{group(1), group(3), group(4), foundation::utf16ToUtf8(body), isGenerating};
  return single(services_.views.artifactPreviewView(artifact));
}

std::optional<H> LessOldRenderer::mathBlockHierarchy(const std::string& code) const {
  // An unfinished formula is claimed as well, and isComplete tells the view which kind it has.
  auto formula = blockLaTeXText(code);
  if (!formula) return std::nullopt;
  return single(services_.views.formulaView(DisplayedLaTeX{formula->formula, formula->isComplete},
                                            kFormulaMinimumHeight, false));
}

// The rules run in a fixed order and the first one with a result wins; the plain code block takes
// what none of them claimed. A new rule therefore has to be placed with care, since it hides its
// text from those after it.
H LessOldRenderer::visitCodeBlock(const Markup& m) {
  const std::string trimmedCode(TextRendering::trimmedLineBreaks(m.literal()));
  // A tag whose closing tag has not arrived: an inline citation still
  // streaming shows nothing, and a tag shown as code shows neither the fence
  // around it nor a mask.
  const std::u16string code16 = foundation::utf8ToUtf16(trimmedCode);
  const std::optional<StreamingTagBlock> streaming = StreamingTagBlock::of(trimmed(code16));
  // Comes before the other rules so that none of them, nor the code block at the end, can show the
  // unfinished citation.
  if (streaming && streaming->mayBeInlineCitation()) return single(EmptyNode());
  // The chart and link preview services are optional and tested before the call. The chart service
  // gets the node and not the trimmed text, so it can also read the language.
  if (services_.views.chartBlock) {
    if (auto chart = services_.views.chartBlock(m)) return single(*chart);
  }
  if (auto card = toolUsageCardHierarchy(trimmedCode)) return *card;
  if (auto artifact = artifactHierarchy(trimmedCode)) return *artifact;
  if (services_.views.linkPreviewBlock) {
    if (auto preview = services_.views.linkPreviewBlock(trimmedCode)) return single(*preview);
  }
  if (auto formula = mathBlockHierarchy(trimmedCode)) return *formula;
  return single(services_.views.codeBlockView(m.language(), streaming ? streaming->shownCode() : trimmedCode,
                                              configuration_.codeBlockTheme));
}

H LessOldRenderer::visitHTMLBlock(const Markup& m) { return single(Text(m.literal())); }

// The measurer is never null here, because the constructor fills in a default.
double LessOldRenderer::labelWidth(const std::string& label) const {
  return TextRendering::markerWidth(*services_.measurer, label);
}

H LessOldRenderer::renderList(const Markup& list, bool ordered) {
  // Items are rendered by visiting their children, so a nested list comes back to this method
  // through its own visit. The other two functions supply what the shared list code needs from
  // this renderer: the width of a label and a way to indent a hierarchy.
  return TextRendering::list<H>(
      list, ordered, configuration_, [&](std::size_t i) { return mergedChildren(list.child(i)); },
      [this](const std::string& marker) { return labelWidth(marker); },
      [](H& h, double indent) { h.indent(indent); });
}

H LessOldRenderer::visitOrderedList(const Markup& m) { return renderList(m, true); }
H LessOldRenderer::visitUnorderedList(const Markup& m) { return renderList(m, false); }

H LessOldRenderer::visitBlockDirective(const Markup& m) {
  // The body is cut from the source text, so a directive without a range cannot be handed over. In
  // that case, or when there is no registry or it gives no view, the children are shown as
  // ordinary content.
  if (auto range = m.range(); range && blockDirectiveRenderer_) {
    if (auto view = blockDirectiveRenderer_->view(m.directiveName(), blockDirectiveArguments(m),
                                                  blockDirectiveBody(text_, *range))) {
      return single(*view);
    }
  }
  return mergedChildren(m);
}

H LessOldRenderer::visitTable(const Markup& m) {
  const double spacing = configuration_.componentSpacing;
  // Cells are rendered by this same renderer, so inline styling and links come out as they do
  // outside a table.
  MarkdownTableView table = MarkdownTableView::make(
      m, configuration_, [this, spacing](const Markup& cell) { return makeViews(mergedChildren(cell), spacing); });
  return single(table.body().animation(ui::Animation::spring(0.6, 1)).transition(ui::TransitionKind::scale));
}

// visitTable passes on only a function for cells, so a head or row comes through here only when it
// is visited as a node itself.
H LessOldRenderer::visitTableHead(const Markup& m) {
  std::vector<Node> cells;
  for (const Markup& cell : m.children()) cells.push_back(makeViews(mergedChildren(cell), configuration_.componentSpacing));
  return single(HStack({.alignment = ui::VerticalAlignment::center, .spacing = 0}, std::move(cells)));
}

H LessOldRenderer::visitTableRow(const Markup& m) {
  std::vector<Node> cells;
  for (const Markup& cell : m.children()) cells.push_back(makeViews(mergedChildren(cell), configuration_.componentSpacing));
  // Aligned at the top so that a short cell starts level with a taller one beside it; the head
  // centres its cells instead.
  return single(HStack({.alignment = ui::VerticalAlignment::top}, std::move(cells)));
}

}  // namespace zorb::markdown
