#include "app/markdown/view_contents/old_link_attributer.h"

#include <gtest/gtest.h>

#include "platform/ui/core/system_color.h"

namespace zorb::markdown {
namespace {

const ui::Color kTint = ui::Color::system(ui::SystemColor::systemOrange);
const ui::Font kFont = ui::Font::preferred(ui::TextStyle::body);

markup::Markup firstLink(const std::string& source) {
  markup::Markup paragraph = markup::parseDocument(source).child(0);
  for (const markup::Markup& child : paragraph.children()) {
    if (child.kind() == markup::NodeKind::Link) return child;
  }
  ADD_FAILURE() << "no link in " << source;
  return paragraph;
}

ui::AttributedString attributed(const std::string& source) {
  return OldLinkAttributer(kTint, kFont).visit(firstLink(source));
}

// The text of the run holding `what`, and its attributes.
const ui::TextAttributes& at(const ui::AttributedString& s, const std::string& what) {
  std::size_t index = s.string().find(what);
  EXPECT_NE(index, std::string::npos) << what << " in " << s.string();
  return s.attributes(index == std::string::npos ? 0 : index);
}

TEST(OldLinkAttributerTest, TheOutermostEmphasisOrStrongDecidesTheFont) {
  ui::AttributedString s = attributed("[a *b **c** d* e](https://example.com)");
  EXPECT_EQ(s.string(), "a b c d e");
  EXPECT_EQ(at(s, "a").font, kFont);
  EXPECT_EQ(at(s, "c").font, kFont.italic()) << "strong inside emphasis shows italic only";
  EXPECT_EQ(at(s, "b").font, kFont.italic());
  EXPECT_EQ(at(s, "a").link, "https://example.com");
  EXPECT_EQ(at(attributed("[**w**](https://example.com)"), "w").font, kFont.bold());
}

TEST(OldLinkAttributerTest, InlineCodeIsTintedAndBreaksAddNothing) {
  ui::AttributedString s = attributed("[see `code`\nnext](https://example.com)");
  EXPECT_EQ(s.string(), "see codenext");
  EXPECT_EQ(at(s, "code").foregroundColor, kTint);
  EXPECT_EQ(at(s, "code").backgroundColor, kTint.withAlphaComponent(0.1));
  EXPECT_EQ(at(s, "see").font, kFont);
  EXPECT_FALSE(at(s, "see").backgroundColor);
  EXPECT_EQ(attributed("[![alt text](a.png)](https://example.com)").string(), "alt text");
  EXPECT_EQ(attributed("[](https://example.com)").string(), "");
}

TEST(OldLinkAttributerTest, ThePrefixFormPutsItsTextUnstyledBeforeTheChildren) {
  ui::AttributedString prefixed = OldLinkAttributer(kTint, kFont).visitChildren(firstLink("[word](https://example.com)"), "> ");
  EXPECT_EQ(prefixed.string(), "> word");
  EXPECT_TRUE(prefixed.attributes(0).empty());
  EXPECT_EQ(at(prefixed, "word").font, kFont);
}

TEST(OldLinkAttributerTest, CitationLinksBecomeNumberedPills) {
  const struct {
    const char* source;
    const char* expected;
  } cases[] = {
      {"[x12](https://example.com/c)", "  12  "},
      {"[x007](https://example.com/c)", "  7  "},
      {"[x+5](https://example.com/c)", "  5  "},
      {"[x-3](https://example.com/c)", "  -3  "},
      {"[x](https://example.com/c)", "x"},
      {"[x1a](https://example.com/c)", "x1a"},
      {"[X12](https://example.com/c)", "X12"},
      {"[y12](https://example.com/c)", "y12"},
  };
  for (const auto& c : cases) EXPECT_EQ(attributed(c.source).string(), c.expected) << c.source;

  ui::AttributedString pill = attributed("[x12](https://example.com/c)");
  EXPECT_TRUE(pill.attributes(0).empty()) << "the spaces around the pill carry nothing";
  EXPECT_TRUE(pill.attributes(pill.length() - 1).empty());
  const ui::TextAttributes& inside = pill.attributes(2);
  EXPECT_EQ(inside.link, "https://example.com/c");
  EXPECT_EQ(inside.foregroundColor, ui::Color::white());
  EXPECT_EQ(inside.backgroundColor, ui::Color::white().withAlphaComponent(0.3));
}

TEST(OldLinkAttributerTest, ALinkWithoutDestinationTakesTheLinkColourAndAPillStaysWhite) {
  ui::AttributedString plain = attributed("[text]()");
  EXPECT_FALSE(plain.attributes(0).link);
  EXPECT_EQ(plain.attributes(0).foregroundColor, ui::Color::system(ui::SystemColor::link));
  ui::AttributedString pill = attributed("[x3]()");
  EXPECT_FALSE(pill.attributes(2).link);
  EXPECT_EQ(pill.attributes(2).foregroundColor, ui::Color::white());
}

}  // namespace
}  // namespace zorb::markdown
