// The small value helpers screens share: dynamic colours, dynamic-type
// mappings, picture resizing, relative dates, optionals kept as JSON text,
// delayed empty values and the bundle's version strings.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/ui/app_version.h"
#include "app/ui/delaying_nil.h"
#include "app/ui/dynamic_colors.h"
#include "app/ui/dynamic_type_scale.h"
#include "app/ui/image_resizing.h"
#include "app/ui/optional_json_raw_value.h"
#include "app/ui/relative_date_text.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::appui {
namespace {

using namespace std::chrono_literals;

// Sets the light or dark style and leaves the other traits at their defaults, so each resolved
// colour below depends on the style alone.
ui::TraitCollection style(ui::UserInterfaceStyle s) {
  ui::TraitCollection traits;
  traits.userInterfaceStyle = s;
  return traits;
}

// The two-value form takes the light value first and the dark value second, the reverse of the
// fixed form checked at the end.
TEST(DynamicColorsTest, DarkStyleTakesTheDarkValueAndTopBitsAreIgnored) {
  // The light value carries 0xFF in its top byte and the dark one carries nothing there. Both must
  // come out as plain 24-bit colours, so 0xFF112233 reads as 0x112233.
  const ui::Color pair = dynamicColor(0xFF112233, 0x445566);
  EXPECT_EQ(pair.resolved(style(ui::UserInterfaceStyle::dark)),
            ui::Color::fromRGB24(0x445566, 1, ui::ColorSpace::displayP3));
  // The comparison pair has the same light value but 0 as its dark one. If the unspecified style
  // took the dark side, 0x445566 would be compared with 0 and the check would fail.
  for (auto s : {ui::UserInterfaceStyle::light, ui::UserInterfaceStyle::unspecified}) {
    EXPECT_EQ(pair.resolved(style(s)), dynamicColor(0x112233, 0).resolved(style(s)));
  }
  EXPECT_EQ(dynamicColor(ui::Color::white(), ui::Color::black()).resolved(style(ui::UserInterfaceStyle::dark)),
            ui::Color::black());
  // The fixed form names the dark value first.
  EXPECT_EQ(hexColor(style(ui::UserInterfaceStyle::dark), 0x000000, 0xFFFFFF), ui::Color::black());
  EXPECT_EQ(hexColor(style(ui::UserInterfaceStyle::light), 0x000000, 0xFFFFFF), ui::Color::white());
}

TEST(DynamicTypeScaleTest, AccessibilitySizesFallBackToTheMiddleStep) {
  using S = ui::DynamicTypeSize;
  using C = ui::ContentSizeCategory;
  // Ordinary sizes count up from 0 at xSmall, which puts large at 3 and xxxLarge at 6. The
  // accessibility sizes share index 2 but keep their own content size category, so the two
  // mappings have to be checked separately.
  static const struct {
    S size;
    int index;
    C category;
  } cases[] = {
      {S::xSmall, 0, C::extraSmall},         {S::large, 3, C::large},
      {S::xxxLarge, 6, C::extraExtraExtraLarge}, {S::accessibility1, 2, C::accessibilityMedium},
      {S::accessibility5, 2, C::accessibilityExtraExtraExtraLarge},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scaleIndex(c.size), c.index) << ui::indexOf(c.size);
    EXPECT_EQ(uiContentSizeCategory(c.size), c.category) << ui::indexOf(c.size);
  }
}

TEST(ImageResizingTest, TheOtherSideIsRoundedUpAndOpaqueResultsLoseTheirAlpha) {
  ui::PixelBuffer pixels(300, 200);
  // The left half is opaque red and the right half has the same red with alpha 0. A sample from
  // each half then shows whether alpha survives the resize.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) pixels.set(x, y, {200, 0, 0, static_cast<std::uint8_t>(x < 150 ? 255 : 0)});
  }
  const ui::Image photo = ui::Image::fromPixels(std::move(pixels));
  // 300 by 200 scaled to width 100 is a factor of one third. Column 20 comes from around source
  // column 60, in the opaque half, and column 90 from around 270, in the clear half.
  const ui::Image byWidth = resizedToWidth(photo, 100, /*opaque=*/false);
  EXPECT_EQ(byWidth.size(), (ui::Size{100, 67}));  // 66.67 rounded up
  EXPECT_EQ(byWidth.pixels()->at(20, 30), (ui::PixelBuffer::Pixel{200, 0, 0, 255}));
  EXPECT_EQ(byWidth.pixels()->at(90, 30)[3], 0);
  // Height 50 is a factor of one quarter, so the width is 75. Column 70 comes from around source
  // column 280, where the picture is clear; an opaque result shows black with full alpha there.
  const ui::Image byHeight = resizedToHeight(photo, 50, /*opaque=*/true);
  EXPECT_EQ(byHeight.size(), (ui::Size{75, 50}));
  EXPECT_EQ(byHeight.pixels()->at(70, 25), (ui::PixelBuffer::Pixel{0, 0, 0, 255}));
  // An image without a size has no aspect ratio to scale by, so the result stays 0 by 0.
  EXPECT_EQ(resizedToWidth(ui::Image(), 100, false).size(), (ui::Size{0, 0}));
}

