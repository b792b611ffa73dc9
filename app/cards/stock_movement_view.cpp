/*
 * Builds the two lines of price change under a stock card's price. The public view function first
 * decides whether there is anything to show, then hands each change to a helper that picks colour
 * and arrow, which in turn passes them to the one that lays out the line. Amounts go through ICU's
 * currency formatter as decimal text, and the percentage is the only number here handled as a
 * double.
 */
#include "app/cards/stock_movement_view.h"

#include <unicode/fmtable.h>
#include <unicode/numfmt.h>

#include <cmath>
#include <memory>

#include "app/cards/card_theme.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

namespace {

using namespace ui::nodes;
using Direction = StockDurationData::StockMovementDirection;

ui::Node statsLine(ui::Color color, const std::string& iconName, const StockMovementData& data,
                   const std::string& currencyCode, const foundation::FormatLocale& locale) {
  // The clear 16 by 16 box is always there and the arrow is laid over it, so the text starts at
  // the same place with or without an icon.
  ui::Node icon = ColorNode(ui::Color::clear()).frame(16, 16);
  if (!iconName.empty()) icon = icon.overlay(ImageNode(ui::Image::systemNamed(iconName)).foregroundColor(color));
  std::vector<ui::Node> items{std::move(icon)};
  const ui::Font caption = ui::Font::preferred(ui::TextStyle::caption1).bold();
  // When ICU cannot format the amount, the plain decimal text is shown instead, without a
  // currency.
  items.push_back(Text(formatDecimalCurrency(data.amountChange, currencyCode, locale).value_or(data.amountChange.text()))
                      .font(caption)
                      .foregroundColor(color)
                      .accessibilityIdentifier("movement.amount"));
  items.push_back(Circle().fill(color).frame(2, 2));
  // A change from a zero base has no percentage to show.
  if (std::isfinite(data.percentageChange)) {
    items.push_back(Text(foundation::formatPercent(data.percentageChange, locale, 2).value_or(""))
                        .font(caption)
                        .foregroundColor(color)
                        .accessibilityIdentifier("movement.percentage"));
  }
  return HStack({.alignment = ui::VerticalAlignment::center, .spacing = 4}, std::move(items));
}

// Anything that is not up is drawn as a fall. This holds because `StockMovementView` returns
// before this point when either change is `noChange`; a new caller has to filter that case as
// well.
ui::Node statsFor(const StockMovementData& data, const std::string& currencyCode, const foundation::FormatLocale& locale) {
  const bool up = data.direction == Direction::up;
  return statsLine(ui::Color::system(up ? ui::SystemColor::systemGreen : ui::SystemColor::systemRed),
                   up ? "arrow.up.right" : "arrow.down.right", data, currencyCode, locale);
}

}  // namespace

std::optional<std::string> formatDecimalCurrency(const foundation::Decimal& amount, const std::string& currencyCode,
                                                 const foundation::FormatLocale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  // ICU hands ownership of the new format to the caller, hence the `unique_ptr`.
  std::unique_ptr<icu::NumberFormat> format(
      icu::NumberFormat::createCurrencyInstance(icu::Locale::createCanonical(locale.localeId.c_str()), status));
  if (U_FAILURE(status) || !format) return std::nullopt;
  const icu::UnicodeString code = icu::UnicodeString::fromUTF8(currencyCode);
  // An ISO currency code has three letters. With a code of another length the format keeps the
  // currency of its locale. Setting the code changes the currency but leaves the locale's digits
  // and separators.
  if (code.length() == 3) format->setCurrency(code.getBuffer(), status);
  // The decimal's own digits go to ICU as text.
  icu::Formattable value(icu::StringPiece(amount.text()), status);
  // ICU calls do nothing once `status` holds a failure, so this one check covers both the currency
  // code and the reading of the decimal text.
  if (U_FAILURE(status)) return std::nullopt;
  icu::UnicodeString out;
  format->format(value, out, status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string text;
  out.toUTF8String(text);
  return text;
}

ui::Node StockMovementView(std::string currencyCode, std::optional<StockMovementData> currentData,
                           std::optional<StockMovementData> afterHoursData, foundation::FormatLocale locale) {
  // The pointers are tested before their directions, since reading through an empty optional is
  // undefined. One missing or unmoved change hides both lines, even when the other one moved.
  if (!currentData || currentData->direction == Direction::noChange || !afterHoursData ||
      afterHoursData->direction == Direction::noChange) {
    return EmptyNode();
  }
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 4},
                {statsFor(*currentData, currencyCode, locale),
                 HStack({.alignment = ui::VerticalAlignment::center, .spacing = 4},
                        {Text("After hours")
                             .font(ui::Font::preferred(ui::TextStyle::caption1))
                             .foregroundColor(CardTheme::cardSecondaryText()),
                         statsFor(*afterHoursData, currencyCode, locale)})});
}

}  // namespace zorb::cards
