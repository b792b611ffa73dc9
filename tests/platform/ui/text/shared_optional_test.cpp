/*
 * Checks that an optional whose value copies may share still behaves like a plain std::optional
 * that owns its value. Strings cover comparison, fallback and conversion. Copies of a paragraph
 * style are then written to in several ways while the others are watched for changes. The last
 * test follows the same promise through attributed strings, where editing one copy splits its runs
 * and must leave the source string as it was.
 */
#include "platform/ui/text/shared_optional.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/text_attributes.h"

namespace zorb::ui {
namespace {

TEST(SharedOptionalTest, ComparesAsAnOptional) {
  const SharedOptional<std::string> none;
  const SharedOptional<std::string> a = "https://a.example";
  const SharedOptional<std::string> sameText = std::string("https://a.example");
  const SharedOptional<std::string> other = "https://b.example";
  const SharedOptional<std::string> copy = a;

  EXPECT_TRUE(none == std::nullopt);
  EXPECT_FALSE(a == std::nullopt);
  EXPECT_TRUE(none == SharedOptional<std::string>());
  EXPECT_TRUE(a == copy);
  EXPECT_TRUE(a == sameText);  // equal values held apart
  EXPECT_FALSE(a == other);
  EXPECT_FALSE(a == none);
  EXPECT_FALSE(none == a);

  EXPECT_TRUE(a == "https://a.example");
  EXPECT_FALSE(none == "https://a.example");
  EXPECT_TRUE(a == std::optional<std::string>("https://a.example"));
  EXPECT_TRUE(std::optional<std::string>("https://a.example") == a);
  EXPECT_FALSE(a == std::optional<std::string>());
  EXPECT_TRUE(none == std::optional<std::string>());
  EXPECT_TRUE(other != a);

  EXPECT_EQ(none.value_or("fallback"), "fallback");
  EXPECT_EQ(a.value_or("fallback"), "https://a.example");
  EXPECT_THROW((void)none.value(), std::bad_optional_access);
  EXPECT_EQ(std::optional<std::string>(a), "https://a.example");
  EXPECT_EQ(std::optional<std::string>(none), std::nullopt);
}

// Copies are values: changing one, in place or by assignment, leaves the
// others as they were.
TEST(SharedOptionalTest, ChangingACopyLeavesTheOthersAlone) {
  SharedOptional<ParagraphStyle> original = ParagraphStyle{};
  SharedOptional<ParagraphStyle> copy = original;
  // Writing through the arrow must give this copy a value of its own first; otherwise the 4 would
  // show up in `original` too.
  copy->lineSpacing = 4;
  EXPECT_EQ(original->lineSpacing, 0);
  EXPECT_EQ(copy->lineSpacing, 4);
  EXPECT_FALSE(copy == original);

  SharedOptional<ParagraphStyle> third = copy;
  (*third).alignment = TextAlignment::center;
  third.value().headIndent = 8;
  EXPECT_EQ(copy->alignment, TextAlignment::natural);
  EXPECT_EQ(copy->headIndent, 0);

  SharedOptional<ParagraphStyle> fourth = third;
  // emplace() starts from a fresh default style, so the centre alignment and the head indent of 8
  // copied from `third` are gone and only the tail indent of -4 is set.
  fourth.emplace().tailIndent = -4;
  third.reset();
  EXPECT_EQ(fourth->tailIndent, -4);
  EXPECT_EQ(fourth->alignment, TextAlignment::natural);
  EXPECT_EQ(copy->lineSpacing, 4);
  EXPECT_FALSE(third);
}

// Text attributes holding shared attributes keep the semantics of values
// through the copies attributed strings make of them.
TEST(SharedOptionalTest, TextAttributesStayValuesThroughAttributedStrings) {
  TextAttributes a{.link = "https://a.example", .paragraphStyle = ParagraphStyle{}, .textItemTag = "hr"};
  AttributedString s("link", a);
  AttributedString copy = s;
  // The range covers two of the four units of "link", so the single run splits into units 0-1,
  // which are edited, and units 2-3, which keep the attributes of `a`.
  copy.modifyAttributes({0, 2}, [](TextAttributes& run) {
    run.paragraphStyle->lineSpacing = 3;
    run.link = std::nullopt;
  });

  EXPECT_EQ(s.runs().size(), 1u);
  EXPECT_EQ(s.attributes(0), a);
  EXPECT_EQ(s.attributes(0).paragraphStyle->lineSpacing, 0);
  ASSERT_EQ(copy.runs().size(), 2u);
  EXPECT_EQ(copy.attributes(0).paragraphStyle->lineSpacing, 3);
  EXPECT_FALSE(copy.attributes(0).link);
  EXPECT_EQ(copy.attributes(2), a);
  EXPECT_FALSE(s == copy);

  // Filling in keeps what a run holds and adds what it lacks.
  TextAttributes fill{.backgroundColor = Color::white(), .link = "https://b.example"};
  // The first run lost its link above and takes the one from `fill`; the second still has its own
  // and keeps it. Neither had a background, so unit 3 turns white.
  copy.fillAttributes(fill, {0, copy.length()});
  EXPECT_EQ(copy.attributes(0).link, "https://b.example");
  EXPECT_EQ(copy.attributes(2).link, "https://a.example");
  EXPECT_EQ(copy.attributes(3).backgroundColor, Color::white());
  EXPECT_TRUE(TextAttributes{}.empty());
  EXPECT_FALSE(fill.empty());
}

}  // namespace
}  // namespace zorb::ui
