/*
 * Builds the body first, in one pass over the attributed runs, while the font and colour tables
 * fill on demand; the document head is written last, once both tables are complete. Each run
 * becomes one brace group, so its character formatting ends with the group and needs no reset.
 * Paragraph controls stand outside these groups and are repeated only when the paragraph style
 * changes from one run to the next.
 */
#include "app/markdown/rtf_writer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <cmath>
#include <map>
#include <vector>

namespace zorb::markdown {

namespace {

std::string fontFamily(const ui::Font& font) {
  if (!font.isSystem()) return font.familyName();
  return font.isMonospaced() ? "Menlo" : "Helvetica";
}

// One character of text (a UTF-16 code unit) in RTF.
void appendEscaped(std::string& out, char16_t c) {
  // These three are RTF syntax: unescaped, they would start a control word or open or close a
  // group and upset the nesting of the document.
  if (c == u'\\' || c == u'{' || c == u'}') {
    out += '\\';
    out += static_cast<char>(c);
  } else if (c == u'\t') {
    // The trailing space ends the control word and is swallowed by the reader. Without it, a tab
    // followed by "le" would read as the control word \table.
    out += "\\tab ";
  } else if (c == 0x2028) {
    out += "\\line ";
  } else if (c >= 0x20 && c < 0x7f) {
    out += static_cast<char>(c);
  } else if (c < 0x20) {
    // Other control characters carry nothing.
  } else {
    out += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
  }
}

void appendEscaped(std::string& out, const std::u16string& s) {
  for (char16_t c : s) appendEscaped(out, c);
}

std::u16string utf16Of(const std::string& s) { return ui::AttributedString(s).utf16(); }

struct Tables {
  std::vector<std::string> fonts;
  std::vector<std::array<int, 3>> colors;

