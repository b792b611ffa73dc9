// Renderer: the current markdown renderer, a visitor over the parsed markdown
// tree that turns every node of a reply into a ViewHierarchy. Inline nodes
// and paragraphs yield attributed text that neighbours concatenate; tables,
// code blocks, formulas, quotes, cards and the other blocks yield components
// of their own. Lists stay running text whose markers, indents and tab stops
// are paragraph attributes.
//
// One renderer value per render, used on one thread (the render queue); it
// keeps no state between renders. It reads the configuration it is given
// in place (a streamed reply renders a piece at a time, each with a
// renderer of its own): the configuration outlives the renderer. Services
// (feature gates, typesetting, text measuring) are shared and callable from
// any thread.
//
//   Renderer renderer(text, RendererConfiguration::shared(), services);
//   auto document = markup::parseDocument(text);
//   ComponentList components = ViewHierarchy::merged(renderer.visitChildren(document)).flattenedComponents();
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/markdown/components/view_hierarchy.h"
#include "app/markdown/feature_gate.h"
#include "app/markdown/formula_typesetter.h"
#include "app/markdown/link_attributer.h"
#include "app/markdown/renderer_configuration.h"
#include "app/markdown/text_rendering.h"
#include "platform/markdown/markup_visitor.h"
#include "platform/ui/text/text_measurer.h"

namespace zorb::markdown {

struct RendererServices {
  FeatureGate gate;
  FormulaTypesetter typesetter;
  // Measures list markers; the reference measurer when none is given.
  std::shared_ptr<const ui::TextMeasurer> measurer;
};

class Renderer final : public markup::MarkupVisitor<ViewHierarchy> {
 public:
  Renderer(std::string text, const RendererConfiguration& configuration, RendererServices services = {},
           std::function<void(std::string)> interactiveEditHandler = {});
  // A configuration made for the render alone would not outlive it.
  Renderer(std::string text, RendererConfiguration&& configuration, RendererServices services = {},
           std::function<void(std::string)> interactiveEditHandler = {}) = delete;

  const std::string& text() const { return text_; }
  const RendererConfiguration& configuration() const { return configuration_; }
  // Measures list markers into `widths`, which the caller keeps for the
  // renders it makes with the same services (the renders of a stream
  // measure the same markers again and again), instead of into this
  // render's own. `widths` must outlive the render.
  void shareMarkerWidths(std::unordered_map<std::string, double>& widths) { sharedMarkerWidths_ = &widths; }

  // Writes the inline node `m` into `into`, its runs filled in with `fill`
  // when given, as appending the text visit(m) renders would: a link of
  // one text node or code span (no citation), an emphasis or a strong span
  // of one text node, written without a text of its own. False, writing
  // nothing, for any other node.
  bool appendInline(ui::AttributedStringBuilder& into, const markup::Markup& m, const ui::TextAttributes* fill);
  // What TextRendering's inline writers visit a paragraph's children with:
  // this renderer's visit, and appendInline for the nodes it writes.
  struct Inlines {
    Renderer* renderer;
    ViewHierarchy operator()(const markup::Markup& m) const { return renderer->visit(m); }
    bool operator()(ui::AttributedStringBuilder& into, const markup::Markup& m, const ui::TextAttributes* fill) const {
      return renderer->appendInline(into, m, fill);
    }
  };
  Inlines inlines() { return Inlines{this}; }


  ViewHierarchy defaultVisit(const markup::Markup& m) override;
  ViewHierarchy visitText(const markup::Markup& m) override;
  ViewHierarchy visitSoftBreak(const markup::Markup& m) override;
  ViewHierarchy visitLineBreak(const markup::Markup& m) override;
  ViewHierarchy visitInlineHTML(const markup::Markup& m) override;
  ViewHierarchy visitImage(const markup::Markup& m) override;
  ViewHierarchy visitParagraph(const markup::Markup& m) override;
  ViewHierarchy visitHeading(const markup::Markup& m) override;
  ViewHierarchy visitEmphasis(const markup::Markup& m) override;
  ViewHierarchy visitStrong(const markup::Markup& m) override;
  ViewHierarchy visitStrikethrough(const markup::Markup& m) override;
  ViewHierarchy visitInlineCode(const markup::Markup& m) override;
  ViewHierarchy visitLink(const markup::Markup& m) override;
  ViewHierarchy visitThematicBreak(const markup::Markup& m) override;
  ViewHierarchy visitHTMLBlock(const markup::Markup& m) override;
  ViewHierarchy visitBlockDirective(const markup::Markup& m) override;
  // Code blocks, reply tag blocks, formulas, charts and tasks.
  ViewHierarchy visitCodeBlock(const markup::Markup& m) override;
  // Lists, quotes and tables.
  ViewHierarchy visitOrderedList(const markup::Markup& m) override;
  ViewHierarchy visitUnorderedList(const markup::Markup& m) override;
  ViewHierarchy visitBlockQuote(const markup::Markup& m) override;
  ViewHierarchy visitTable(const markup::Markup& m) override;
  ViewHierarchy visitTableRow(const markup::Markup& m) override;
  ViewHierarchy visitTableCell(const markup::Markup& m) override;

 private:
  ViewHierarchy mergedChildren(const markup::Markup& m) { return ViewHierarchy::merged(visitChildren(m)); }
  ViewHierarchy foldedFromEmpty(std::vector<ViewHierarchy> list) const;
  ViewHierarchy renderList(const markup::Markup& list, bool ordered);
  std::optional<ViewHierarchy> tagBlock(std::u16string_view trimmedCode, int kind) const;
  double markerWidth(const std::string& marker) const;
  // A table cell's component; a row's cells appended to `into`.
  ViewComponent tableCell(const markup::Markup& cell);
  void appendTableCells(ComponentList& into, const markup::Markup& row);

  std::string text_;
  const RendererConfiguration& configuration_;
  RendererServices services_;
  std::function<void(std::string)> interactiveEditHandler_;
  // Marker widths measured so far in this render (lists repeat them).
  mutable std::unordered_map<std::string, double> markerWidths_;
  std::unordered_map<std::string, double>* sharedMarkerWidths_ = nullptr;  // see shareMarkerWidths
  // Where the lines of `text_` start, once a span needs them.
  std::optional<TextRendering::LineStarts> lineStarts_;
  // The attributer of links' texts, made for the first link.
  std::optional<LinkAttributer> linkAttributer_;
};

}  // namespace zorb::markdown
