// The stock movement lines under a fixed locale: shown only when both
// movements moved, amounts formatted from the exact decimal in the
// locale's currency form, percentages with two digits (none for a zero
// base); and the entity palette's order and wrap-around.
#include "app/cards/stock_movement_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/cards/card_theme.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::cards {
namespace {

using Direction = StockDurationData::StockMovementDirection;
using foundation::Decimal;
using foundation::FormatLocale;

// The amount comes in as text and is parsed straight to a Decimal, so it does not pass through a
// double and lose digits. Mind the order: the struct takes the percentage first, this helper the
// amount.
StockMovementData data(const char* amount, double percentage, Direction direction) {
  return {percentage, Decimal::parse(amount).value(), direction};
}

// Collects the text of each view that shows some, in the order findAll returns them. Callers
// compare the whole list, so an extra, missing or misplaced line fails.
std::vector<std::string> texts(ui::TestApp& app) {
  std::vector<std::string> out;
  for (ui::View* v : app.findAll([](const ui::View& v) { return !ui::shownText(v).empty(); })) {
    out.push_back(ui::shownText(*v));
  }
  return out;
}

TEST(StockMovementViewTest, LinesShowOnlyWhenBothMovementsMoved) {
  const FormatLocale us{"en_US", "UTC"};
  struct Case {
    const char* name;
    std::optional<StockMovementData> current;
    std::optional<StockMovementData> afterHours;
    FormatLocale locale;
    const char* currency;
    std::vector<std::string> shown;
  };
  // Stands for the change from a base of zero, which has no percentage; the amount must still be
  // shown.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Percentages are fractions: 0.123456 is 12.3456 percent and shows as 12.35%. The long amount
  // lies beyond 2^53, where a double can no longer hold the .25, so it only comes out right if
  // formatted from the decimal. The German texts need the no-break space before the sign. In the
  // last two cases one movement is missing or unchanged, and the other must disappear with it,
  // leaving an empty list.
  const std::vector<Case> cases = {
      {"up then down", data("2.50", 0.0123, Direction::up), data("-0.40", -0.0021, Direction::down), us, "USD",
       {"$2.50", "1.23%", "After hours", "-$0.40", "-0.21%"}},
      {"rounded percentage and exact digits", data("12345678901234567.25", 0.123456, Direction::up),
       data("-1", -0.5, Direction::down), us, "USD", {"$12,345,678,901,234,567.25", "12.35%", "After hours", "-$1.00", "-50.00%"}},
      {"another locale's currency form", data("2.5", 0.01, Direction::up), data("-2.5", -0.01, Direction::down),
       {"de_DE", "UTC"}, "EUR", {"2,50\u00a0€", "1,00\u00a0%", "After hours", "-2,50\u00a0€", "-1,00\u00a0%"}},
      {"a zero base shows no percentage", data("3", nan, Direction::up), data("-1", -0.01, Direction::down), us, "USD",
       {"$3.00", "After hours", "-$1.00", "-1.00%"}},
      {"no after-hours movement", data("2.50", 0.0123, Direction::up), std::nullopt, us, "USD", {}},
      {"no change", data("0", 0, Direction::noChange), data("-0.40", -0.0021, Direction::down), us, "USD", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::TestApp app;
    app.setRoot(ui::nodes::VStack({StockMovementView(c.currency, c.current, c.afterHours, c.locale), ui::nodes::Spacer()}));
    app.advance(0.1);
    EXPECT_EQ(texts(app), c.shown) << app.dump();
  }
}

TEST(StockMovementViewTest, EntityPaletteHasNineColoursInOrder) {
  const auto& palette = CardTheme::stockEntityPalette();
  // Stops the test on a wrong size, since index 8 is read below.
  ASSERT_EQ(palette.size(), 9u);
  EXPECT_EQ(palette[0], ui::Color::fromRGB24(0x006FD6, 1, ui::ColorSpace::displayP3));
  EXPECT_EQ(palette[8], ui::Color::fromRGB24(0xB88200, 1, ui::ColorSpace::displayP3));
  // Compares addresses, not values: two calls must return the same object.
  EXPECT_EQ(&CardTheme::chartLabel(), &CardTheme::chartLabel()) << "made once";
  EXPECT_EQ(CardTheme::targetAxisIntervalCount().text(), "4");
}

}  // namespace
}  // namespace zorb::cards
