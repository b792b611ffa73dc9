// The renderer's block operations: code blocks (with the reply tag blocks,
// display formulas, charts and task proposals they carry), lists, block
// quotes and tables.
#include <array>

#include "app/markdown/components/renderer.h"
#include "app/markdown/latex_text.h"
#include "app/markdown/markdown_log.h"
#include "app/markdown/markdown_options.h"
#include "app/markdown/streaming_tag_block.h"
#include "app/markdown/text_rendering.h"
#include "platform/foundation/unicode_text.h"
#include "platform/ui/core/system_color.h"

namespace zorb::markdown {

using foundation::RegularExpression;
using markup::Markup;
using ui::AttributedString;
using ui::TextAttributes;

namespace {

// The values index kTagReaders and the compiled expressions, so the order here is the order there;
// kTagKindCount stays last because it sizes both arrays.
enum TagKindIndex { kArtifact, kSearchImage, kRichContent, kRenderCard, kInlineImage, kTagKindCount };

// How one kind of reply tag is recognised: the text its block starts with, then the expression
// whose groups hold its attributes.
struct TagReader {
  std::u16string_view prefix;
  std::string_view attributes;
};

// One row per TagKindIndex value, in its order. A kind added without a row would still compile
// here, with an empty prefix that matches every block.
constexpr std::array<TagReader, kTagKindCount> kTagReaders = {{
    {u"<ordaArtifact", ReplyTags::kArtifactAttributes},
    {u"<images_search_card", ReplyTags::kSearchImageAttributes},
    {u"<zorb:richcontent", ReplyTags::kRichContentAttributes},
    {u"<zorb:render", ReplyTags::kRenderCardAttributes},
    {u"<image_generation_card", ReplyTags::kInlineImageAttributes},
}};

// The attribute expressions, compiled once; a failure is kept and reported
// each time a block of that kind is read.
const Result<RegularExpression>& attributeExpression(int kind) {
  // A function-local static is initialised once even when several threads arrive together, so
  // renderers on different threads can share it. A new kind needs its own entry in this list too.
  static const std::array<Result<RegularExpression>, kTagKindCount> expressions = [] {
    return std::array<Result<RegularExpression>, kTagKindCount>{
        RegularExpression::compile(kTagReaders[0].attributes), RegularExpression::compile(kTagReaders[1].attributes),
        RegularExpression::compile(kTagReaders[2].attributes), RegularExpression::compile(kTagReaders[3].attributes),
        RegularExpression::compile(kTagReaders[4].attributes)};
  }();
  // `kind` is not checked: it must be a TagKindIndex value below kTagKindCount.
  return expressions[static_cast<std::size_t>(kind)];
}

std::u16string_view trimmedUtf16(std::u16string_view s) { return TextRendering::trimmedWhitespace(s); }

std::string utf8(std::u16string_view s) { return foundation::utf16ToUtf8(s); }

ViewHierarchy single(ViewComponentContent content) { return ViewHierarchy::single(std::move(content)); }

}  // namespace

// Has three outcomes. Nothing means the block is not this tag, and the caller tries its next
// reader; Unsupported means it is the tag but an attribute could not be read, which ends the
// search; otherwise the tag's component. `u` must already be trimmed, since the prefix is looked
// for at its very start.
std::optional<ViewHierarchy> Renderer::tagBlock(std::u16string_view u, int kind) const {
  const TagReader& reader = kTagReaders[static_cast<std::size_t>(kind)];
  if (!u.starts_with(reader.prefix)) return std::nullopt;
  const Result<RegularExpression>& expression = attributeExpression(kind);
  if (!expression.ok()) {
    markdownLog("Could not use regex to parse artifact: " + expression.error().describe(), MarkdownLogLevel::error);
    // Without an expression the block counts as not being this tag, so visitCodeBlock goes on and
    // may show it as plain code.
    return std::nullopt;
  }
  auto match = expression->firstMatch(u);
  if (!match) return single(component::Unsupported{});
  auto groupText = [&](std::size_t g) -> std::optional<std::string> {
    auto r = match->range(g);
    // A group that took no part in the match gives nothing rather than an empty string.
    if (!r.found() || r.end() > u.size()) return std::nullopt;
    return utf8(u.substr(r.location, r.length));
  };
  auto id = groupText(1);
  if (!id) return single(component::Unsupported{});
  switch (kind) {
    case kArtifact: {
      // An artifact needs groups 3 and 4 besides the id in group 1; the other kinds use the id
      // alone.
      auto title = groupText(3);
      auto type = groupText(4);
      if (!title || !type) return single(component::Unsupported{});
      static constexpr std::u16string_view kClosing = u"</ordaArtifact>";
      const bool complete = u.ends_with(kClosing);
      // A streaming tag's block was fenced to the end of the text and its own
      // closing fence masked with the body's; it is not part of the body.
      const std::u16string_view tag = complete ? u : StreamingTagBlock::withoutOwnClosingFence(u);
      // The match's length serves as the body's offset, which fits a match starting at 0. The
      // clamp matters because `tag` may be shorter than `u` once its closing fence is cut, and
      // substr throws when the offset lies past the end.
      std::u16string_view body = tag.substr(std::min(tag.size(), match->range().length));
      // The size check keeps remove_suffix from taking more than the body holds, when the match
      // reaches into the closing tag.
      if (complete && body.size() >= kClosing.size()) body.remove_suffix(kClosing.size());
      const std::u16string macro = foundation::utf8ToUtf16(ReplyTags::kCodeFenceMacro);
      std::u16string content(trimmedUtf16(body));
      // Restores the masked code fences. The search resumes after the three backticks just
      // written, not after the macro's old length: a macro at 10 becomes backticks at 10 to 12,
      // and the next search starts at 13, where an adjacent macro would now begin.
      for (std::size_t pos = content.find(macro); pos != std::u16string::npos; pos = content.find(macro, pos + 3)) {
        content.replace(pos, macro.size(), u"```");
      }
      return single(component::Artifact{*id, *title, *type, utf8(content), !complete});
    }
    case kInlineImage:
      return single(component::ImageGeneration{*id});
    default:
      return single(component::Card{*id});
  }
}

// Tries the special readings in order and returns the first that fits: artifact, gated cards,
// display formula, chart, task, and last plain code. A block whose gate is off falls through to
// the later readings, so a chart is then shown as code.
ViewHierarchy Renderer::visitCodeBlock(const Markup& m) {
  const std::string& code = m.literal();
  const std::optional<std::string> language = m.language();
  // Only line breaks are trimmed here, so the first line of shown code keeps its indentation; `u`
  // loses all surrounding white space for recognising tags. `u` is a view into `t16`, which must
  // stay alive and unchanged while it is used.
  const std::string t(TextRendering::trimmedLineBreaks(code));
  const std::u16string t16 = foundation::utf8ToUtf16(t);
  const std::u16string_view u = trimmedUtf16(t16);
  // A tag whose closing tag has not arrived: an inline citation still
  // streaming shows nothing (it ends as a citation link in the text), and a
  // tag shown as code shows neither the fence around it nor a mask.
  const std::optional<StreamingTagBlock> streaming = StreamingTagBlock::of(u);
  if (streaming && streaming->mayBeInlineCitation()) return single(component::Unsupported{});

  // Artifacts are read whatever the gate says; the other four kinds wait for it.
  if (auto artifact = tagBlock(u, kArtifact)) return *artifact;
  if (isGateOn(services_.gate, "ios_show_inline_cards")) {
    for (int kind : {kSearchImage, kRichContent, kRenderCard, kInlineImage}) {
      if (auto card = tagBlock(u, kind)) return *card;
    }
  }
  if (auto formula = blockLaTeXText(t)) {
    // A formula that cannot be typeset becomes Unsupported, not its source as code.
    Result<ui::Image> image = services_.typesetter.typesetDisplay(formula->formula);
    if (!image.ok()) return single(component::Unsupported{});
    return single(component::LaTeX{formula->formula, image->withRenderingMode(ui::ImageRenderingMode::alwaysTemplate)});
  }
  if (language && (*language == "chartjs" || *language == "chartjs-complete") &&
      isGateOn(services_.gate, "ios_display_chartjs_charts")) {
    // Both languages draw the same chart; the last value tells whether the block was marked
    // complete.
    return single(component::WebView{"chart", utf8(trimmedUtf16(t16)), *language == "chartjs-complete"});
  }
  if (language && *language == "ordatask" && isGateOn(services_.gate, "ios_enable_zorb_tasks")) {
    // Decodes the literal itself, not the trimmed copy.
    auto card = ZorbTaskMessageCard::decode(code);
    if (!card.ok()) return single(component::Unsupported{});
    return single(component::Task{std::move(card).value()});
  }
  return single(component::CodeBlock{language, streaming ? streaming->shownCode() : t, configuration_.codeBlockTheme});
}

double Renderer::markerWidth(const std::string& marker) const {
  // try_emplace adds a placeholder of 0 only for a marker not seen before, and `inserted`, not the
  // value, decides whether to measure. A second "1." therefore costs a lookup alone.
  auto [it, inserted] = (sharedMarkerWidths_ ? *sharedMarkerWidths_ : markerWidths_).try_emplace(marker, 0);
  if (inserted) it->second = TextRendering::markerWidth(*services_.measurer, marker);
  return it->second;
}

// TextRendering::list lays out the list and calls back for what depends on this renderer: an
// item's content, a marker's width and the indent of a hierarchy. An item's children are visited
// in turn, so nested lists come back through here.
ViewHierarchy Renderer::renderList(const Markup& list, bool ordered) {
  return TextRendering::list<ViewHierarchy>(
      list, ordered, configuration_, [&](std::size_t i) { return mergedChildren(list.child(i)); },
      [this](const std::string& marker) { return markerWidth(marker); },
      [](ViewHierarchy& h, double indent) { h.setIndent(indent); });
}

ViewHierarchy Renderer::visitOrderedList(const Markup& m) { return renderList(m, true); }
ViewHierarchy Renderer::visitUnorderedList(const Markup& m) { return renderList(m, false); }

ViewHierarchy Renderer::foldedFromEmpty(std::vector<ViewHierarchy> list) const {
  // Joining a text onto the empty text gives that text.
  if (!list.empty() && list.front().isTextLeaf()) return ViewHierarchy::merged(std::move(list));
  // Starting from the empty text gives an empty list a defined result, which the table code relies
  // on for rows and heads without cells.
  ViewHierarchy result = ViewHierarchy::empty();
  for (ViewHierarchy& h : list) result = ViewHierarchy::joined(std::move(result), std::move(h));
  return result;
}

ViewHierarchy Renderer::visitBlockQuote(const Markup& m) {
  ViewHierarchy fold = foldedFromEmpty(visitChildren(m));
  // The indent has to be set before flattening, because the quote keeps the flattened components
  // and not the hierarchy.
  fold.setIndent(configuration_.listIndent);
  return single(component::BlockQuote{fold.flattenedComponents()});
}

ViewComponent Renderer::tableCell(const Markup& m) {
  // A cell of inline nodes (all of them, from the parser) is one text.
  ui::AttributedStringBuilder text;
  // When this fails, the builder is dropped with whatever it holds and the children are rendered
  // again from the first.
  if (TextRendering::appendInlines<ViewHierarchy>(text, m, nullptr, inlines())) {
    ComponentList content;
    content.push_back(ViewComponent::textComponent(std::move(text).build()));
    return ViewComponent{component::TableCell{std::move(content)}, 0};
  }
  return ViewComponent{component::TableCell{foldedFromEmpty(visitChildren(m)).flattenedComponents()}, 0};
}

ViewHierarchy Renderer::visitTableCell(const Markup& m) {
  ComponentList cell;
  cell.push_back(tableCell(m));
  return ViewHierarchy::view(std::move(cell));
}

// Goes to tableCell directly, sparing each cell a hierarchy that would only be flattened again.
void Renderer::appendTableCells(ComponentList& into, const Markup& row) {
  for (std::size_t i = 0; i < row.childCount(); ++i) into.push_back(tableCell(row.child(i)));
}

ViewHierarchy Renderer::visitTableRow(const Markup& m) {
  // Cells joined are their components one after another; no cells join
  // into the empty text.
  ComponentList cells;
  cells.reserve(m.childCount());
  appendTableCells(cells, m);
  return single(component::TableRow{cells.empty() ? foldedFromEmpty({}).flattenedComponents() : std::move(cells)});
}

// The head's cells are stored bare, while each body row passes through visitTableRow and arrives
// as one TableRow. For two columns and three body rows, that is two header cells and three row
// components.
ViewHierarchy Renderer::visitTable(const Markup& m) {
  ComponentList headers, rows;
  for (std::size_t p = 0; p < m.childCount(); ++p) {
    const Markup part = m.child(p);
    if (part.kind() == markup::NodeKind::TableHead) {
      ComponentList cells;
      for (std::size_t c = 0; c < part.childCount(); ++c) {
        const Markup child = part.child(c);
        // The head holds its cells directly, or one row of them.
        if (child.kind() == markup::NodeKind::TableRow) {
          appendTableCells(cells, child);
        } else {
          cells.push_back(tableCell(child));
        }
      }
      // A head without cells gets the empty text's components, as an empty row does; a table with
      // no head part at all keeps an empty list.
      headers = cells.empty() ? foldedFromEmpty({}).flattenedComponents() : std::move(cells);
    } else if (part.kind() == markup::NodeKind::TableBody) {
      rows = foldedFromEmpty(visitChildren(part)).flattenedComponents();
    }
  }
  return single(component::Table{std::move(headers), std::move(rows)});
}

}  // namespace zorb::markdown
