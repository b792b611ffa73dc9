/*
 * Renders the inline content of a link into one attributed string by walking the markup tree from
 * the leaves up. Container visits join their children through visitChildren and then lay
 * attributes over the whole result, so an outer span writes after the inner ones. visitLink is the
 * top of this walk: it adds the target and, when the link's plain text reads as a citation number,
 * returns a pill in place of the joined text. The tint and font are read during a visit and not
 * changed.
 */
#include "app/markdown/old_link_attributer.h"

#include <charconv>

#include "app/markdown/link_attributer.h"
#include "platform/ui/core/system_color.h"

namespace zorb::markdown {
namespace {

using ui::AttributedString;
using ui::TextAttributes;

void setOverAll(AttributedString& s, const TextAttributes& attributes) { s.addAttributes(attributes, {0, s.length()}); }

// "x12", "x+5", "x007" -> the number; none for anything else.
std::optional<long long> citationNumber(const std::string& text) {
  // A lone "x" has no digits to read, so at least two characters are required.
  if (text.size() < 2 || text[0] != 'x') return std::nullopt;
  const char* begin = text.data() + 1;
  const char* end = text.data() + text.size();
  // std::from_chars accepts a minus sign but no plus sign, so the plus is skipped by hand. "x+"
  // then has nothing left and gives none.
  if (*begin == '+') ++begin;
  if (begin == end) return std::nullopt;
  long long value = 0;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // Both checks are needed: "x12a" parses 12 without an error but stops before the "a", while a
  // number too large for long long consumes its digits and reports an error.
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

void OldLinkAttributer::addLinkAttribute(AttributedString& text, const markup::Markup& link) {
  LinkAttributer::addLinkAttribute(text, link.destination());
}

AttributedString OldLinkAttributer::visitChildren(const std::string& prefix, const markup::Markup& m) {
  AttributedString out(prefix);
  // The qualified call reaches the base class's version, which yields one string per child; the
  // two-argument overload hides that name here.
  for (const AttributedString& child : MarkupVisitor::visitChildren(m)) out.append(child);
  return out;
}

AttributedString OldLinkAttributer::defaultVisit(const markup::Markup& m) { return visitChildren("", m); }

AttributedString OldLinkAttributer::visitText(const markup::Markup& m) {
  return AttributedString(m.literal(), TextAttributes{.font = font_});
}

AttributedString OldLinkAttributer::visitInlineHTML(const markup::Markup& m) {
  // The literal goes in as the prefix, so the attributes set afterwards cover it together with any
  // children.
  AttributedString s = visitChildren(m.literal(), m);
  setOverAll(s, TextAttributes{.font = font_});
  return s;
}

AttributedString OldLinkAttributer::visitInlineCode(const markup::Markup& m) {
  AttributedString s = visitChildren(m.literal(), m);
  setOverAll(s, TextAttributes{.foregroundColor = tint_, .backgroundColor = tint_.withAlphaComponent(0.1)});
  return s;
}

AttributedString OldLinkAttributer::visitStrong(const markup::Markup& m) {
  AttributedString s = defaultVisit(m);
  setOverAll(s, TextAttributes{.font = font_.bold()});
  return s;
}

AttributedString OldLinkAttributer::visitEmphasis(const markup::Markup& m) {
  AttributedString s = defaultVisit(m);
  setOverAll(s, TextAttributes{.font = font_.italic()});
  return s;
}

AttributedString OldLinkAttributer::visitLink(const markup::Markup& m) {
  AttributedString text = visitChildren("", m);
  addLinkAttribute(text, m);
  // The test uses the node's plain text, so styling inside the link does not matter: a strong
  // "x12" is a citation too.
  auto number = citationNumber(m.plainText());
  if (!number) return text;
  AttributedString pill(" " + std::to_string(*number) + " ");
  addLinkAttribute(pill, m);
  setOverAll(pill, TextAttributes{.foregroundColor = ui::Color::white(),
                                  .backgroundColor = ui::Color::white().withAlphaComponent(0.3)});
  // The spaces are added after the pill has its attributes, so they carry neither link nor
  // background. "x007" gives " " + " 7 " + " ", with the link over the middle three characters.
  AttributedString result(" ");
  result.append(pill);
  result.append(AttributedString(" "));
  return result;
}

}  // namespace zorb::markdown