  // The result is the position in the table. Entries are only ever appended, so numbers already
  // written into the body stay valid.
  int font(const std::string& family) {
    auto it = std::find(fonts.begin(), fonts.end(), family);
    if (it != fonts.end()) return static_cast<int>(it - fonts.begin());
    fonts.push_back(family);
    return static_cast<int>(fonts.size()) - 1;
  }
  // Colour indices start at 1: entry 0 is the automatic colour.
  int color(const ui::Color& c, const ui::TraitCollection& traits) {
    // Resolving before the lookup lets different dynamic colours that come out alike share one
    // entry. A component of 0.5 gives 127.5, rounded to 128.
    ui::Color fixed = c.resolved(traits).toSRGB();
    std::array<int, 3> rgb{static_cast<int>(std::lround(fixed.red() * 255)),
                           static_cast<int>(std::lround(fixed.green() * 255)),
                           static_cast<int>(std::lround(fixed.blue() * 255))};
    auto it = std::find(colors.begin(), colors.end(), rgb);
    if (it != colors.end()) return static_cast<int>(it - colors.begin()) + 1;
    colors.push_back(rgb);
    return static_cast<int>(colors.size());
  }
};

std::string paragraphControls(const ui::TextAttributes& a) {
  // \pard resets the paragraph formatting, so a spacing or indent that is not above zero can be
  // left out without inheriting the previous paragraph's value.
  std::string out = "\\pard";
  if (!a.paragraphStyle) return out + " ";
  const ui::ParagraphStyle& p = *a.paragraphStyle;
  switch (p.alignment) {
    case ui::TextAlignment::center: out += "\\qc"; break;
    case ui::TextAlignment::right: out += "\\qr"; break;
    case ui::TextAlignment::justified: out += "\\qj"; break;
    default: out += "\\ql"; break;
  }
  // Paragraph measures in RTF count twentieths of a point: 12 points are written as 240.
  auto twips = [](double points) { return std::to_string(static_cast<long>(std::lround(points * 20))); };
  if (p.paragraphSpacing > 0) out += "\\sa" + twips(p.paragraphSpacing);
  if (p.paragraphSpacingBefore > 0) out += "\\sb" + twips(p.paragraphSpacingBefore);
  // \fi is relative to the left indent, hence the subtraction: a first line at 10 with the other
  // lines at 24 gives \fi-280 and \li480.
  if (p.firstLineHeadIndent > 0) out += "\\fi" + twips(p.firstLineHeadIndent - p.headIndent);
  if (p.headIndent > 0) out += "\\li" + twips(p.headIndent);
  return out + " ";
}

}  // namespace

std::string RtfWriter::write(const ui::AttributedString& text, const ui::TraitCollection& traits) {
  Tables tables;
  // Registered before any run so that it gets index 0, the default font that \deff0 names.
  tables.font("Helvetica");
  std::string body;
  const std::u16string& units = text.utf16();
  std::optional<ui::ParagraphStyle> currentParagraph;
  bool paragraphOpen = false;

  text.enumerateRuns([&](const ui::TextAttributes& a, ui::TextRange range) {
    // The flag forces controls for the first run even when it has no paragraph style, since an
    // absent style would equal the initial currentParagraph.
    if (!paragraphOpen || a.paragraphStyle != currentParagraph) {
      body += paragraphControls(a);
      currentParagraph = a.paragraphStyle;
      paragraphOpen = true;
    }
    std::string group = "{";
    const ui::Font font = a.font.value_or(ui::Font::preferred(ui::TextStyle::body));
    group += "\\f" + std::to_string(tables.font(fontFamily(font)));
    // \fs counts half points, so a size of 15.5 is written as 31.
    group += "\\fs" + std::to_string(static_cast<long>(std::lround(font.pointSize() * 2)));
    if (font.isBold()) group += "\\b";
    if (font.isItalic()) group += "\\i";
    if (a.foregroundColor) group += "\\cf" + std::to_string(tables.color(*a.foregroundColor, traits));
    if (a.backgroundColor) group += "\\highlight" + std::to_string(tables.color(*a.backgroundColor, traits));
    if (a.underlineStyle && *a.underlineStyle != ui::UnderlineStyle::none) group += "\\ul";
    if (a.strikethroughStyle && *a.strikethroughStyle != ui::UnderlineStyle::none) group += "\\strike";
    group += " ";

    std::string chars;
    if (a.attachment) {
      if (a.alternateDescription) appendEscaped(chars, utf16Of(*a.alternateDescription));
    } else {
      for (size_t i = range.location; i < range.location + range.length; ++i) {
        // \par is written inside the run's group, and the line feed after it ends the control
        // word, so a following letter cannot run into it.
        if (units[i] == u'\n' || units[i] == u'\r' || units[i] == 0x2029) {
          chars += "\\par\n";
        } else if (units[i] != 0xFFFC) {
          appendEscaped(chars, units[i]);
        }
      }
    }
    if (a.link) {
      std::string field = "{\\field{\\*\\fldinst{HYPERLINK \"";
      for (char c : *a.link) {
        if (c == '"' || c == '\\') field += '\\';
        if (c == '{' || c == '}') field += '\\';
        field += c;
      }
      // The run's own group is the visible result of the field. The three closing braces end that
      // group, \fldrslt and \field, in this order.
      field += "\"}}{\\fldrslt " + group + chars + "}}}";
      body += field;
    } else {
      body += group + chars + "}";
    }
  });

  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n{\\fonttbl";
  for (size_t i = 0; i < tables.fonts.size(); ++i) {
    out += "{\\f" + std::to_string(i) + "\\fnil ";
    appendEscaped(out, utf16Of(tables.fonts[i]));
    out += ";}";
  }
  // The semicolon straight after \colortbl is the empty entry 0, which is why Tables::color counts
  // from 1.
  out += "}\n{\\colortbl;";
  for (const auto& rgb : tables.colors) {
    out += "\\red" + std::to_string(rgb[0]) + "\\green" + std::to_string(rgb[1]) + "\\blue" + std::to_string(rgb[2]) + ";";
  }
  out += "}\n" + body + "\n}";
  return out;
}

}  // namespace zorb::markdown
