// TextRendering: what the current renderer and the middle generation share
// about text. Both turn inline nodes, paragraphs, headings, thematic breaks
// and list items into the same attributed text; they differ only in the
// hierarchy that carries it (ViewHierarchy or SelectableViewHierarchy) and in
// what blocks become. The operations over a hierarchy are templates; a
// `Hierarchy` offers text(AttributedString), merged(list), isTextLeaf(),
// leadingText(), mutableLeadingText(), mutableTrailingText() and
// withLeadingText(text).
//
// Pure functions; any thread.
//
//   std::vector<ViewHierarchy> children = visitChildren(paragraph);
//   ViewHierarchy text = TextRendering::paragraph(std::move(children), configuration);
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/markdown/formula_typesetter.h"
#include "app/markdown/link_attributer.h"
#include "app/markdown/renderer_configuration.h"
#include "platform/markdown/markup.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/text_measurer.h"

namespace zorb::markdown {

struct TextRendering {
  // --- Text utilities --------------------------------------------------------

  // `s` without ASCII white space at either end.
  static std::string_view trimmedSpaces(std::string_view s);
  // `s` without white space or line ends (any Unicode white space) at either
  // end.
  static std::u16string_view trimmedWhitespace(std::u16string_view s);
  // `s` without line feeds and carriage returns at either end.
  static std::string_view trimmedLineBreaks(std::string_view s);
  // Byte offset in `text` of a source location (1-based line, 1-based UTF-8
  // column; lines end at "\n", "\r" or "\r\n"); none outside the text or
  // inside a UTF-8 sequence.
  static std::optional<std::size_t> textIndex(std::string_view text, const markup::SourceLocation& location);
  // Where each line of a text starts (lines end as for textIndex), so that
  // many locations are found in one text without walking its lines again
  // for each.
  class LineStarts {
   public:
    explicit LineStarts(std::string_view text);
    // textIndex(text, location), for the text these were made from.
    std::optional<std::size_t> textIndex(std::string_view text, const markup::SourceLocation& location) const;

   private:
    std::vector<std::size_t> starts_;
  };
  // Every line feed that is followed by a character other than a tab becomes
  // a line separator (U+2028), so an item's paragraphs keep its indent.
  static void replaceInnerLineFeeds(ui::AttributedString& s);
  // The attribute all runs of `s` share, if they share one (`Field` an
  // optional attribute, held in place or shared).
  template <class Field>
  static std::optional<typename Field::value_type> sharedAttribute(const ui::AttributedString& s,
                                                                   Field ui::TextAttributes::*member);
  static void fillAll(ui::AttributedString& s, const ui::TextAttributes& a) { s.fillAttributes(a, {0, s.length()}); }
  static void setAll(ui::AttributedString& s, const ui::TextAttributes& a) { s.addAttributes(a, {0, s.length()}); }

  // --- Text of single nodes --------------------------------------------------

  // A thematic break: an empty attachment on a 44-point line tagged "hr",
  // then a line feed.
  static ui::AttributedString thematicBreak();
  // Inline code: a formula ("$x$", "\(x\)", ...) typeset into an image
  // attachment at the configuration's formula scale, or, when it is none or
  // cannot be typeset (after a warning line), the code in the inline-code
  // font and tint.
  static ui::AttributedString inlineCode(const std::string& code, const RendererConfiguration& configuration,
                                         const FormulaTypesetter& typesetter);

  // --- Containers, over a hierarchy ------------------------------------------

  // Applies `edit` to the leading (trailing) text of `h` in place: a text
  // leaf's whole text; nothing for a view leaf or an absent text.
  template <class H, class Edit>
  static H editLeading(H h, Edit edit);
  template <class H, class Edit>
  static H editTrailing(H h, Edit edit);

