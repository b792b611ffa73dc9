/*
 * Builds a LegacyViewHierarchy from a parsed markdown tree, bottom up: a node's children are
 * rendered first and their hierarchies are then edited and merged. Plain text, breaks and inline
 * HTML start without attributes, so the enclosing emphasis, paragraph or heading can supply fonts
 * and colours afterwards. Links whose children are all text are handed to LinkAttributer, and
 * inline code that holds a formula goes through the typesetter. Strikethrough also reads the
 * markdown source again through textIndex, so text_ must be the very text the tree's source
 * locations refer to.
 */
#include "app/markdown/less_old_renderer.h"

#include "app/markdown/link_attributer.h"
#include "app/markdown/markdown_log.h"
#include "app/markdown/renderer.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/text/reference_text_measurer.h"

namespace zorb::markdown {

using markup::Markup;
using ui::AttributedString;
using ui::TextAttributes;
using H = LegacyViewHierarchy;

namespace {

bool isSpaceOrNewline(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The result points into the storage of `s` and is valid only as long as that is. Input made only
// of whitespace gives an empty view.
std::string_view trimmedView(std::string_view s) {
  while (!s.empty() && isSpaceOrNewline(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpaceOrNewline(s.back())) s.remove_suffix(1);
  return s;
}

// The attribute all runs of `s` share, if they share one.
template <class T>
std::optional<T> sharedAttribute(const AttributedString& s, std::optional<T> TextAttributes::*member) {
  std::optional<T> value;
  // Tells "no run seen yet" from "the first run has no value". Without it, an unset first run
  // followed by a red one would report red as shared. An empty string, runs that differ and runs
  // that all lack the attribute give nullopt alike.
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

// Edits the leading text in place and hands the hierarchy back; one without leading text passes
// through unchanged, so callers need no check.
template <class Edit>
H editLeading(H h, Edit edit) {
  if (auto* text = h.mutableLeadingText()) edit(*text);
  return h;
}

template <class Edit>
H editTrailing(H h, Edit edit) {
  if (auto* text = h.mutableTrailingText()) edit(*text);
  return h;
}

void fillAll(AttributedString& s, const TextAttributes& a) { s.fillAttributes(a, {0, s.length()}); }
void setAll(AttributedString& s, const TextAttributes& a) { s.addAttributes(a, {0, s.length()}); }

}  // namespace

LessOldRenderer::LessOldRenderer(std::string text, RendererConfiguration configuration,
                                 std::shared_ptr<const BlockDirectiveRenderer> blockDirectiveRenderer,
                                 LegacyRenderServices services, std::function<void(std::string)> interactiveEditHandler)
    : text_(std::move(text)),
      configuration_(std::move(configuration)),
      blockDirectiveRenderer_(std::move(blockDirectiveRenderer)),
      services_(std::move(services)),
      interactiveEditHandler_(std::move(interactiveEditHandler)) {
  // A caller may leave the measurer null; from here on services_ holds one.
  if (!services_.measurer) services_.measurer = std::make_shared<ui::ReferenceTextMeasurer>();
}

std::optional<std::size_t> LessOldRenderer::textIndex(const markup::SourceLocation& location) const {
  if (location.line < 1 || location.column < 1) return std::nullopt;
  // Lines end at "\n", "\r" or "\r\n", the breaks the parser counts.
  std::size_t lineStart = 0;
  for (int line = 1; line < location.line; ++line) {
    std::size_t end = text_.find_first_of("\r\n", lineStart);
    if (end == std::string::npos) return std::nullopt;
    lineStart = end + ((text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') ? 2 : 1);
  }
  std::size_t index = lineStart + static_cast<std::size_t>(location.column - 1);
  // An index equal to the size is allowed, because the exclusive end of a range may sit just past
  // the last byte.
  if (index > text_.size()) return std::nullopt;
  // Inside a UTF-8 sequence is no character boundary.
  if (index < text_.size() && (static_cast<unsigned char>(text_[index]) & 0xC0) == 0x80) return std::nullopt;
  return index;
}

H LessOldRenderer::defaultVisit(const Markup& m) { return mergedChildren(m); }

H LessOldRenderer::visitText(const Markup& m) { return H::text(AttributedString(m.literal())); }
H LessOldRenderer::visitSoftBreak(const Markup&) { return H::text(AttributedString(" ")); }
H LessOldRenderer::visitLineBreak(const Markup&) { return H::text(AttributedString("\n")); }
H LessOldRenderer::visitImage(const Markup&) { return H::text(AttributedString("[Image]")); }
H LessOldRenderer::visitInlineHTML(const Markup& m) { return H::text(AttributedString(m.literal())); }

// A formula that typesets becomes an image attachment. If typesetting fails, the error is logged
// and control falls through to the ordinary code style, so the reader still sees the source.
H LessOldRenderer::visitInlineCode(const Markup& m) {
  const std::string& code = m.literal();
  if (auto formula = inlineLaTeXText(code)) {
    const double scale = configuration_.svgImageScale * configuration_.svgImageScaleMultiplier;
    Result<SVG> svg = services_.typesetter.typesetInline(*formula, scale);
    if (svg.ok()) {
      ui::Image image = svg->renderImage(scale).withRenderingMode(ui::ImageRenderingMode::alwaysTemplate);
      AttributedString s = AttributedString::withAttachment(ui::TextAttachment{image, {}});
      // The vertical offset is multiplied by the same scale as the image, which keeps the formula
      // on the baseline at other sizes. The formula's source serves as the description of the
      // picture.
      setAll(s, TextAttributes{.baselineOffset = scale * svg->verticalAlign, .alternateDescription = *formula});
      return H::text(std::move(s));
    }
    markdownLog("Inline LaTeX warning: " + svg.error().describe(), MarkdownLogLevel::warning);
  }
  return H::text(AttributedString(
      code, TextAttributes{.font = configuration_.fontGroup.inlineCode, .foregroundColor = configuration_.inlineCodeTintColor}));
}

// Starts from the font a child already has, so nested styles add up: for strong text inside
// emphasis, italic() is applied to the semibold font, not to the body font. A child with no font
// yet, or with mixed fonts, starts from the body font. Children are handled one at a time, so a
// mixed child does not affect its siblings.
H LessOldRenderer::restyledChildren(const Markup& m, bool italic) {
  std::vector<H> children;
  for (H& child : visitChildren(m)) {
    children.push_back(editLeading(std::move(child), [&](AttributedString& s) {
      const ui::Font base = sharedAttribute(s, &TextAttributes::font).value_or(configuration_.fontGroup.body);
      setAll(s, TextAttributes{.font = italic ? base.italic() : base.withWeight(ui::FontWeight::semibold)});
    }));
  }
  return H::merged(std::move(children));
}

H LessOldRenderer::visitEmphasis(const Markup& m) { return restyledChildren(m, true); }
H LessOldRenderer::visitStrong(const Markup& m) { return restyledChildren(m, false); }

// Decides from the source whether the node was written with two tildes or one: "~~x~~" is struck
// through, while "~x~" gets its tildes back as plain text. Without a usable source range the
// children are returned unstyled.
H LessOldRenderer::visitStrikethrough(const Markup& m) {
  std::vector<H> children = visitChildren(m);
  auto range = m.range();
  if (!range) return H::merged(std::move(children));
  auto start = textIndex(range->lowerBound);
  auto end = textIndex(range->upperBound);
  if (!start || !end || *end < *start) return H::merged(std::move(children));
  const std::string_view all(text_);
  const std::string_view exact = trimmedView(all.substr(*start, *end - *start));
  // One more byte on each side, clamped to the text, catches a range that covers only the inner
  // "~x~" of "~~x~~". A neighbouring space or newline taken in this way is trimmed off again.
  const std::size_t wideStart = *start > 0 ? *start - 1 : 0;
  const std::size_t wideEnd = std::min(all.size(), *end + 1);
  const std::string_view wide = trimmedView(all.substr(wideStart, wideEnd - wideStart));

  // This test must come before the single-tilde one, which "~~x~~" would also pass. The minimum of
  // four keeps a tilde from counting as both opening and closing mark, as it would in "~~~".
  if (wide.size() >= 4 && wide.starts_with("~~") && wide.ends_with("~~")) {
    for (H& child : children) {
      child = editLeading(std::move(child), [](AttributedString& s) {
        const std::optional<ui::Color> color = sharedAttribute(s, &TextAttributes::foregroundColor);
        s.modifyAttributes({0, s.length()}, [&](TextAttributes& run) {
          run.strikethroughStyle = ui::UnderlineStyle::single;
          run.strikethroughColor = color;
        });
      });
    }
  } else if (exact.size() >= 2 && exact.starts_with("~") && exact.ends_with("~") && !children.empty()) {
    // With a single child both edits land on the same text: "x" becomes "~x", then "~x~".
    children.front() = editLeading(std::move(children.front()), [](AttributedString& s) { s.replaceCharacters({0, 0}, "~"); });
    children.back() = editLeading(std::move(children.back()), [](AttributedString& s) {
      if (s.empty()) {
        s = AttributedString("~");
      } else {
        s.append(std::string_view("~"));
      }
    });
  }
  return H::merged(std::move(children));
}

H LessOldRenderer::visitLink(const Markup& m) {
  std::vector<H> children = visitChildren(m);
  // The rendered children serve only to check that the link is all text. If one is not, they are
  // merged and returned without a link attribute; otherwise they are dropped and LinkAttributer
  // renders the node afresh.
  for (const H& child : children) {
    if (!child.isTextLeaf()) return H::merged(std::move(children));
  }
  LinkAttributer attributer(configuration_.inlineCodeTintColor, configuration_.fontGroup.body);
  return H::text(attributer.visit(m));
}

H LessOldRenderer::visitParagraph(const Markup& m) {
  static const ui::Color label = ui::Color::system(ui::SystemColor::label);
  const TextAttributes body{.font = configuration_.fontGroup.body, .foregroundColor = label};
  std::vector<H> children;
  for (H& child : visitChildren(m)) {
    H h = editLeading(std::move(child), [&](AttributedString& s) { fillAll(s, body); });
    children.push_back(editTrailing(std::move(h), [&](AttributedString& s) { fillAll(s, body); }));
  }
  children.push_back(H::text(AttributedString("\n", TextAttributes{.font = configuration_.fontGroup.body})));
  return H::merged(std::move(children));
}

// Levels outside 1 to 6 take the body font and a minimum line height of 22.
H LessOldRenderer::visitHeading(const Markup& m) {
  const auto& fonts = configuration_.fontGroup;
  const int level = m.headingLevel();
  const ui::Font* byLevel[] = {&fonts.h1, &fonts.h2, &fonts.h3, &fonts.h4, &fonts.h5, &fonts.h6};
  const ui::Font font = level >= 1 && level <= 6 ? *byLevel[level - 1] : fonts.body;
  std::vector<H> children;
  for (H& child : visitChildren(m)) {
    children.push_back(editLeading(std::move(child), [&](AttributedString& s) { fillAll(s, TextAttributes{.font = font}); }));
  }
  // The newline goes in before the leading text is read below, so where leading and trailing text
  // are the same string, the paragraph style covers the newline too.
  H result = editTrailing(H::merged(std::move(children)), [](AttributedString& s) { s.append(std::string_view("\n")); });

  AttributedString leading = result.leadingText().value_or(AttributedString());
  // Starting from a style the runs already share keeps its other settings; only the line height
  // and spacings are overwritten.
  ui::ParagraphStyle style = sharedAttribute(leading, &TextAttributes::paragraphStyle).value_or(ui::ParagraphStyle{});
  static constexpr double kMinimumLineHeight[] = {41, 34, 28, 25, 22, 22};
  style.minimumLineHeight = level >= 1 && level <= 6 ? kMinimumLineHeight[level - 1] : 22;
  style.paragraphSpacing = 12;
  auto previous = m.previousSibling();
  // Directly after another heading no space is added before, leaving the 12 that heading sets
  // after itself.
  style.paragraphSpacingBefore = previous && previous->kind() == markup::NodeKind::Heading ? 0 : 12;
  setAll(leading, TextAttributes{.paragraphStyle = style});
  return result.replacingLeadingText(std::move(leading));
}

H LessOldRenderer::visitThematicBreak(const Markup&) {
  ui::ParagraphStyle style;
  // Equal minimum and maximum pin the line at 44, whatever the empty image would measure.
  style.minimumLineHeight = 44;
  style.maximumLineHeight = 44;
  AttributedString rule = AttributedString::withAttachment(
      ui::TextAttachment{ui::Image(), {}},
      TextAttributes{.paragraphStyle = style, .alternateDescription = "", .textItemTag = "hr"});
  rule.append(AttributedString("\n"));
  return H::text(std::move(rule));
}

}  // namespace zorb::markdown
