// OldLinkAttributer: the oldest renderer's reading of a link: the link's
// inline content as one attributed string, with the link target over it and
// a legacy citation link (text "x12") drawn as a small numbered pill.
// Plain text and inline HTML take `font`, emphasis and strong replace the
// font of their whole span with `font` made italic or bold (so the outermost
// one decides), inline code takes `tint` on a 10 % tint background; breaks
// add nothing and an image gives its alternative text.
//
// A value; builds fresh strings on any thread.
//
//   OldLinkAttributer attributer{config.inlineCodeTintColor, config.fontGroup.body};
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

  // The link target over the whole text: the URL of the link's destination
  // (no link when it is not a URL), or the system link colour for a link
  // without destination.
  static void addLinkAttribute(ui::AttributedString& text, const markup::Markup& link);
  // `prefix` without attributes, then the visited children.
  ui::AttributedString visitChildren(const std::string& prefix, const markup::Markup& m);

  ui::AttributedString defaultVisit(const markup::Markup& m) override;
  ui::AttributedString visitText(const markup::Markup& m) override;
  ui::AttributedString visitInlineHTML(const markup::Markup& m) override;
  ui::AttributedString visitInlineCode(const markup::Markup& m) override;
  ui::AttributedString visitStrong(const markup::Markup& m) override;
  ui::AttributedString visitEmphasis(const markup::Markup& m) override;
  ui::AttributedString visitLink(const markup::Markup& m) override;

 private:
  ui::Color tint_;
  ui::Font font_;
};

}  // namespace zorb::markdown