  // The children with the body font and the label colour at their open
  // edges, then a line feed in the body font.
  template <class H>
  static H paragraph(std::vector<H> children, const RendererConfiguration& configuration);
  // paragraph(children) for a paragraph whose children `visit(child)`
  // renders: its text, soft and hard breaks are written straight into the
  // paragraph's text with the attributes they would be filled with, each
  // without a text of its own, and every other child is visited. A child
  // that does not render as a text leaf has all of them rendered and
  // joined as paragraph() joins them.
  template <class H, class Visit>
  static H inlineParagraph(const markup::Markup& paragraph, const RendererConfiguration& configuration, Visit visit);
  // What inlineParagraph writes for the children [from, to) of `paragraph`
  // when each of them renders as a text leaf, ending in the paragraph's line
  // feed when `closes`; none otherwise. The parts of a paragraph cut between
  // its children join into the text inlineParagraph gives for all of them.
  template <class H, class Visit>
  static std::optional<H> inlineParagraphPart(const markup::Markup& paragraph, std::size_t from, std::size_t to,
                                              bool closes, const RendererConfiguration& configuration, Visit visit);
  // Appends to `into` the texts that `visit(child)` renders the children of
  // `m` into, as merged() joins them, each child's runs filled in with
  // `fill` when given: text, soft and hard breaks are written straight in,
  // and so is a child for which `visit(into, child, fill)`, when `visit`
  // takes those, writes it and answers true.
  // False, with part of them appended, when a child does not render as a
  // text leaf.
  template <class H, class Visit>
  static bool appendInlines(ui::AttributedStringBuilder& into, const markup::Markup& m, const ui::TextAttributes* fill,
                            Visit visit, std::size_t from = 0, std::size_t to = SIZE_MAX);
  // The children in the level's font, a line feed after them, and the
  // level's line height and spacing (none before a heading that follows
  // another) over the leading text.
  template <class H>
  static H heading(std::vector<H> children, const markup::Markup& heading, const RendererConfiguration& configuration);
  // Emphasis (`italic`) or strong: each child's leading text in its shared
  // font (the body font when mixed) made italic or semibold.
  template <class H>
  static H restyled(std::vector<H> children, const RendererConfiguration& configuration, bool italic);
  // Struck through when written "~~..~~" in `text`; a span written with one
  // tilde keeps its tildes as text. `locate(location)` gives what
  // textIndex(text, location) gives.
  template <class H, class Locate>
  static H strikethrough(std::vector<H> children, const markup::Markup& m, std::string_view text, Locate locate);
  template <class H>
  static H strikethrough(std::vector<H> children, const markup::Markup& m, std::string_view text) {
    return strikethrough(std::move(children), m, text,
                         [text](const markup::SourceLocation& location) { return textIndex(text, location); });
  }
  // A link whose children are all text: one attributed text with its target;
  // any other link: its children merged.
  template <class H>
  static H link(std::vector<H> children, const markup::Markup& m, const RendererConfiguration& configuration);
  // The width of a list marker ("1.  ", "•  ") in the body font: the pen
  // position after its last character, its trailing spaces included (a
  // bounding box would leave them out, and the item text starts after them).
  static double markerWidth(const ui::TextMeasurer& measurer, const std::string& marker);
  // A list as running text: each item's marker after one tab per level of
  // depth, then its content, with the tab stops and indents that align the
  // markers and the items' lines, and the views of items indented.
  // `item(i)` gives item i's merged content, `markerWidth(marker)` the width
  // of a marker in the body font, `indent(h, points)` indents the views of a
  // fresh hierarchy.
  template <class H, class Item, class MarkerWidth, class Indent>
  static H list(const markup::Markup& list, bool ordered, const RendererConfiguration& configuration, Item item,
                MarkerWidth markerWidth, Indent indent);