TEST(RelativeDateTextTest, TodayYesterdayWeekdayThenShortDate) {
  // Friday 31 January 2025, 4:05 PM at UTC−5.
  constexpr long kOffset = -5 * 3600;
  // 1738281600 is midnight UTC. Midnight at UTC−5 comes five hours later, which is why the hours
  // are added here although kOffset is negative.
  constexpr double kLocalMidnight = 1738281600.0 + 5 * 3600;  // 31 Jan 00:00 local, in Unix seconds
  // Builds a moment from a day count relative to today and a local time. Days are a flat 86400
  // seconds, which fits because the offset is fixed and no clock change can fall between them.
  auto at = [](int day, int hour, int minute) {
    return foundation::Date::fromUnixSeconds(kLocalMidnight + day * 86400.0 + hour * 3600 + minute * 60);
  };
  const foundation::Date now = at(0, 16, 5);
  static const struct {
    int day, hour, minute;
    const char* text;
  } cases[] = {
      {0, 9, 30, "9:30 AM"},  {0, 0, 0, "12:00 AM"},  {0, 12, 5, "12:05 PM"},
      {-1, 23, 59, "Yesterday"}, {-1, 0, 0, "Yesterday"},
      {-3, 10, 0, "Tuesday"},
      {-7, 10, 0, "Friday"},      // six whole days before today began
      {-8, 10, 0, "1/23/25"},
      {1, 10, 0, "Saturday"},     // tomorrow
  };
  // The weekday range is counted back from today's local midnight. Day -7 at 10:00 lies 6 days and
  // 14 hours before it and still gives a weekday; day -8 at 10:00 lies 7 days and 14 hours before
  // it and gives the short date.
  for (const auto& c : cases) {
    EXPECT_EQ(relativeDisplayString(at(c.day, c.hour, c.minute), now, kOffset), c.text) << c.day << " " << c.hour;
  }
  // 03:00 UTC on the 31st is still the 30th at UTC−5.
  EXPECT_EQ(relativeDisplayString(foundation::Date::fromUnixSeconds(1738281600.0 + 3 * 3600), now, kOffset),
            "Yesterday");
}

TEST(OptionalJsonRawValueTest, WritesJsonAndReadsOnlyPresentValuesOfTheType) {
  EXPECT_EQ(optionalJSONRawValue(std::optional<int>(5)), "5");
  EXPECT_EQ(optionalJSONRawValue(std::optional<std::string>("a\"b")), "\"a\\\"b\"");
  // An empty optional is written as the JSON word null, not as an empty string.
  EXPECT_EQ(optionalJSONRawValue(std::optional<int>()), "null");
  // The result is an optional inside an optional: the outer one tells whether a value could be
  // read, the inner one is the value itself.
  EXPECT_EQ(optionalFromJSONRawValue<std::vector<int>>("[1,2]"), (std::optional<std::optional<std::vector<int>>>(
                                                                      std::vector<int>{1, 2})));
  // JSON null, a value of the wrong type, an object, empty text and a cut-off array all leave the
  // outer optional empty. An empty value written as "null" therefore reads back as nothing, not as
  // a present empty value.
  for (const char* bad : {"null", "\"seven\"", "{}", "", "[1,"}) {
    EXPECT_EQ(optionalFromJSONRawValue<int>(bad), std::nullopt) << bad;
  }
}

TEST(DelayingNilTest, EmptyValuesWaitAndANewerValueCancelsThem) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  const auto start = clock.now();
  runtime::PassthroughSubject<std::optional<int>> source;
  std::vector<std::pair<std::optional<int>, long>> seen;
  // Each value is stored with the virtual milliseconds since the start, so the test checks when it
  // arrives as well as the order.
  auto subscription = delayingNil<int>(source, 300ms, loop).sink([&](const std::optional<int>& v) {
    seen.push_back({v, std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start).count()});
  });
  // The empty value sent at 0 ms would be due at 300, but 2 arrives at 100 and cancels it. The
  // next empty value, also sent at 100, is due at 400, which is the time recorded for it.
  source.send(1);
  source.send(std::nullopt);
  loop.advance(100ms);
  source.send(2);  // the pending empty value is dropped
  source.send(std::nullopt);
  loop.advance(1s);
  EXPECT_EQ(seen, (std::vector<std::pair<std::optional<int>, long>>{{1, 0}, {2, 100}, {std::nullopt, 400}}));
  // Another empty value is left waiting here, so cancelling has something pending to drop.
  source.send(std::nullopt);
  subscription.cancel();
  loop.advance(1s);
  EXPECT_EQ(seen.size(), 3u) << "a cancelled subscription gets no late empty value";
}

TEST(AppVersionTest, VersionStringsComeFromTheBundlesEntries) {
  const telemetry::BundleInfo info{{"CFBundleShortVersionString", "1.2026.10"}, {"CFBundleVersion", "4711"}};
  EXPECT_EQ(shortVersionString(&info), "1.2026.10");
  EXPECT_EQ(buildVersionString(&info), "4711");
  // A bundle without the entry and a null bundle pointer both give no version.
  const telemetry::BundleInfo empty;
  EXPECT_EQ(shortVersionString(&empty), std::nullopt);
  EXPECT_EQ(buildVersionString(nullptr), std::nullopt);
}

}  // namespace
}  // namespace zorb::appui
