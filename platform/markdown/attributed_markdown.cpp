/*
 * Turns a parsed markdown tree into styled text by one depth-first walk that appends runs to a
 * single output string. A Style is passed down by value, so what a node changes reaches its own
 * children and is gone for its siblings; attributesFor turns it into text attributes when a run is
 * appended. Whole documents go through the block methods, which open blocks on new lines and hand
 * their content to the inline ones. Inline text is instead cut into lines, each escaped, parsed
 * and walked through the inline methods alone, with the typed text as the fallback.
 */
#include "platform/markdown/attributed_markdown.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace zorb::markup {

namespace {

struct Style {
  double size = 15;
  bool bold = false;
  bool italic = false;
  bool code = false;
  bool strike = false;
  std::optional<std::string> link;
  ui::TextAttributes base;
  // Plain runs carry a font of `size` (whole documents) or none (inline).
  bool sized = true;
};

// Runs over a base font (inline mode) keep it, changing only its traits;
// plain runs without one keep no font, so the text's own font applies.
ui::TextAttributes attributesFor(const Style& s) {
  // Starts from the base, so attributes the style says nothing about, and a link or strikethrough
  // already in it, pass through.
  ui::TextAttributes a = s.base;
  std::optional<ui::Font> font = a.font;
  if (s.code) {
    // The one-point reduction for code is taken here only from a base font's size. Without one the
    // visitor has already lowered `size`, and doing both would shrink code twice. A size of 17
    // gives 16 point code either way.
    font = ui::Font::monospacedSystemFont(font ? std::max(1.0, font->pointSize() - 1) : s.size);
  } else if (!font && (s.sized || s.bold || s.italic)) {
    // In inline mode without a base font `sized` is false: plain runs get no font, while bold or
    // italic ones need one to carry the trait.
    font = ui::Font::systemFont(s.size);
  }
  // Traits are applied after the font is chosen, so bold or italic code is monospaced and keeps
  // them.
  if (font && s.bold) font = font->bold();
  if (font && s.italic) font = font->italic();
  a.font = font;
  if (s.strike) a.strikethroughStyle = ui::UnderlineStyle::single;
  if (s.link) a.link = s.link;
  return a;
}

double headingScale(int level) {
  static const double scales[] = {1.6, 1.4, 1.25, 1.1, 1.0, 0.9};
  // Levels outside 1 to 6 are clamped before indexing, so 0 scales as 1 and 9 as 6. With a base
  // size of 15, level 2 gives 21 points.
  return scales[std::clamp(level, 1, 6) - 1];
}

class Visitor {
 public:
  explicit Visitor(ui::AttributedString& out) : out_(out) {}

  void inlines(const Markup& node, Style style) {
    for (const Markup& child : node.children()) inlineNode(child, style);
  }

  void inlineNode(const Markup& node, Style style) {
    switch (node.kind()) {
      case NodeKind::Text:
      case NodeKind::InlineHTML:
        out_.append(ui::AttributedString(node.literal(), attributesFor(style)));
        break;
      case NodeKind::InlineCode:
        style.code = true;
        if (!style.base.font) style.size = std::max(1.0, style.size - 1);
        out_.append(ui::AttributedString(node.literal(), attributesFor(style)));
        break;
      case NodeKind::SoftBreak:
        // A line wrap inside a source paragraph only separates words, so it becomes a space.
        out_.append(ui::AttributedString(" ", attributesFor(style)));
        break;
      case NodeKind::LineBreak:
        out_.append(ui::AttributedString("\n", attributesFor(style)));
        break;
      case NodeKind::Emphasis:
        style.italic = true;
        inlines(node, style);
        break;
      case NodeKind::Strong:
        style.bold = true;
        inlines(node, style);
        break;
      case NodeKind::Strikethrough:
        style.strike = true;
        inlines(node, style);
        break;
      case NodeKind::Link:
        style.link = node.destination();
        inlines(node, style);
        break;
      case NodeKind::Image:
        // An image shows the inline content under it, its description; the destination is not
        // used.
        inlines(node, style);
        break;
      default:
        // Anything else inline shows its text.
        out_.append(ui::AttributedString(node.plainText(), attributesFor(style)));
        break;
    }
  }

