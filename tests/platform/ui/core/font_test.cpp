/*
 * Text sizes are checked against a table of text styles and content size categories, and then
 * through the two ways of scaling: a font that keeps its style, and a FontMetrics that scales
 * other values along a style's curve. The two agree on the numbers: body is 17 at `large` and 28
 * at `accessibilityMedium`, so scaling along body multiplies by 28 / 17. The tests share no state
 * and can run in any order.
 */
#include "platform/ui/core/font.h"

#include <gtest/gtest.h>

#include "platform/ui/core/font_metrics.h"

namespace zorb::ui {
namespace {

using C = ContentSizeCategory;

TEST(TextStyleTest, SizesFollowTheDynamicTypeTable) {
  static const struct {
    TextStyle style;
    C category;
    double size;
  } cases[] = {
      {TextStyle::largeTitle, C::large, 34},   {TextStyle::title1, C::large, 28},
      {TextStyle::title2, C::large, 22},       {TextStyle::title3, C::large, 20},
      {TextStyle::headline, C::large, 17},     {TextStyle::subheadline, C::large, 15},
      {TextStyle::body, C::large, 17},         {TextStyle::callout, C::large, 16},
      {TextStyle::footnote, C::large, 13},     {TextStyle::caption1, C::large, 12},
      {TextStyle::caption2, C::large, 11},     {TextStyle::body, C::extraSmall, 14},
      {TextStyle::footnote, C::medium, 12},    {TextStyle::caption2, C::small, 11},
      {TextStyle::body, C::extraExtraExtraLarge, 23},
      {TextStyle::body, C::accessibilityMedium, 28},
      {TextStyle::body, C::accessibilityExtraExtraExtraLarge, 53},
      {TextStyle::largeTitle, C::accessibilityExtraExtraExtraLarge, 60},
      {TextStyle::caption2, C::accessibilityExtraExtraExtraLarge, 41},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(name(c.style)) + " " + std::string(rawValue(c.category)));
    // The free function and the preferred font must give the same size for a row, so a change to
    // one that misses the other fails here.
    EXPECT_EQ(pointSize(c.style, c.category), c.size);
    EXPECT_EQ(Font::preferred(c.style, c.category).pointSize(), c.size);
  }
}

TEST(TextStyleTest, HeadlineIsSemiboldAndFontsRescaleWithTheirStyle) {
  EXPECT_EQ(Font::preferred(TextStyle::headline).weight(), FontWeight::semibold);
  EXPECT_EQ(Font::preferred(TextStyle::body).weight(), FontWeight::regular);
  Font f = Font::preferred(TextStyle::footnote).withWeight(FontWeight::medium);
  // The font still knows it is a footnote, so its size is looked up again for the new category (13
  // at `large`, 15 here), while the weight set by hand stays.
  EXPECT_EQ(f.forCategory(C::extraLarge).pointSize(), 15);
  EXPECT_EQ(f.forCategory(C::extraLarge).weight(), FontWeight::medium);
  // A font made from a bare size has no style to follow, so 12 stays 12.
  EXPECT_EQ(Font::systemFont(12).forCategory(C::extraLarge).pointSize(), 12);
}

TEST(TextStyleTest, CategoriesHaveRawValuesAndAccessibilityFlags) {
  EXPECT_EQ(rawValue(C::large), "UICTContentSizeCategoryL");
  EXPECT_EQ(contentSizeCategoryFromRawValue("UICTContentSizeCategoryAccessibilityXL"),
            C::accessibilityExtraLarge);
  // The full raw string is needed: a suffix alone gives an empty optional, not a default category.
  EXPECT_FALSE(contentSizeCategoryFromRawValue("L").has_value());
  EXPECT_FALSE(isAccessibilityCategory(C::extraExtraExtraLarge));
  EXPECT_TRUE(isAccessibilityCategory(C::accessibilityMedium));
  EXPECT_EQ(toDynamicTypeSize(C::accessibilityMedium), DynamicTypeSize::accessibility1);
}

TEST(FontMetricsTest, ScalesAlongTheStyleCurveWithOptionalCap) {
  FontMetrics body(TextStyle::body);
  // The factor is the style's size in the category over its size at `large`: 17 × 28 / 17 = 28,
  // and for `extraSmall` 34 × 14 / 17 = 28.
  EXPECT_DOUBLE_EQ(body.scaledValue(17, C::accessibilityMedium), 28);
  EXPECT_DOUBLE_EQ(body.scaledValue(20, C::large), 20);
  EXPECT_DOUBLE_EQ(body.scaledValue(34, C::extraSmall), 28);
  Font menlo = Font::custom("Menlo", 14);
  EXPECT_DOUBLE_EQ(body.scaledFont(menlo, C::accessibilityMedium).pointSize(), 14.0 * 28 / 17);
  // Uncapped, the size would be 14 × 28 / 17, about 23.06, so the limit of 20 takes effect.
  EXPECT_DOUBLE_EQ(body.scaledFont(menlo, C::accessibilityMedium, 20).pointSize(), 20);
  EXPECT_EQ(body.scaledFont(menlo, C::large).familyName(), "Menlo");
  FontMetrics caption(TextStyle::caption2);
  EXPECT_DOUBLE_EQ(caption.scaledValue(11, C::extraSmall), 11);
}

TEST(FontTest, VariantsKeepTheOtherAttributes) {
  Font f = Font::monospacedDigitSystemFont(13, FontWeight::semibold).italic();
  EXPECT_TRUE(f.isSystem());
  EXPECT_TRUE(f.isBold());
  EXPECT_TRUE(f.isItalic());
  EXPECT_TRUE(f.hasMonospacedDigits());
  EXPECT_FALSE(f.isMonospaced());
  EXPECT_EQ(f.description(), "System 13 semibold italic monodigits");
  EXPECT_TRUE(Font::monospacedSystemFont(11).hasMonospacedDigits());
  // Body is 17 points at `large` too, but it rescales with the category and a fixed font does not,
  // so the two must differ.
  EXPECT_NE(Font::systemFont(17), Font::preferred(TextStyle::body));
}

}  // namespace
}  // namespace zorb::ui
