#include "app/markdown/link_attributer.h"

#include <charconv>

#include "platform/foundation/url_components.h"
#include "platform/ui/core/system_color.h"

namespace zorb::markdown {
namespace {

using ui::AttributedString;
using ui::TextAttributes;

void setOverAll(AttributedString& s, const TextAttributes& attributes) { s.addAttributes(attributes, {0, s.length()}); }

// The font every run of `s` carries, if they share one.
std::optional<ui::Font> sharedFont(const AttributedString& s) {
  std::optional<ui::Font> font;
  bool first = true;
  for (const auto& run : s.runs()) {
    if (first) {
      font = run.attributes.font;
      first = false;
    } else if (run.attributes.font != font) {
      return std::nullopt;
    }
  }
  return font;
}

}  // namespace

std::optional<long long> LinkAttributer::citationNumber(std::string_view text) {
  if (text.size() < 2 || text[0] != 'x') return std::nullopt;
  const char* begin = text.data() + 1;
  const char* end = text.data() + text.size();
  if (*begin == '+') ++begin;
  long long value = 0;
  auto [stop, error] = std::from_chars(begin, end, value);
  if (error != std::errc{} || stop != end || begin == end) return std::nullopt;
  return value;
}

namespace {

// Whether `destination` parses as a URL (whose absolute string is the text
// as given, see Url): only its components are read, no Url is made.
bool isUrl(const std::string& destination) { return foundation::UrlComponents::parse(destination).ok(); }

// Adds to `attributes` what a link adds for `destination`: the link itself,
// or the system link colour when there is no destination; false (adding
// nothing) when it is not a URL.
bool addLink(TextAttributes& attributes, const std::string& destination) {
  if (destination.empty()) {
    attributes.foregroundColor = ui::Color::system(ui::SystemColor::link);
    return true;
  }
  if (!isUrl(destination)) return false;
  attributes.link = destination;
  return true;
}

// The attributes a link adds for `destination`; none when it is not a URL.
std::optional<TextAttributes> linkAttributes(const std::string& destination) {
  TextAttributes attributes;
  if (!addLink(attributes, destination)) return std::nullopt;
  return attributes;
}

}  // namespace

void LinkAttributer::addLinkAttribute(AttributedString& text, const std::string& destination) {
  if (auto attributes = linkAttributes(destination)) setOverAll(text, *attributes);
}

AttributedString LinkAttributer::children(const markup::Markup& m) {
  AttributedString out;
  for (auto& child : visitChildren(m)) out.append(std::move(child));
  return out;
}

AttributedString LinkAttributer::defaultVisit(const markup::Markup& m) { return children(m); }

AttributedString LinkAttributer::visitText(const markup::Markup& m) {
  return AttributedString(m.literal(), TextAttributes{.font = font_});
}

AttributedString LinkAttributer::visitInlineHTML(const markup::Markup& m) {
  AttributedString s(m.literal());
  s.append(children(m));
  setOverAll(s, TextAttributes{.font = font_});
  return s;
}

AttributedString LinkAttributer::visitInlineCode(const markup::Markup& m) {
  AttributedString s(m.literal());
  s.append(children(m));
  setOverAll(s, TextAttributes{.foregroundColor = tint_, .backgroundColor = codeBackground_});
  return s;
}

AttributedString LinkAttributer::visitStrong(const markup::Markup& m) {
  AttributedString s = children(m);
  ui::Font base = sharedFont(s).value_or(ui::Font::preferred(ui::TextStyle::body));
  setOverAll(s, TextAttributes{.font = base.withWeight(ui::FontWeight::semibold)});
  return s;
}

AttributedString LinkAttributer::visitEmphasis(const markup::Markup& m) {
  AttributedString s = children(m);
  ui::Font base = sharedFont(s).value_or(ui::Font::preferred(ui::TextStyle::body));
  setOverAll(s, TextAttributes{.font = base.italic()});
  return s;
}

std::optional<TextAttributes> LinkAttributer::oneNodeAttributes(const markup::Markup& link) const {
  if (link.childCount() != 1) return std::nullopt;
  const markup::Markup only = link.child(0);
  const markup::NodeKind kind = only.kind();
  if ((kind != markup::NodeKind::Text && kind != markup::NodeKind::InlineCode) || citationNumber(only.literal())) {
    return std::nullopt;
  }
  // The attributes visitText or visitInlineCode gives the node, the link's
  // added over them.
  TextAttributes attributes;
  if (kind == markup::NodeKind::Text) {
    attributes.font = font_;
  } else {
    attributes.foregroundColor = tint_;
    attributes.backgroundColor = codeBackground_;
  }
  addLink(attributes, link.destination());
  return attributes;
}

AttributedString LinkAttributer::visitLink(const markup::Markup& m) {
  // A link of one text node (as most are, a citation's "x3" too): its text
  // is made with the link's attributes at once, and its plain text is that
  // node's literal.
  const std::optional<markup::Markup> only =
      m.childCount() == 1 ? std::optional<markup::Markup>(m.child(0)) : std::nullopt;
  const bool oneText = only && only->kind() == markup::NodeKind::Text;
  if (std::optional<TextAttributes> attributes = oneNodeAttributes(m)) {
    return AttributedString(m.child(0).literal(), std::move(*attributes));
  }
  const std::optional<TextAttributes> link = linkAttributes(m.destination());
  AttributedString text;
  if (oneText) {
    TextAttributes attributes{.font = font_};
    if (link) attributes.merge(*link, ui::MergePolicy::keepNew);
    text = AttributedString(only->literal(), std::move(attributes));
  } else {
    text = children(m);
    if (link) setOverAll(text, *link);
  }
  auto number = oneText ? citationNumber(only->literal()) : citationNumber(m.plainText());
  if (!number) return text;
  AttributedString pill(" " + std::to_string(*number) + " ");
  if (link) setOverAll(pill, *link);
  setOverAll(pill, TextAttributes{.foregroundColor = ui::Color::white(),
                                  .backgroundColor = ui::Color::white().withAlphaComponent(0.3)});
  AttributedString result(" ");
  result.append(std::move(pill));
  result.append(AttributedString(" "));
  return result;
}

}  // namespace zorb::markdown
