/*
 * Turns a markdown tree into a ViewHierarchy of attributed text and view components. A container
 * visit renders its children first, edits the leading or trailing text of each result, and merges
 * them in order. Inline visits set their own attributes early; paragraphs and headings then fill
 * in fonts and colours around them. The source text is kept beside the tree because
 * visitStrikethrough has to look up the characters a node came from. The typesetter and the
 * configuration are consulted along the way for formulas, fonts and tints.
 */
#include "app/markdown/renderer.h"

#include "app/markdown/link_attributer.h"
#include "app/markdown/markdown_log.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/text/reference_text_measurer.h"

namespace zorb::markdown {

using markup::Markup;
using ui::AttributedString;
using ui::TextAttributes;

namespace {

bool isSpaceOrNewline(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Returns a view into the argument's characters, so the source must outlive it. Blank input gives
// an empty view.
std::string_view trimmedView(std::string_view s) {
  while (!s.empty() && isSpaceOrNewline(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpaceOrNewline(s.back())) s.remove_suffix(1);
  return s;
}

// The attribute's value when every run agrees on it. Optionals are compared, so a run without the
// attribute differs from one that has it. Mixed values, an attribute set nowhere and a string
// without runs all give none, and callers supply a fallback for these cases.
template <class T>
std::optional<T> sharedAttribute(const AttributedString& s, std::optional<T> TextAttributes::*member) {
  std::optional<T> value;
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

// Two ways to cover a whole string: fillAll supplies attributes behind those the inline visits
// have set, setAll puts its attributes over them.
void fillAll(AttributedString& s, const TextAttributes& a) { s.fillAttributes(a, {0, s.length()}); }
void setAll(AttributedString& s, const TextAttributes& a) { s.addAttributes(a, {0, s.length()}); }

// Applies `edit` in place to the leading (trailing) text of `h`: a text
// leaf's whole text; nothing for a view leaf or an absent text.
template <class Edit>
ViewHierarchy editLeading(ViewHierarchy h, Edit edit) {
  if (auto* text = h.mutableLeadingText()) edit(*text);
  return h;
}

template <class Edit>
ViewHierarchy editTrailing(ViewHierarchy h, Edit edit) {
  if (auto* text = h.mutableTrailingText()) edit(*text);
  return h;
}

}  // namespace

std::optional<std::string> inlineLaTeXText(std::string_view code) {
  // The delimiters may overlap ("$" alone begins and ends with "$"): the
  // formula is then empty.
  auto between = [&](std::string_view open, std::string_view close) -> std::optional<std::string> {
    if (!code.starts_with(open) || !code.ends_with(close)) return std::nullopt;
    // "$$$" begins and ends with "$$" but has three characters where the delimiters need four. The
    // unsigned length computed below would wrap around without this check.
    if (code.size() < open.size() + close.size()) return std::string();
    return std::string(code.substr(open.size(), code.size() - open.size() - close.size()));
  };
  // "$$" has to be tried before "$", or "$$x$$" would give "$x$" instead of "x".
  if (auto f = between("$$", "$$")) return f;
  if (auto f = between("$", "$")) return f;
  if (auto f = between("\\(", "\\)")) return f;
  if (auto f = between("\\[", "\\]")) return f;
  return std::nullopt;
}

std::optional<BlockLaTeX> blockLaTeXText(std::string_view code) {
  static constexpr std::string_view kComplete = "\\]ZORB_BLOCK_LATEX";
  static constexpr std::string_view kStreaming = "\\]ZORB_BLOCK_LATEX_TEMP";
  if (!code.starts_with("\\[")) return std::nullopt;
  for (auto [ending, complete] : {std::pair{kComplete, true}, std::pair{kStreaming, false}}) {
    if (code.size() >= 2 + ending.size() && code.ends_with(ending)) {
      // "\[x\]ZORB_BLOCK_LATEX" gives "x" as complete, and the same text ending in "_TEMP" gives
      // "x" as still streaming. Neither ending is a suffix of the other, so the order of the two
      // tests does not matter.
      return BlockLaTeX{std::string(code.substr(2, code.size() - 2 - ending.size())), complete};
    }
  }
  return std::nullopt;
}

Renderer::Renderer(std::string text, RendererConfiguration configuration, RendererServices services,
                   std::function<void(std::string)> interactiveEditHandler)
    : text_(std::move(text)),
      configuration_(std::move(configuration)),
      services_(std::move(services)),
      interactiveEditHandler_(std::move(interactiveEditHandler)) {
  // After construction the measurer is set, whether or not the caller passed one.
  if (!services_.measurer) services_.measurer = std::make_shared<ui::ReferenceTextMeasurer>();
}

std::optional<std::size_t> Renderer::sourceIndex(const markup::SourceLocation& location) const {
  if (location.line < 1 || location.column < 1) return std::nullopt;
  // Lines end at "\n", "\r" or "\r\n", the breaks the parser counts.
  std::size_t lineStart = 0;
  for (int line = 1; line < location.line; ++line) {
    std::size_t end = text_.find_first_of("\r\n", lineStart);
    // The text has fewer lines than the location asks for.
    if (end == std::string::npos) return std::nullopt;
    lineStart = end + ((text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') ? 2 : 1);
  }
  std::size_t index = lineStart + static_cast<std::size_t>(location.column - 1);
  // An offset equal to the size is accepted, since the upper end of a range may lie just past the
  // last character.
  if (index > text_.size()) return std::nullopt;
  return index;
}

// Node kinds without a visit of their own contribute just their children, merged.
ViewHierarchy Renderer::defaultVisit(const Markup& m) { return mergedChildren(m); }

// No font or colour is set here, so that the enclosing emphasis, paragraph or heading can supply
// them.
ViewHierarchy Renderer::visitText(const Markup& m) { return ViewHierarchy::text(AttributedString(m.literal())); }
ViewHierarchy Renderer::visitSoftBreak(const Markup&) { return ViewHierarchy::text(AttributedString(" ")); }
ViewHierarchy Renderer::visitLineBreak(const Markup&) { return ViewHierarchy::text(AttributedString("\n")); }
ViewHierarchy Renderer::visitInlineHTML(const Markup& m) { return ViewHierarchy::text(AttributedString(m.literal())); }
ViewHierarchy Renderer::visitImage(const Markup&) { return ViewHierarchy::text(AttributedString("[Image]")); }

ViewHierarchy Renderer::visitParagraph(const Markup& m) {
  static const ui::Color label = ui::Color::system(ui::SystemColor::label);
  const TextAttributes edge{.font = configuration_.fontGroup.body, .foregroundColor = label};
  std::vector<ViewHierarchy> children;
  for (ViewHierarchy& child : visitChildren(m)) {
    // A child that mixes text and views has separate leading and trailing texts, so both ends are
    // filled. In a plain text leaf they are the same text, and the second fill repeats the first.
    ViewHierarchy h = editLeading(std::move(child), [&](AttributedString& s) { fillAll(s, edge); });
    children.push_back(editTrailing(std::move(h), [&](AttributedString& s) { fillAll(s, edge); }));
  }
  // The newline is a child of its own, so a paragraph that is empty or ends in a view still gets
  // one.
  children.push_back(ViewHierarchy::text(AttributedString("\n", TextAttributes{.font = configuration_.fontGroup.body})));
  return ViewHierarchy::merged(children);
}

ViewHierarchy Renderer::visitHeading(const Markup& m) {
  const auto& fonts = configuration_.fontGroup;
  const int level = m.headingLevel();
  const ui::Font* byLevel[] = {&fonts.h1, &fonts.h2, &fonts.h3, &fonts.h4, &fonts.h5, &fonts.h6};
  // A level outside 1 to 6 takes the body font, and the line height below falls back to 22 in the
  // same way.
  const ui::Font font = level >= 1 && level <= 6 ? *byLevel[level - 1] : fonts.body;
  std::vector<ViewHierarchy> children;
  for (ViewHierarchy& child : visitChildren(m)) {
    children.push_back(editLeading(std::move(child), [&](AttributedString& s) { fillAll(s, TextAttributes{.font = font}); }));
  }
  ViewHierarchy result = ViewHierarchy::merged(children);
  // Appended after merging, so the heading gets one newline and not one per child. A heading
  // without trailing text gets none.
  result = editTrailing(std::move(result), [](AttributedString& s) { s.append(std::string_view("\n")); });

  AttributedString leading = result.leadingText().value_or(AttributedString());
  // A paragraph style shared by the whole text is the starting point, so its other settings
  // survive; otherwise a default style is used.
  ui::ParagraphStyle style = sharedAttribute(leading, &TextAttributes::paragraphStyle).value_or(ui::ParagraphStyle{});
  static constexpr double kMinimumLineHeight[] = {41, 34, 28, 25, 22, 22};
  style.minimumLineHeight = level >= 1 && level <= 6 ? kMinimumLineHeight[level - 1] : 22;
  style.paragraphSpacing = 12;
  auto previous = m.previousSibling();
  // Between two headings in a row the gap is the first one's 12 after plus 0 before the second,
  // instead of 12 + 12 = 24.
  style.paragraphSpacingBefore = previous && previous->kind() == markup::NodeKind::Heading ? 0 : 12;
  // Runs after the newline was appended, so in a heading that is one text the newline carries the
  // style as well.
  setAll(leading, TextAttributes{.paragraphStyle = style});
  // The leading text was edited as a copy and has to be put back into the hierarchy.
  return result.withLeadingText(std::move(leading));
}

ViewHierarchy Renderer::visitEmphasis(const Markup& m) {
  std::vector<ViewHierarchy> children;
  for (ViewHierarchy& child : visitChildren(m)) {
    children.push_back(editLeading(std::move(child), [&](AttributedString& s) {
      // Italic is derived from the child's own font, so a strong child keeps its semibold font as
      // the base. Plain text has no font yet, and a child with mixed fonts has no shared one; both
      // start from the body font.
      ui::Font base = sharedAttribute(s, &TextAttributes::font).value_or(configuration_.fontGroup.body);
      setAll(s, TextAttributes{.font = base.italic()});
    }));
  }
  return ViewHierarchy::merged(children);
}

ViewHierarchy Renderer::visitStrong(const Markup& m) {
  std::vector<ViewHierarchy> children;
  for (ViewHierarchy& child : visitChildren(m)) {
    children.push_back(editLeading(std::move(child), [&](AttributedString& s) {
      // The base font is chosen per child as in visitEmphasis, so an italic child is the base for
      // its own semibold font while its plain neighbours start from body.
      ui::Font base = sharedAttribute(s, &TextAttributes::font).value_or(configuration_.fontGroup.body);
      setAll(s, TextAttributes{.font = base.withWeight(ui::FontWeight::semibold)});
    }));
  }
  return ViewHierarchy::merged(children);
}

// Decides from the source whether the span was written with two tildes or one. Two tildes strike
// the text through; a single pair is not treated as strikethrough, and its tildes are put back as
// ordinary characters.
ViewHierarchy Renderer::visitStrikethrough(const Markup& m) {
  std::vector<ViewHierarchy> children = visitChildren(m);
  auto range = m.range();
  if (!range) return ViewHierarchy::merged(children);
  auto start = sourceIndex(range->lowerBound);
  auto end = sourceIndex(range->upperBound);
  // Positions outside the text: the span renders as its plain children.
  if (!start || !end || *end < *start) return ViewHierarchy::merged(children);
  std::string_view all(text_);
  std::string_view exact = trimmedView(all.substr(*start, *end - *start));
  // The range is widened by one character on each side, clamped to the text. For "~~a~~" with a
  // range of 1 to 4, exact is "~a~" and wide is "~~a~~". For " ~a~ " with the same range, wide
  // trims back to "~a~" and the single-tilde case applies.
  std::size_t wideStart = *start > 0 ? *start - 1 : 0;
  std::size_t wideEnd = std::min(all.size(), *end + 1);
  std::string_view wide = trimmedView(all.substr(wideStart, wideEnd - wideStart));

  // The minimum of four keeps "~~~" from matching with the same middle tilde counted in both
  // delimiters.
  if (wide.size() >= 4 && wide.starts_with("~~") && wide.ends_with("~~")) {
    for (ViewHierarchy& child : children) {
      child = editLeading(std::move(child), [](AttributedString& s) {
        TextAttributes a;
        a.strikethroughStyle = ui::UnderlineStyle::single;
        // The line takes the text's colour when the whole text shares one.
        a.strikethroughColor = sharedAttribute(s, &TextAttributes::foregroundColor);
        if (!a.strikethroughColor) {
          // Without one shared colour, each run is edited directly, since this also clears a line
          // colour that an inner span may have set.
          s.modifyAttributes({0, s.length()}, [](TextAttributes& run) {
            run.strikethroughStyle = ui::UnderlineStyle::single;
            run.strikethroughColor.reset();
          });
        } else {
          setAll(s, a);
        }
      });
    }
  } else if (exact.size() >= 2 && exact.starts_with("~") && exact.ends_with("~") && !children.empty()) {
    // The first and last child may be the same one; the edits run one after the other, so "a"
    // becomes "~a" and then "~a~". The check for empty children above is what makes front() and
    // back() valid.
    children.front() = editLeading(std::move(children.front()), [](AttributedString& s) { s.replaceCharacters({0, 0}, "~"); });
    children.back() = editTrailing(std::move(children.back()), [](AttributedString& s) {
      if (s.empty()) {
        s = AttributedString("~");
      } else {
        s.append(std::string_view("~"));
      }
    });
  }
  return ViewHierarchy::merged(children);
}

ViewHierarchy Renderer::visitInlineCode(const Markup& m) {
  const std::string& code = m.literal();
  if (auto formula = inlineLaTeXText(code)) {
    // With the default settings this is 1.0 * 0.12 = 0.12.
    const double scale = configuration_.svgImageScale * configuration_.svgImageScaleMultiplier;
    Result<SVG> svg = services_.typesetter.typesetInline(*formula, scale);
    if (svg.ok()) {
      // Template mode lets the formula be drawn in the text's colour instead of its own.
      ui::Image image = svg->renderImage(scale).withRenderingMode(ui::ImageRenderingMode::alwaysTemplate);
      AttributedString s = AttributedString::withAttachment(ui::TextAttachment{image, {}});
      // The vertical alignment is multiplied by the same scale as the image, so the formula stays
      // on the baseline at any size. The formula's source serves as its description.
      setAll(s, TextAttributes{.baselineOffset = scale * svg->verticalAlign, .alternateDescription = *formula});
      return ViewHierarchy::text(std::move(s));
    }
    markdownLog("Inline LaTeX warning: " + svg.error().describe(), MarkdownLogLevel::warning);
  }
  // Reached for ordinary code and for a formula that failed to typeset. The latter shows its full
  // source with the delimiters, because the original literal is used and not the extracted
  // formula.
  return ViewHierarchy::text(AttributedString(
      code, TextAttributes{.font = configuration_.fontGroup.inlineCode, .foregroundColor = configuration_.inlineCodeTintColor}));
}

ViewHierarchy Renderer::visitLink(const Markup& m) {
  std::vector<ViewHierarchy> children = visitChildren(m);
  for (const ViewHierarchy& child : children) {
    // A link that contains a view cannot become one attributed string, so its children are
    // returned as they are, without the link target.
    if (!child.isTextLeaf()) return ViewHierarchy::merged(children);
  }
  LinkAttributer attributer(configuration_.inlineCodeTintColor, configuration_.fontGroup.body);
  // The attributer visits the node again from the start; the children rendered above served just
  // for the check.
  return ViewHierarchy::text(attributer.visit(m));
}

ViewHierarchy Renderer::visitThematicBreak(const Markup&) {
  ui::ParagraphStyle style;
  // Equal minimum and maximum fix the line at 44 points, whatever the size of the empty
  // attachment.
  style.minimumLineHeight = 44;
  style.maximumLineHeight = 44;
  // The rule is an attachment with an empty image, marked by the "hr" tag so that it can be
  // recognised in the text. The newline added below has none of these attributes.
  AttributedString rule = AttributedString::withAttachment(
      ui::TextAttachment{ui::Image(), {}},
      TextAttributes{.paragraphStyle = style, .alternateDescription = "", .textItemTag = "hr"});
  rule.append(AttributedString("\n"));
  return ViewHierarchy::text(std::move(rule));
}

ViewHierarchy Renderer::visitHTMLBlock(const Markup& m) {
  // The markup is shown as literal text in a view of its own and is not interpreted.
  return ViewHierarchy::view({ViewComponent{component::Text{AttributedString(m.literal())}, 0}});
}

ViewHierarchy Renderer::visitBlockDirective(const Markup&) {
  // The directive's content is not visited; a placeholder component takes its place.
  return ViewHierarchy::view({ViewComponent{component::Unsupported{}, 0}});
}

}  // namespace zorb::markdown
