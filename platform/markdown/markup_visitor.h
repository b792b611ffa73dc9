// A visitor over a markdown tree with one operation per node kind.
//
// Every operation defaults to `defaultVisit`, which subclasses override to
// give the result for kinds they do not handle themselves. `visitChildren`
// visits a node's children in document order.
//
// Example:
//   struct WordCount : MarkupVisitor<int> {
//     int defaultVisit(const Markup& m) override { int n = 0; for (int c : visitChildren(m)) n += c; return n; }
//     int visitText(const Markup& m) override { return countWords(m.literal()); }
//   };
#pragma once

#include <vector>

#include "platform/markdown/markup.h"

namespace zorb::markup {

template <typename Result>
class MarkupVisitor {
 public:
  virtual ~MarkupVisitor() = default;

  Result visit(const Markup& markup) {
    switch (markup.kind()) {
      case NodeKind::Document: return visitDocument(markup);
      case NodeKind::BlockQuote: return visitBlockQuote(markup);
      case NodeKind::OrderedList: return visitOrderedList(markup);
      case NodeKind::UnorderedList: return visitUnorderedList(markup);
      case NodeKind::ListItem: return visitListItem(markup);
      case NodeKind::CodeBlock: return visitCodeBlock(markup);
      case NodeKind::HTMLBlock: return visitHTMLBlock(markup);
      case NodeKind::Paragraph: return visitParagraph(markup);
      case NodeKind::Heading: return visitHeading(markup);
      case NodeKind::ThematicBreak: return visitThematicBreak(markup);
      case NodeKind::Table: return visitTable(markup);
      case NodeKind::TableHead: return visitTableHead(markup);
      case NodeKind::TableBody: return visitTableBody(markup);
      case NodeKind::TableRow: return visitTableRow(markup);
      case NodeKind::TableCell: return visitTableCell(markup);
      case NodeKind::BlockDirective: return visitBlockDirective(markup);
      case NodeKind::CustomBlock: return visitCustomBlock(markup);
      case NodeKind::Text: return visitText(markup);
      case NodeKind::SoftBreak: return visitSoftBreak(markup);
      case NodeKind::LineBreak: return visitLineBreak(markup);
      case NodeKind::InlineCode: return visitInlineCode(markup);
      case NodeKind::InlineHTML: return visitInlineHTML(markup);
      case NodeKind::Emphasis: return visitEmphasis(markup);
      case NodeKind::Strong: return visitStrong(markup);
      case NodeKind::Strikethrough: return visitStrikethrough(markup);
      case NodeKind::Link: return visitLink(markup);
      case NodeKind::Image: return visitImage(markup);
      case NodeKind::CustomInline: return visitCustomInline(markup);
    }
    return defaultVisit(markup);
  }

  std::vector<Result> visitChildren(const Markup& markup) {
    std::vector<Result> results;
    results.reserve(markup.childCount());
    for (std::size_t i = 0; i < markup.childCount(); ++i) results.push_back(visit(markup.child(i)));
    return results;
  }

  virtual Result defaultVisit(const Markup& markup) = 0;

  virtual Result visitDocument(const Markup& m) { return defaultVisit(m); }
  virtual Result visitBlockQuote(const Markup& m) { return defaultVisit(m); }
  virtual Result visitOrderedList(const Markup& m) { return defaultVisit(m); }
  virtual Result visitUnorderedList(const Markup& m) { return defaultVisit(m); }
  virtual Result visitListItem(const Markup& m) { return defaultVisit(m); }
  virtual Result visitCodeBlock(const Markup& m) { return defaultVisit(m); }
  virtual Result visitHTMLBlock(const Markup& m) { return defaultVisit(m); }
  virtual Result visitParagraph(const Markup& m) { return defaultVisit(m); }
  virtual Result visitHeading(const Markup& m) { return defaultVisit(m); }
  virtual Result visitThematicBreak(const Markup& m) { return defaultVisit(m); }
  virtual Result visitTable(const Markup& m) { return defaultVisit(m); }
  virtual Result visitTableHead(const Markup& m) { return defaultVisit(m); }
  virtual Result visitTableBody(const Markup& m) { return defaultVisit(m); }
  virtual Result visitTableRow(const Markup& m) { return defaultVisit(m); }
  virtual Result visitTableCell(const Markup& m) { return defaultVisit(m); }
  virtual Result visitBlockDirective(const Markup& m) { return defaultVisit(m); }
  virtual Result visitCustomBlock(const Markup& m) { return defaultVisit(m); }
  virtual Result visitText(const Markup& m) { return defaultVisit(m); }
  virtual Result visitSoftBreak(const Markup& m) { return defaultVisit(m); }
  virtual Result visitLineBreak(const Markup& m) { return defaultVisit(m); }
  virtual Result visitInlineCode(const Markup& m) { return defaultVisit(m); }
  virtual Result visitInlineHTML(const Markup& m) { return defaultVisit(m); }
  virtual Result visitEmphasis(const Markup& m) { return defaultVisit(m); }
  virtual Result visitStrong(const Markup& m) { return defaultVisit(m); }
  virtual Result visitStrikethrough(const Markup& m) { return defaultVisit(m); }
  virtual Result visitLink(const Markup& m) { return defaultVisit(m); }
  virtual Result visitImage(const Markup& m) { return defaultVisit(m); }
  virtual Result visitCustomInline(const Markup& m) { return defaultVisit(m); }
};

}  // namespace zorb::markup
