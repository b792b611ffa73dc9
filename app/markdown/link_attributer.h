// LinkAttributer: turns the inline content of a markdown link into one
// attributed string: styled text, bold and italic runs, inline code, and a
// link attribute pointing at the destination. A legacy citation link, whose
// text is the letter x and a number ("x12"), becomes a small numbered pill.
//
// A value; builds fresh strings on any thread.
//
//   LinkAttributer attributer{config.inlineCodeTintColor, config.fontGroup.body};
//   ui::AttributedString text = attributer.visit(linkNode);
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/markdown/markup_visitor.h"
#include "platform/ui/core/color.h"
#include "platform/ui/core/font.h"
#include "platform/ui/text/attributed_string.h"

namespace zorb::markdown {

class LinkAttributer final : public markup::MarkupVisitor<ui::AttributedString> {
 public:
  LinkAttributer(ui::Color tint, ui::Font font)
      : tint_(std::move(tint)), codeBackground_(tint_.withAlphaComponent(0.1)), font_(std::move(font)) {}

  // A link attribute over the whole text for a destination that is a URL;
  // the system link colour instead when there is no destination.
  static void addLinkAttribute(ui::AttributedString& text, const std::string& destination);

  // The number of a legacy citation link's text, shared with the oldest
  // renderer's OldLinkAttributer: "x12", "x007", "x+5", "x-3" give the
  // number; anything else (and numbers out of range) none.
  static std::optional<long long> citationNumber(std::string_view text);

  // The attributes of the text of `link` when it holds one text node or
  // code span, no citation: visitLink gives that node's literal in them.
  // None otherwise.
  std::optional<ui::TextAttributes> oneNodeAttributes(const markup::Markup& link) const;

  ui::AttributedString defaultVisit(const markup::Markup& m) override;
  ui::AttributedString visitText(const markup::Markup& m) override;
  ui::AttributedString visitInlineHTML(const markup::Markup& m) override;
  ui::AttributedString visitInlineCode(const markup::Markup& m) override;
  ui::AttributedString visitStrong(const markup::Markup& m) override;
  ui::AttributedString visitEmphasis(const markup::Markup& m) override;
  ui::AttributedString visitLink(const markup::Markup& m) override;

 private:
  ui::AttributedString children(const markup::Markup& m);

  ui::Color tint_;
  ui::Color codeBackground_;  // behind code: the tint, faint
  ui::Font font_;
};

}  // namespace zorb::markdown
