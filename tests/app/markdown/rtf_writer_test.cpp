/*
 * Turns small attributed strings into RTF and searches the result for the fragments that matter,
 * so the order of the tables and runs around them stays unpinned. The expected runs carry their
 * own font, size, style and colour, and a dynamic colour is resolved through the trait collection
 * passed to the writer.
 */
#include "app/markdown/rtf_writer.h"

#include <gtest/gtest.h>

namespace zorb::markdown {
namespace {

using ui::AttributedString;

TEST(RtfWriterTest, WritesWhatReplyTextCarries) {
  // RTF sizes count half points, so 12 points is expected as fs24 and the 11-point code font as
  // fs22.
  AttributedString s("Plain, ", {.font = ui::Font::systemFont(12)});
  s.append(AttributedString("bold", {.font = ui::Font::boldSystemFont(12)}));
  // Red is the first colour used, hence cf1. In the expected fragment the first space after cf1
  // ends the control word and the second belongs to the text.
  s.append(AttributedString(" red", {.font = ui::Font::italicSystemFont(12), .foregroundColor = ui::Color(1, 0, 0)}));
  s.append(AttributedString(" link", {.font = ui::Font::systemFont(12), .link = "https://example.com/\"q\""}));
  s.append(AttributedString("\ncode", {.font = ui::Font::monospacedSystemFont(11), .underlineStyle = ui::UnderlineStyle::single}));
  const std::string rtf = RtfWriter::write(s, ui::TraitCollection{});

  const struct {
    const char* fragment;
  } expected[] = {
      {"{\\rtf1\\ansi"},
      {"{\\fonttbl{\\f0\\fnil Helvetica;}{\\f1\\fnil Menlo;}}"},
      {"{\\colortbl;\\red255\\green0\\blue0;}"},
      {"{\\f0\\fs24 Plain, }"},
      {"{\\f0\\fs24\\b bold}"},
      {"{\\f0\\fs24\\i\\cf1  red}"},
      {"{\\field{\\*\\fldinst{HYPERLINK \"https://example.com/\\\"q\\\"\"}}{\\fldrslt {\\f0\\fs24  link}}}"},
      {"{\\f1\\fs22\\ul \\par\ncode}"},
  };
  for (const auto& e : expected) EXPECT_NE(rtf.find(e.fragment), std::string::npos) << e.fragment << "\n" << rtf;
  EXPECT_EQ(rtf.back(), '}');
}

TEST(RtfWriterTest, EscapesControlWordsAndWritesUnicodeAsUtf16Units) {
  const std::string rtf = RtfWriter::write(AttributedString("a{b}c\\ \xC3\xA9 \xF0\x9F\x98\x80\t"), ui::TraitCollection{});
  // Units above 32767 are written as signed 16-bit numbers: U+1F600 is the pair 55357 and 56832,
  // and taking 65536 from each gives -10179 and -8704.
  EXPECT_NE(rtf.find("a\\{b\\}c\\\\ \\u233? \\u-10179?\\u-8704?\\tab "), std::string::npos) << rtf;
  // Where char is signed, a byte such as 0xC3 is negative and would pass the comparison without
  // the cast.
  for (char c : rtf) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "plain ASCII";
}

TEST(RtfWriterTest, DynamicColoursAreWrittenForTheAppearanceAsked) {
  AttributedString s("x", {.foregroundColor = ui::Color::dynamic(ui::Color::black(), ui::Color::white())});
  ui::TraitCollection dark;
  dark.userInterfaceStyle = ui::UserInterfaceStyle::dark;
  EXPECT_NE(RtfWriter::write(s, ui::TraitCollection{}).find("\\red0\\green0\\blue0;"), std::string::npos);
  EXPECT_NE(RtfWriter::write(s, dark).find("\\red255\\green255\\blue255;"), std::string::npos);
}

}  // namespace
}  // namespace zorb::markdown
