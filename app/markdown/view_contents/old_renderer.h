// OldRenderer: the oldest markdown renderer. It visits the markdown tree of
// one reply and gives one ViewContent per node: inline nodes give styled
// text that their parents join, blocks give finished declarative views
// (headings, quotes, lists, code, formulas, artifact previews, tables,
// directives). Every container consolidates its children's contents; the
// legacy markdown view consolidates the document's at the top level and
// shows the one view that results.
//
// One value per render, used on the thread that renders (the main loop in
// the legacy view); it keeps no state between renders.
//
//   OldRenderer renderer(text, OldRendererConfiguration::makeDefault(), {}, directives, services);
//   auto document = markup::parseDocument(text);
//   ui::Node shown = consolidateViewContents(renderer.visitChildren(document), true).view;
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/markdown/block_directive_renderer.h"
#include "app/markdown/legacy_render_services.h"
#include "app/markdown/markdown_table_view.h"
#include "app/markdown/view_contents/old_renderer_configuration.h"
#include "app/markdown/view_contents/view_content.h"
#include "platform/markdown/markup_visitor.h"

namespace zorb::markdown {

// Header cells of a table publish under this key the column whose leading
// edge carries a border: their own index, except the first column, which
// publishes an empty list. Values of all cells are concatenated.
const ui::PreferenceKey<std::vector<int>>& verticalBordersPreferenceKey();

class OldRenderer final : public markup::MarkupVisitor<ViewContent> {
 public:
  using Configuration = OldRendererConfiguration;
  using Services = LegacyRenderServices;

  // `interactiveEditHandler` receives the source rewritten by a tap on a
  // task-list box.
  OldRenderer(std::string text, OldRendererConfiguration configuration,
              std::function<void(std::string)> interactiveEditHandler = {},
              std::shared_ptr<const BlockDirectiveRenderer> blockDirectiveRenderer = nullptr,
              LegacyRenderServices services = {});

  const std::string& text() const { return text_; }
  const OldRendererConfiguration& configuration() const { return configuration_; }

  // A code block's text (trimmed of line breaks by the caller) as an
  // artifact preview; an empty view for an artifact tag that cannot be
  // read; nothing for a block that is no artifact.
  std::optional<ViewContent> artifactContent(const std::string& code) const;
  // The same text as a display formula; nothing when it is none.
  std::optional<ViewContent> blockLaTeXContent(const std::string& code) const;
  // Inline code written as a formula, typeset into an inline image; nothing
  // when it is no formula or cannot be typeset (after a warning line).
  std::optional<ViewContent> inlineLaTeXContent(const std::string& code) const;

  // A table's view before its animation: the header row, the first body
  // rows as its preview, all body rows, and the table's strokes.
  MarkdownTableView tableView(const markup::Markup& table);

  ViewContent defaultVisit(const markup::Markup& m) override;
  ViewContent visitDocument(const markup::Markup& m) override;
  ViewContent visitText(const markup::Markup& m) override;
  ViewContent visitSoftBreak(const markup::Markup& m) override;
  ViewContent visitLineBreak(const markup::Markup& m) override;
  ViewContent visitImage(const markup::Markup& m) override;
  ViewContent visitInlineHTML(const markup::Markup& m) override;
  ViewContent visitInlineCode(const markup::Markup& m) override;
  ViewContent visitEmphasis(const markup::Markup& m) override;
  ViewContent visitStrong(const markup::Markup& m) override;
  ViewContent visitStrikethrough(const markup::Markup& m) override;
  ViewContent visitLink(const markup::Markup& m) override;
  ViewContent visitHeading(const markup::Markup& m) override;
  ViewContent visitBlockQuote(const markup::Markup& m) override;
  ViewContent visitCodeBlock(const markup::Markup& m) override;
  ViewContent visitThematicBreak(const markup::Markup& m) override;
  ViewContent visitHTMLBlock(const markup::Markup& m) override;
  ViewContent visitListItem(const markup::Markup& m) override;
  ViewContent visitOrderedList(const markup::Markup& m) override;
  ViewContent visitUnorderedList(const markup::Markup& m) override;
  ViewContent visitBlockDirective(const markup::Markup& m) override;
  // Tables.
  ViewContent visitTable(const markup::Markup& m) override;
  ViewContent visitTableHead(const markup::Markup& m) override;
  ViewContent visitTableRow(const markup::Markup& m) override;
  ViewContent visitTableCell(const markup::Markup& m) override;

 private:
  ViewContent consolidatedChildren(const markup::Markup& m) { return consolidateViewContents(visitChildren(m), false); }
  ViewContent styledChildren(const markup::Markup& m, const std::function<void(ui::TextAttributes&)>& style);
  ViewContent renderList(const markup::Markup& list, bool ordered);
  ui::Node stackedRows(const std::vector<ViewContent>& contents) const;
  ui::Node headerRow(const markup::Markup& head);
  ui::Node bodyRow(const markup::Markup& row, std::size_t index);

  std::string text_;
  OldRendererConfiguration configuration_;
  std::shared_ptr<const BlockDirectiveRenderer> blockDirectiveRenderer_;
  LegacyRenderServices services_;
  std::function<void(std::string)> interactiveEditHandler_;
};

}  // namespace zorb::markdown
