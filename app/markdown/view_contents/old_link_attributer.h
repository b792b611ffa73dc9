// OldLinkAttributer: the oldest renderer's link text. It turns a link and
// its inline children into one attributed string: text in `font`, emphasis
// italic and strong bold (the outermost one decides, over the whole span),
// inline code in `tint` on the tint at 10 %, inline HTML as its raw text,
// and the link target over the whole. A legacy citation link, whose text is
// the letter x and a decimal number ("x12"), becomes a numbered pill: the
// number between spaces, white on white at 30 %, with one plain space on
// each side. Every other node gives its children's strings joined.
//
// A value; builds fresh strings on any thread.
//
//   OldLinkAttributer attributer{configuration.inlineCodeTintColor, configuration.fontGroup.body};
//   ui::AttributedString text = attributer.visit(linkNode);
#pragma once

#include <string>

#include "platform/markdown/markup_visitor.h"
#include "platform/ui/core/color.h"
#include "platform/ui/core/font.h"
#include "platform/ui/text/attributed_string.h"

namespace zorb::markdown {

class OldLinkAttributer final : public markup::MarkupVisitor<ui::AttributedString> {
 public:
  OldLinkAttributer(ui::Color tint, ui::Font font) : tint_(std::move(tint)), font_(std::move(font)) {}

  // The link target over the whole text when the link has a destination
  // (none when it is not a URL); the system link colour when it has none.
  static void addLinkAttribute(ui::AttributedString& text, const markup::Markup& link);

  // The children's strings joined.
  ui::AttributedString defaultVisit(const markup::Markup& m) override;
  // `prefix` (no attributes) followed by the children's strings.
  ui::AttributedString visitChildren(const markup::Markup& m, const std::string& prefix);
  ui::AttributedString visitLink(const markup::Markup& m) override;

  ui::AttributedString visitText(const markup::Markup& m) override;
  ui::AttributedString visitInlineCode(const markup::Markup& m) override;
  ui::AttributedString visitInlineHTML(const markup::Markup& m) override;
  ui::AttributedString visitEmphasis(const markup::Markup& m) override;
  ui::AttributedString visitStrong(const markup::Markup& m) override;

  using markup::MarkupVisitor<ui::AttributedString>::visitChildren;

 private:
  ui::Color tint_;
  ui::Font font_;
};

}  // namespace zorb::markdown