 private:
  static ui::ParagraphStyle listStyle(double firstLineHeadIndent, double headIndent, double tab, double interval);
};

// --- Templates ------------------------------------------------------------------

template <class Field>
std::optional<typename Field::value_type> TextRendering::sharedAttribute(const ui::AttributedString& s,
                                                                         Field ui::TextAttributes::*member) {
  std::optional<typename Field::value_type> value;
  bool first = true;
  for (const auto& run : s.runs()) {
    if (first) {
      value = run.attributes.*member;
      first = false;
    } else if (run.attributes.*member != value) {
      return std::nullopt;
    }
  }
  return value;
}

template <class H, class Edit>
H TextRendering::editLeading(H h, Edit edit) {
  if (auto* text = h.mutableLeadingText()) edit(*text);
  return h;
}

template <class H, class Edit>
H TextRendering::editTrailing(H h, Edit edit) {
  if (auto* text = h.mutableTrailingText()) edit(*text);
  return h;
}

template <class H>
H TextRendering::paragraph(std::vector<H> children, const RendererConfiguration& configuration) {
  static const ui::Color label = ui::Color::system(ui::SystemColor::label);
  const ui::TextAttributes edge{.font = configuration.fontGroup.body, .foregroundColor = label};
  if (std::all_of(children.begin(), children.end(), [](const H& child) { return child.isTextLeaf(); })) {
    // Texts only (the common paragraph): the same filling and joining, built
    // in one go; each child's runs are filled in as they are moved, not
    // copied, into the joined text.
    std::size_t length = 1, runs = 1;
    for (H& child : children) {
      length += child.mutableLeadingText()->length();
      runs += child.mutableLeadingText()->runs().size();
    }
    ui::AttributedStringBuilder joined;
    joined.reserve(length, runs);
    for (H& child : children) joined.appendFilled(std::move(*child.mutableLeadingText()), edge);
    joined.append(std::u16string_view(u"\n"), ui::TextAttributes{.font = configuration.fontGroup.body});
    return H::text(std::move(joined).build());
  }
  for (H& child : children) {
    child = editLeading(std::move(child), [&](ui::AttributedString& s) { fillAll(s, edge); });
    // A text leaf's trailing text is its leading text, filled already.
    if (!child.isTextLeaf()) child = editTrailing(std::move(child), [&](ui::AttributedString& s) { fillAll(s, edge); });
  }
  children.push_back(H::text(ui::AttributedString("\n", ui::TextAttributes{.font = configuration.fontGroup.body})));
  return H::merged(std::move(children));
}

template <class H, class Visit>
bool TextRendering::appendInlines(ui::AttributedStringBuilder& into, const markup::Markup& m,
                                  const ui::TextAttributes* fill, Visit visit, std::size_t from, std::size_t to) {
  static const ui::TextAttributes none;
  const ui::TextAttributes& plain = fill ? *fill : none;
  const std::size_t count = std::min(m.childCount(), to);
  for (std::size_t i = from; i < count; ++i) {
    const markup::Markup child = m.child(i);
    switch (child.kind()) {
      case markup::NodeKind::Text: into.append(std::string_view(child.literal()), plain); break;
      case markup::NodeKind::SoftBreak: into.append(std::u16string_view(u" "), plain); break;
      case markup::NodeKind::LineBreak: into.append(std::u16string_view(u"\n"), plain); break;
      default: {
        // A visitor that can write a child straight into the text (with
        // `fill` filled in, as below) does so, without a text of its own.
        if constexpr (std::is_invocable_r_v<bool, Visit&, ui::AttributedStringBuilder&, const markup::Markup&,
                                            const ui::TextAttributes*>) {
          if (visit(into, child, fill)) break;
        }
        H h = visit(child);
        if (!h.isTextLeaf()) return false;
        ui::AttributedString& text = *h.mutableLeadingText();
        if (fill) {
          into.appendFilled(std::move(text), *fill);
        } else {
          into.append(std::move(text));
        }
      }
    }
  }
  return true;
}

template <class H, class Visit>
H TextRendering::inlineParagraph(const markup::Markup& m, const RendererConfiguration& configuration, Visit visit) {
  const std::size_t count = m.childCount();
  if (std::optional<H> text = inlineParagraphPart<H>(m, 0, count, true, configuration, visit)) return std::move(*text);
  std::vector<H> children;
  children.reserve(count);
  for (std::size_t k = 0; k < count; ++k) children.push_back(visit(m.child(k)));
  return paragraph(std::move(children), configuration);
}

template <class H, class Visit>
std::optional<H> TextRendering::inlineParagraphPart(const markup::Markup& m, std::size_t from, std::size_t to,
                                                    bool closes, const RendererConfiguration& configuration,
                                                    Visit visit) {
  static const ui::Color label = ui::Color::system(ui::SystemColor::label);
  const ui::TextAttributes edge{.font = configuration.fontGroup.body, .foregroundColor = label};
  to = std::min(to, m.childCount());
  std::size_t length = 1;
  for (std::size_t i = from; i < to; ++i) {
    const markup::Markup child = m.child(i);
    length += child.kind() == markup::NodeKind::Text ? child.literal().size() : 1;
  }
  ui::AttributedStringBuilder joined;
  joined.reserve(length, to - std::min(from, to) + 1);
  if (!appendInlines<H>(joined, m, &edge, visit, from, to)) return std::nullopt;
  if (closes) joined.append(std::u16string_view(u"\n"), ui::TextAttributes{.font = configuration.fontGroup.body});
  return H::text(std::move(joined).build());
}

template <class H>
H TextRendering::heading(std::vector<H> children, const markup::Markup& heading,
                         const RendererConfiguration& configuration) {
  const auto& fonts = configuration.fontGroup;
  const int level = heading.headingLevel();
  const ui::Font* byLevel[] = {&fonts.h1, &fonts.h2, &fonts.h3, &fonts.h4, &fonts.h5, &fonts.h6};
  const ui::Font font = level >= 1 && level <= 6 ? *byLevel[level - 1] : fonts.body;
  for (H& child : children) {
    child = editLeading(std::move(child), [&](ui::AttributedString& s) { fillAll(s, ui::TextAttributes{.font = font}); });
  }
  H result = editTrailing(H::merged(std::move(children)), [](ui::AttributedString& s) { s.append(std::string_view("\n")); });

  // The leading text is restyled where it is; without one, an empty text
  // takes its place.
  ui::AttributedString* leading = result.mutableLeadingText();
  ui::ParagraphStyle style;
  if (leading) style = sharedAttribute(*leading, &ui::TextAttributes::paragraphStyle).value_or(ui::ParagraphStyle{});
  static constexpr double kMinimumLineHeight[] = {41, 34, 28, 25, 22, 22};
  style.minimumLineHeight = level >= 1 && level <= 6 ? kMinimumLineHeight[level - 1] : 22;
  style.paragraphSpacing = 12;
  auto previous = heading.previousSibling();
  style.paragraphSpacingBefore = previous && previous->kind() == markup::NodeKind::Heading ? 0 : 12;
  if (!leading) return result.withLeadingText(ui::AttributedString());
  setAll(*leading, ui::TextAttributes{.paragraphStyle = style});
  return result;
}

template <class H>
H TextRendering::restyled(std::vector<H> children, const RendererConfiguration& configuration, bool italic) {
  for (H& child : children) {
    child = editLeading(std::move(child), [&](ui::AttributedString& s) {
      const ui::Font base = sharedAttribute(s, &ui::TextAttributes::font).value_or(configuration.fontGroup.body);
      setAll(s, ui::TextAttributes{.font = italic ? base.italic() : base.withWeight(ui::FontWeight::semibold)});
    });
  }
  return H::merged(std::move(children));
}

template <class H, class Locate>
H TextRendering::strikethrough(std::vector<H> children, const markup::Markup& m, std::string_view text,
                               Locate locate) {
  auto range = m.range();
  if (!range) return H::merged(std::move(children));
  auto start = locate(range->lowerBound);
  auto end = locate(range->upperBound);
  // Positions outside the text: the span renders as its plain children.
  if (!start || !end || *end < *start) return H::merged(std::move(children));
  const std::string_view exact = trimmedSpaces(text.substr(*start, *end - *start));
  const std::size_t wideStart = *start > 0 ? *start - 1 : 0;
  const std::size_t wideEnd = std::min(text.size(), *end + 1);
  const std::string_view wide = trimmedSpaces(text.substr(wideStart, wideEnd - wideStart));

  if (wide.size() >= 4 && wide.starts_with("~~") && wide.ends_with("~~")) {
    for (H& child : children) {
      child = editLeading(std::move(child), [](ui::AttributedString& s) {
        const std::optional<ui::Color> color = sharedAttribute(s, &ui::TextAttributes::foregroundColor);
        s.modifyAttributes({0, s.length()}, [&](ui::TextAttributes& run) {
          run.strikethroughStyle = ui::UnderlineStyle::single;
          run.strikethroughColor = color;
        });
      });
    }
  } else if (exact.size() >= 2 && exact.starts_with("~") && exact.ends_with("~") && !children.empty()) {
    children.front() =
        editLeading(std::move(children.front()), [](ui::AttributedString& s) { s.replaceCharacters({0, 0}, "~"); });
    children.back() = editTrailing(std::move(children.back()), [](ui::AttributedString& s) {
      if (s.empty()) {
        s = ui::AttributedString("~");
      } else {
        s.append(std::string_view("~"));
      }
    });
  }
  return H::merged(std::move(children));
}

template <class H>
H TextRendering::link(std::vector<H> children, const markup::Markup& m, const RendererConfiguration& configuration) {
  for (const H& child : children) {
    if (!child.isTextLeaf()) return H::merged(std::move(children));
  }
  LinkAttributer attributer(configuration.inlineCodeTintColor, configuration.fontGroup.body);
  return H::text(attributer.visit(m));
}

template <class H, class Item, class MarkerWidth, class Indent>
H TextRendering::list(const markup::Markup& list, bool ordered, const RendererConfiguration& configuration, Item item,
                      MarkerWidth markerWidth, Indent indent) {
  const double t = configuration.listIndent;
  const double depth = list.listDepth();
  const std::size_t count = list.childCount();
  auto markerOf = [&](std::size_t number) {
    return ordered ? std::to_string(number) + ".  " : configuration.unorderedListBullet + "  ";
  };
  const double widest = markerWidth(markerOf(count));  // the widest number, or the bullet
  const double head = widest + t * depth + 8;
  const ui::TextAttributes markerAttributes{.font = ui::Font::preferred(ui::TextStyle::body),
                                            .foregroundColor = ui::Color::system(ui::SystemColor::label)};

  // The styles are the same for every item but an ordered item's marker
  // style, which follows its marker's width: each is made once.
  const ui::TextAttributes continuation{.paragraphStyle = listStyle(head, head, t + 8, t)};
  std::optional<double> markerStyleWidth;
  ui::TextAttributes marking;

  ui::TextAttributes markerMarking;  // markerAttributes with `marking` filled in
  auto markerStyle = [&](double w) {
    if (markerStyleWidth == w) return;
    markerStyleWidth = w;
    marking.paragraphStyle =
        ordered ? listStyle(widest - w + 8, head, t + widest - w + 8, t) : listStyle(8, head, t + 8, t);
    markerMarking = markerAttributes;
    markerMarking.merge(marking, ui::MergePolicy::keepCurrent);
  };
  const std::size_t tabs = static_cast<std::size_t>(depth);
  std::vector<H> contents;
  contents.reserve(count);
  for (std::size_t i = 0; i < count; ++i) contents.push_back(item(i));

  std::vector<H> items;
  items.reserve(count);
  for (std::size_t i = 0; i < count;) {
    if (contents[i].isTextLeaf()) {
      // Items that render as texts, one after another, are written into one
      // text (made as large as they are): the tabs, the marker and the text
      // of each, filled in with its marker style as they are appended, the
      // text's inner line feeds made line separators first (the tabs and
      // marker hold none). Joining their texts, each filled in, gives the
      // same.
      std::size_t end = i, units = 0, runs = 0;
      for (; end < count && contents[end].isTextLeaf(); ++end) {
        units += tabs + markerOf(end + 1).size() + contents[end].textLeaf()->length();
        runs += 2 + contents[end].textLeaf()->runs().size();
      }
      ui::AttributedStringBuilder texts;
      texts.reserve(units, runs);
      for (; i < end; ++i) {
        const std::string marker = markerOf(i + 1);
        markerStyle(ordered ? markerWidth(marker) : widest);
        ui::AttributedString& text = *contents[i].mutableLeadingText();
        replaceInnerLineFeeds(text);
        texts.append(std::u16string(tabs, u'\t'), marking);
        texts.append(std::string_view(marker), markerMarking);
        texts.appendFilled(std::move(text), marking);
      }
      items.push_back(H::text(std::move(texts).build()));
      continue;
    }
    const std::string marker = markerOf(i + 1);
    markerStyle(ordered ? markerWidth(marker) : widest);
    ui::AttributedString prefix(std::string(tabs, '\t'));
    prefix.append(ui::AttributedString(marker, markerAttributes));
    std::vector<H> parts;
    parts.reserve(2);
    parts.push_back(H::text(std::move(prefix)));
    parts.push_back(std::move(contents[i]));
    H r = H::merged(std::move(parts));
    if (auto* leading = r.mutableLeadingText()) {
      replaceInnerLineFeeds(*leading);
      leading->fillAttributes(marking, {0, leading->length()});
    }
    if (auto* trailing = r.mutableTrailingText()) {
      replaceInnerLineFeeds(*trailing);
      trailing->fillAttributes(continuation, {0, trailing->length()});
    }
    indent(r, depth == 0 ? widest + 8 : t);
    items.push_back(std::move(r));
    ++i;
  }
  return H::merged(std::move(items));
}

}  // namespace zorb::markdown
