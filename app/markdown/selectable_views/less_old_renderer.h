// LessOldRenderer: the middle-generation markdown renderer. It visits the
// markdown tree of a reply and gives a SelectableViewHierarchy per node:
// runs of inline text as attributed strings that neighbours join, blocks
// (quotes, code, formulas, tool-use cards, tables, directives) as finished
// declarative views. Lists stay attributed text whose paragraph styles draw
// their labels and indents. The content loader of the declarative markdown
// views (makeMarkdownContentLoader) runs it off the main loop, merges the
// document's results and makes one view of them.
//
// One value per render, used on one thread; it keeps no state between
// renders. The services' functions are called on that thread.
//
//   LessOldRenderer renderer(text, configuration, directives, services);
//   auto document = markup::parseDocument(text);
//   ui::Node reply = makeViews(SelectableViewHierarchy::merged(renderer.visitChildren(document)), 18);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/markdown/block_directive_renderer.h"
#include "app/markdown/legacy_render_services.h"
#include "app/markdown/renderer_configuration.h"
#include "app/markdown/selectable_views/selectable_view_hierarchy.h"
#include "platform/markdown/markup_visitor.h"

namespace zorb::markdown {

class LessOldRenderer final : public markup::MarkupVisitor<SelectableViewHierarchy> {
 public:
  LessOldRenderer(std::string text, RendererConfiguration configuration,
                  std::shared_ptr<const BlockDirectiveRenderer> blockDirectiveRenderer = nullptr,
                  LegacyRenderServices services = {}, std::function<void(std::string)> interactiveEditHandler = {});

  const std::string& text() const { return text_; }
  const RendererConfiguration& configuration() const { return configuration_; }

  // A code block's text (trimmed of line breaks) holding a tool-use card:
  // one card view (an empty view when cards are switched off in the
  // configuration's markdown options); nothing for any other text.
  std::optional<SelectableViewHierarchy> toolUsageCardHierarchy(const std::string& code) const;
  // The same text as an artifact preview: nothing unless it begins with an
  // artifact tag; an empty view while the tag cannot be read yet.
  std::optional<SelectableViewHierarchy> artifactHierarchy(const std::string& code) const;
  // The same text as a display formula; nothing when it is none.
  std::optional<SelectableViewHierarchy> mathBlockHierarchy(const std::string& code) const;

  SelectableViewHierarchy defaultVisit(const markup::Markup& m) override;
  SelectableViewHierarchy visitText(const markup::Markup& m) override;
  SelectableViewHierarchy visitSoftBreak(const markup::Markup& m) override;
  SelectableViewHierarchy visitLineBreak(const markup::Markup& m) override;
  SelectableViewHierarchy visitImage(const markup::Markup& m) override;
  SelectableViewHierarchy visitInlineHTML(const markup::Markup& m) override;
  SelectableViewHierarchy visitInlineCode(const markup::Markup& m) override;
  SelectableViewHierarchy visitEmphasis(const markup::Markup& m) override;
  SelectableViewHierarchy visitStrong(const markup::Markup& m) override;
  SelectableViewHierarchy visitStrikethrough(const markup::Markup& m) override;
  SelectableViewHierarchy visitLink(const markup::Markup& m) override;
  SelectableViewHierarchy visitParagraph(const markup::Markup& m) override;
  SelectableViewHierarchy visitHeading(const markup::Markup& m) override;
  SelectableViewHierarchy visitThematicBreak(const markup::Markup& m) override;
  // Blocks.
  SelectableViewHierarchy visitBlockQuote(const markup::Markup& m) override;
  SelectableViewHierarchy visitCodeBlock(const markup::Markup& m) override;
  SelectableViewHierarchy visitHTMLBlock(const markup::Markup& m) override;
  SelectableViewHierarchy visitOrderedList(const markup::Markup& m) override;
  SelectableViewHierarchy visitUnorderedList(const markup::Markup& m) override;
  SelectableViewHierarchy visitBlockDirective(const markup::Markup& m) override;
  SelectableViewHierarchy visitTable(const markup::Markup& m) override;
  SelectableViewHierarchy visitTableHead(const markup::Markup& m) override;
  SelectableViewHierarchy visitTableRow(const markup::Markup& m) override;

 private:
  SelectableViewHierarchy mergedChildren(const markup::Markup& m) {
    return SelectableViewHierarchy::merged(visitChildren(m));
  }
  SelectableViewHierarchy renderList(const markup::Markup& list, bool ordered);
  double labelWidth(const std::string& label) const;

  std::string text_;
  RendererConfiguration configuration_;
  std::shared_ptr<const BlockDirectiveRenderer> blockDirectiveRenderer_;
  LegacyRenderServices services_;
  std::function<void(std::string)> interactiveEditHandler_;
};

}  // namespace zorb::markdown