  void blocks(const Markup& node, const Style& style, int indent) {
    for (const Markup& child : node.children()) block(child, style, indent);
  }

  void block(const Markup& node, Style style, int indent) {
    switch (node.kind()) {
      case NodeKind::Paragraph:
        startBlock(indent);
        inlines(node, style);
        break;
      case NodeKind::Heading:
        startBlock(indent);
        style.bold = true;
        // Scaled before the children are visited, so inline code in a heading ends up one point
        // below the heading's size, not the body text's.
        style.size = style.size * headingScale(node.headingLevel());
        inlines(node, style);
        break;
      case NodeKind::CodeBlock:
      case NodeKind::HTMLBlock: {
        startBlock(indent);
        // Trailing newlines are cut because startBlock adds the break for the next block; a kept
        // one would show as an empty line.
        std::string code = node.literal();
        while (!code.empty() && code.back() == '\n') code.pop_back();
        // Raw HTML shares the smaller size but not the monospaced font.
        style.code = node.kind() == NodeKind::CodeBlock;
        style.size = std::max(1.0, style.size - 1);
        out_.append(ui::AttributedString(code, attributesFor(style)));
        break;
      }
      case NodeKind::BlockQuote:
        blocks(node, style, indent + 1);
        break;
      case NodeKind::OrderedList:
      case NodeKind::UnorderedList: {
        // Numbering starts at the list's own index and counts empty items too: a start of 3 gives
        // "3. ", then "4. ".
        int number = node.kind() == NodeKind::OrderedList ? node.startIndex() : 0;
        for (const Markup& item : node.children()) {
          const std::string marker = node.kind() == NodeKind::OrderedList ? std::to_string(number++) + ". " : "• ";
          bool first = true;
          for (const Markup& part : item.children()) {
            // The marker shares a line with the item's opening paragraph, so that paragraph is
            // written here; block() would start it on a line below. Later parts go through block()
            // one level deeper. A nested list adds a level of its own, so its items sit 8 spaces
            // in when the outer list's sit at 4.
            if (first && part.kind() == NodeKind::Paragraph) {
              startBlock(indent + 1);
              Style plain = style;
              out_.append(ui::AttributedString(marker, attributesFor(plain)));
              inlines(part, style);
            } else {
              block(part, style, indent + 1);
            }
            first = false;
          }
          if (first) {  // an empty item
            startBlock(indent + 1);
            out_.append(ui::AttributedString(marker, attributesFor(style)));
          }
        }
        break;
      }
      case NodeKind::ThematicBreak:
        startBlock(indent);
        out_.append(ui::AttributedString("———", attributesFor(style)));
        break;
      case NodeKind::Table:
      case NodeKind::TableHead:
      case NodeKind::TableBody:
        blocks(node, style, indent);
        break;
      case NodeKind::TableRow: {
        startBlock(indent);
        bool first = true;
        for (const Markup& cell : node.children()) {
          // The tab goes before each cell but the first, so none is added at either end of the
          // row.
          if (!first) out_.append(ui::AttributedString("\t", attributesFor(style)));
          inlines(cell, style);
          first = false;
        }
        break;
      }
      default:
        // Other containers are walked for their children and only a leaf is written as plain text,
        // so nested text does not show twice.
        if (node.childCount() > 0) {
          blocks(node, style, indent);
        } else {
          startBlock(indent);
          out_.append(ui::AttributedString(node.plainText(), attributesFor(style)));
        }
        break;
    }
  }

 private:
  // The break is written before a block, and only when there is output already, so the first block
  // has none above it and none is added after the last. Break and indent carry no attributes.
  void startBlock(int indent) {
    if (!out_.empty()) out_.append(ui::AttributedString("\n"));
    if (indent > 0) out_.append(ui::AttributedString(std::string(static_cast<std::size_t>(indent) * 4, ' ')));
  }

