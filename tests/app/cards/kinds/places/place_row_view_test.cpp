// Place rows: the hour labels of opening and closing times under a fixed
// clock, locale and zone; the opening text's rules (unknown, passed,
// missing times) and its coloured word; the rating and price items; the
// separating dots; and pictures of a strip of rows in both looks.
#include "app/cards/kinds/places/place_row_view.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/json_document.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::cards {
namespace {

using namespace ui::nodes;
using models::Date;

// Labels depend on locale and time zone, so both are fixed; otherwise the results would change
// with the machine that runs the tests.
const foundation::FormatLocale kLocale{"en_US", "America/New_York"};
// Wednesday 1 May 2024, 12:00 in New York (16:00 UTC).
const Date kNow = Date::fromUnixSeconds(1714579200);
// Negative and fractional hours work: at(-1.0 / 60) is one minute before noon.
Date at(double hoursFromNow) { return kNow.addingTimeInterval(hoursFromNow * 3600); }

// The day starts at midnight in New York, twelve hours before the fixed clock. 14 hours ahead is
// 26 hours after that start, so "2am" needs no weekday; 16 hours ahead is 28, past the limit of
// 27, so the label gains "thursday". An instant before the start of the day gains its weekday too,
// even though it is just 13 hours ago.
TEST(PlaceHoursTest, HourLabels) {
  struct Case {
    const char* name;
    Date instant;
    const char* label;
  };
  const Case cases[] = {
      {"later today", at(9), "9pm"},
      {"after midnight, inside 27 hours of the day's start", at(14), "2am"},
      {"past 27 hours", at(16), "thursday 4am"},
      {"three days ahead", at(3 * 24 - 3), "saturday 9am"},
      {"before today", at(-13), "tuesday 11pm"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatPlaceHour(c.instant, kNow, kLocale), c.label) << c.name;
}

TEST(PlaceHoursTest, OpeningTexts) {
  auto colourOf = [](const ui::AttributedString& s, std::size_t index) { return s.attributes(index).foregroundColor; };
  const ui::Color green = ui::Color::system(ui::SystemColor::systemGreen);
  const ui::Color red = ui::Color::system(ui::SystemColor::systemRed);

  EXPECT_FALSE(openingHoursText({.openNow = std::nullopt, .nextCloseTime = at(3)}, kNow, kLocale));
  EXPECT_FALSE(openingHoursText({.openNow = true, .nextCloseTime = at(-1.0 / 60)}, kNow, kLocale))
      << "open, but the closing time has passed";

  auto open = openingHoursText({.openNow = true, .nextCloseTime = at(9)}, kNow, kLocale);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->string(), "Open until 9pm");
  EXPECT_EQ(colourOf(*open, 0), green);
  // Index 3 is the last letter of "Open" and index 4 the space after it, so the two checks fix
  // where the colour ends.
  EXPECT_EQ(colourOf(*open, 3), green);
  EXPECT_EQ(colourOf(*open, 4), std::nullopt) << "only the word is coloured";

  // A missing closing time is not the same as a passed one: it leaves the text in place, ending
  // after "until" with its space, while a passed one removes the text altogether.
  auto noClose = openingHoursText({.openNow = true}, kNow, kLocale);
  ASSERT_TRUE(noClose);
  EXPECT_EQ(noClose->string(), "Open until ");

  // Two hours ago is 10am on the same day, so the label has no weekday. The check against the
  // clock applies to closing times and not to opening ones.
  auto closed = openingHoursText({.openNow = false, .nextOpenTime = at(-2)}, kNow, kLocale);
  ASSERT_TRUE(closed) << "a passed opening time still shows";
  EXPECT_EQ(closed->string(), "Closed until 10am");
  EXPECT_EQ(colourOf(*closed, 0), red);

  EXPECT_EQ(ratingText(4), "4.0");
  // One decimal, rounded and not cut: 4.26 gives 4.3.
  EXPECT_EQ(ratingText(4.26), "4.3");
}

Place namedPlace(std::string name) {
  Place p;
  // The id is copied before the name is moved from; swapped, the id would read a moved-from
  // string.
  p.id = name;
  p.displayName.text = std::move(name);
  return p;
}

TEST(PlaceRowViewTest, FeatureRowItemsAndDots) {
  struct Case {
    const char* name;
    std::function<void(Place&)> edit;
    int dots;
    bool address;
    const char* firstText;  // a text that must show, or none
  };
  // Dots separate items, so their count is one less than the items present: hours, rating and
  // price give two. The hours item counts as soon as the place has hours, even when its text is
  // empty, so hours and rating give one dot in the last case.
  const Case cases[] = {
      {"name and address only",
       [](Place& p) { p.formattedAddress = "1 Harbour Road"; }, 0, true, "1 Harbour Road"},
      {"only a price level: one item, no dot", [](Place& p) { p.priceLevel = "PRICE_LEVEL_MODERATE"; }, 0, false, "$"},
      {"hours, rating and price: two dots",
       [](Place& p) {
         p.openingHours = PlaceOpeningHours{.openNow = true, .nextCloseTime = at(9)};
         p.rating = 4;
         p.userRatingsTotal = 128;
         p.priceLevel = "PRICE_LEVEL_VERY_EXPENSIVE";
       },
       2, false, "4.0 (128)"},
      {"passed closing time: the hours item is empty, its dot stays",
       [](Place& p) {
         p.openingHours = PlaceOpeningHours{.openNow = true, .nextCloseTime = at(-1)};
         p.rating = 3.5;
       },
       1, false, "3.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place p = namedPlace("Harbour Cafe");
    c.edit(p);
    ui::TestApp app;
    app.setRoot(VStack({PlaceRowView(p, {.now = kNow, .locale = kLocale}).frame(320, std::nullopt), Spacer()}));
    app.advance(0.1);
    EXPECT_EQ(app.findAll(ui::byId("place.dot")).size(), static_cast<std::size_t>(c.dots));
    EXPECT_EQ(app.find(ui::byId("place.address")) != nullptr, c.address);
    EXPECT_NE(app.find(ui::byText(c.firstText)), nullptr) << app.dump();
    EXPECT_NE(app.find(ui::byText("Harbour Cafe")), nullptr);
  }
}

TEST(PlaceRowViewTest, DrawsRowsLightAndDark) {
  static auto fonts = ui::FreeTypeTextMeasurer::create();
  const std::filesystem::path dir = std::filesystem::path(ZORB_RENDER_DIR) / "cards";
  std::filesystem::create_directories(dir);
  Place full = namedPlace("The Lighthouse Bakery and Coffee Roasters on the Old Harbour Front");
  full.formattedAddress = "12 Quay Street, Old Harbour, a long address that needs more than one line to be read whole";
  full.openingHours = PlaceOpeningHours{.openNow = true, .nextCloseTime = at(9)};
  full.rating = 4.6;
  full.userRatingsTotal = 1280;
  full.priceLevel = "PRICE_LEVEL_MODERATE";
  Place closed = namedPlace("Museum");
  // 69 hours ahead is Saturday 9am, so this row shows a label with a weekday.
  closed.openingHours = PlaceOpeningHours{.openNow = false, .nextOpenTime = at(3 * 24 - 3)};
  closed.priceLevel = "PRICE_LEVEL_INEXPENSIVE";
  for (bool dark : {false, true}) {
    ui::TraitCollection t = ui::TraitCollection::phone();
    t.userInterfaceStyle = dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
    ui::TestApp app({.screen = {390, 360}, .traits = t, .measurer = fonts->get()});
    app.setRoot(VStack({.spacing = 14},
                       {PlaceRowView(full, {.now = kNow, .locale = kLocale}).frame(326, std::nullopt),
                        PlaceRowView(closed, {.now = kNow, .locale = kLocale}).frame(326, std::nullopt), Spacer()})
                    .padding(ui::Edge::vertical, 16)
                    .background(ui::Color::system(ui::SystemColor::secondarySystemBackground)));
    app.advance(0.1);
    ui::View* name = app.find(ui::byText(full.displayName.text));
    ASSERT_NE(name, nullptr);
    // The 326-point row is centred in 390, which puts its left edge at 32, and the padding moves
    // the name to 48.
    EXPECT_NEAR(app.frameInWindow(*name).minX(), (390 - 326) / 2.0 + 16, 0.5) << "16 points of padding";
    ui::RenderOptions options;
    options.scale = 2;
    options.fonts = fonts->get();
    const std::string file = std::string("place-rows-") + (dark ? "dark" : "light") + ".png";
    ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), dir / file, options).ok());
  }
}

}  // namespace
}  // namespace zorb::cards
