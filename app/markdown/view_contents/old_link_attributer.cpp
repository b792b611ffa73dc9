#include "app/markdown/view_contents/old_link_attributer.h"

#include "app/markdown/link_attributer.h"
#include "platform/ui/core/system_color.h"

namespace zorb::markdown {
namespace {

using ui::AttributedString;
using ui::TextAttributes;

void setOverAll(AttributedString& s, const TextAttributes& attributes) { s.addAttributes(attributes, {0, s.length()}); }

}  // namespace

void OldLinkAttributer::addLinkAttribute(AttributedString& text, const markup::Markup& link) {
  LinkAttributer::addLinkAttribute(text, link.destination());
}

AttributedString OldLinkAttributer::defaultVisit(const markup::Markup& m) { return visitChildren(m, ""); }

AttributedString OldLinkAttributer::visitChildren(const markup::Markup& m, const std::string& prefix) {
  ui::AttributedStringBuilder joined;
  joined.append(prefix, TextAttributes{});
  for (const AttributedString& child : visitChildren(m)) joined.append(child);
  return std::move(joined).build();
}

AttributedString OldLinkAttributer::visitLink(const markup::Markup& m) {
  AttributedString base = visitChildren(m, "");
  addLinkAttribute(base, m);
  auto number = LinkAttributer::citationNumber(m.plainText());
  if (!number) return base;
  AttributedString pill(" " + std::to_string(*number) + " ");
  addLinkAttribute(pill, m);
  setOverAll(pill, TextAttributes{.foregroundColor = ui::Color::white(),
                                  .backgroundColor = ui::Color::white().withAlphaComponent(0.3)});
  AttributedString result(" ");
  result.append(pill);
  result.append(AttributedString(" "));
  return result;
}

AttributedString OldLinkAttributer::visitText(const markup::Markup& m) {
  return AttributedString(m.literal(), TextAttributes{.font = font_});
}

AttributedString OldLinkAttributer::visitInlineCode(const markup::Markup& m) {
  AttributedString s = visitChildren(m, m.literal());
  setOverAll(s, TextAttributes{.foregroundColor = tint_, .backgroundColor = tint_.withAlphaComponent(0.1)});
  return s;
}

AttributedString OldLinkAttributer::visitInlineHTML(const markup::Markup& m) {
  AttributedString s = visitChildren(m, m.literal());
  setOverAll(s, TextAttributes{.font = font_});
  return s;
}

AttributedString OldLinkAttributer::visitEmphasis(const markup::Markup& m) {
  AttributedString s = visitChildren(m, "");
  setOverAll(s, TextAttributes{.font = font_.italic()});
  return s;
}

AttributedString OldLinkAttributer::visitStrong(const markup::Markup& m) {
  AttributedString s = visitChildren(m, "");
  setOverAll(s, TextAttributes{.font = font_.bold()});
  return s;
}

}  // namespace zorb::markdown