  ui::AttributedString& out_;
};

}  // namespace

ui::AttributedString attributedStringFromMarkdown(const Markup& document, double baseSize) {
  ui::AttributedString out;
  Visitor visitor(out);
  Style style;
  style.size = baseSize;
  visitor.blocks(document, style, 0);
  return out;
}

ui::AttributedString attributedStringFromInlineMarkdown(std::string_view text, const ui::TextAttributes& base) {
  // Each line is parsed as inline content of its own: escaping a leading
  // block marker keeps headings, lists and quotes as typed.
  ui::AttributedString out;
  std::size_t start = 0;
  const double size = base.font ? base.font->pointSize() : 17;
  // The bound includes text.size() so that a trailing newline yields a last, empty line: "a\n" is
  // read as "a" and "", and the break between them is kept.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    if (start > 0) out.append(ui::AttributedString("\n", base));
    const std::size_t lead = line.find_first_not_of(" \t");
    if (lead == std::string_view::npos) {
      out.append(ui::AttributedString(line, base));
    } else {
      // A backslash before a leading block marker ("#", "-", ">", the dot
      // of "1.") makes it literal text; leading spaces are kept aside so an
      // indent never reads as a code block.
      std::string_view rest = line.substr(lead);
      std::string source;
      const std::size_t digits = rest.find_first_not_of("0123456789");
      // "12) x" has `digits` == 2 and becomes "12\) x". The backslash goes before the dot or
      // bracket because markdown would show one placed before a digit. A line of digits alone
      // gives npos and needs no escape.
      if (digits != std::string_view::npos && digits > 0 && (rest[digits] == '.' || rest[digits] == ')')) {
        source = std::string(rest.substr(0, digits)) + "\\" + std::string(rest.substr(digits));
      } else if (std::ispunct(static_cast<unsigned char>(rest[0]))) {
        // These characters can open inline markup, so they are escaped only when a space, a tab or
        // the line's end follows: "*hi*" stays emphasis, while "* hi" becomes "\* hi" and not a
        // bullet. Other punctuation is escaped regardless, as in "\# Title".
        const bool inlineOpener = rest[0] == '*' || rest[0] == '_' || rest[0] == '`' || rest[0] == '[' ||
                                  rest[0] == '~' || rest[0] == '!' || rest[0] == '\\';
        const bool followedBySpace = rest.size() == 1 || rest[1] == ' ' || rest[1] == '\t';
        source = inlineOpener && !followedBySpace ? std::string(rest) : "\\" + std::string(rest);
      } else {
        source = std::string(rest);
      }
      const Markup doc = parseDocument(source);
      Style style;
      style.size = size;
      style.base = base;
      style.sized = false;
      if (base.font) {
        // Copied into the style because inline code gets a new font, which would otherwise lose
        // the base font's traits.
        style.bold = base.font->isBold();
        style.italic = base.font->isItalic();
      }
      ui::AttributedString lineText;
      Visitor visitor(lineText);
      // "[a]: b" leaves no paragraph, and an image without a description gives a paragraph with no
      // text. Both fall back to `rest`, not `source`, so an added backslash is not shown.
      bool inlineOnly = doc.childCount() == 1 && doc.child(0).kind() == NodeKind::Paragraph;
      if (inlineOnly) visitor.inlines(doc.child(0), style);
      // Anything the parser took for a block (a fence, a link definition,
      // raw HTML) is shown as typed.
      if (!inlineOnly || lineText.empty()) lineText = ui::AttributedString(rest, base);
      // Leading spaces are dropped by the parser; keep them.
      if (lead > 0) out.append(ui::AttributedString(line.substr(0, lead), base));
      out.append(lineText);
    }
    if (end >= text.size()) break;
    start = end + 1;
  }
  return out;
}

}  // namespace zorb::markup
