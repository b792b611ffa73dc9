/*
 * Builds sample screens of the answer cards from literal data, so that variants can be seen side
 * by side. Each screen function assembles its cards and passes them to cardPage for the common
 * scrolling column. cardSampleScreens, at the end, pairs the functions with names and descriptions
 * for the caller. Bindings are constants, so no screen keeps selection or map state of its own.
 */
#include "app/cards/card_gallery_screens.h"

#include <string>
#include <vector>

#include "app/cards/card_segmented_control.h"
#include "app/cards/stock_card_header_view.h"
#include "app/ui/map_view.h"
#include "app/cards/expandable_rows_view.h"
#include "app/ui/gallery_badge_pipeline.h"
#include "app/cards/parsed_table_view.h"
#include "app/cards/zorb_card_chrome.h"

namespace zorb::cards {

using namespace ui::nodes;

namespace {

// The shared frame of the screens: a leading column with no spacing of its own, so gaps between
// cards come from the cards. The huge maximum width is in effect no limit, and topLeading places
// the content when the column is wider than its cards.
ui::Node cardPage(std::vector<ui::Node> content) {
  return ScrollView(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(content))
                        .maxWidth(1e300, ui::Alignment::topLeading()));
}

ui::Node rows(int count, std::optional<int> visible, bool startExpanded) {
  // The view calls the builder with the range of rows to draw, or with none for all of them. count
  // is captured by value because the builder may run after rows() has returned, when a reference
  // to the parameter would dangle.
  return ExpandableRowsView(
      count, visible, std::nullopt,
      [count](std::optional<RowRange> range) {
        // The range is half-open: {0, 3} draws rows 0, 1 and 2, labelled "Game 1" to "Game 3",
        // with scores from "100 - 98" to "106 - 100".
        const RowRange r = range.value_or(RowRange{0, count});
        std::vector<ui::Node> lines;
        for (int i = r.lower; i < r.upper; ++i) {
          lines.push_back(ZorbCardInset(ui::Edge::horizontal,
                                        {HStack({Text("Game " + std::to_string(i + 1)), Spacer(),
                                                 Text(std::to_string(100 + i * 3) + " - " + std::to_string(98 + i))})}));
        }
        return VStack({.spacing = 12}, std::move(lines));
      },
      startExpanded);
}

}  // namespace

ui::Node cardChromeScreen() {
  // Two cards, to compare content grouped in titled sections with a single inset row that has no
  // section around it. The sections also differ in their insets, one on all edges and one on the
  // horizontal edges.
  return cardPage({ZorbCardContent({ZorbCardSections({
                   ZorbCardSection("Standings", ZorbCardInset(ui::Edge::all, {Text("Boston Celtics lead the East"),
                                                                              Text("Knicks and Bucks are tied behind")})),
                   ZorbCardSection("Next game", ZorbCardInset(ui::Edge::horizontal, {Text("Lakers at Celtics, Friday 7pm")})),
               })}),
               ZorbCardContent({ZorbCardInset(ui::Edge::all, {Text("A card with one inset row")})})});
}

ui::Node cardControlsScreen() {
  // The two segmented controls differ in selected index and in alignment. The two lists both have
  // 3 as their visible count but start in opposite states: 10 rows collapsed and 5 rows expanded.
  return cardPage({ZorbCardContent({CardSegmentedControl(ui::Binding<int>::constant(1), {"Overview", "Stats", "Schedule"},
                                                     ui::Alignment::leading())}),
               ZorbCardContent({CardSegmentedControl(ui::Binding<int>::constant(0), {"Points", "Rebounds", "Assists"},
                                                     ui::Alignment::trailing())}),
               ZorbCardContent({ZorbCardSection("Collapsed", rows(10, 3, false))}),
               ZorbCardContent({ZorbCardSection("Expanded", rows(5, 3, true))})});
}

ui::Node cardTableScreen() {
  // This source has outer pipes, a link in one cell and seven rows; the second table below is
  // written without outer pipes and with single-dash separators, so both spellings pass through
  // fromMarkdown.
  ParsedTable table = ParsedTable::fromMarkdown(
      "| Rank | Team | W | L | PCT |\n|---|---|---|---|---|\n"
      "| 1 | [Boston Celtics](https://x) | 64 | 18 | .780 |\n| 2 | New York Knicks | 50 | 32 | .610 |\n"
      "| 3 | Milwaukee Bucks | 49 | 33 | .598 |\n| 4 | Cleveland Cavaliers | 48 | 34 | .585 |\n"
      "| 5 | Orlando Magic | 47 | 35 | .573 |\n| 6 | Indiana Pacers | 47 | 35 | .573 |\n"
      "| 7 | Philadelphia 76ers | 47 | 35 | .573 |");
  // Listed in the order of the table's rows, Boston first and Philadelphia last. Nothing but
  // position relates a logo to its team, so a row added, removed or moved above needs the same
  // change here.
  std::vector<std::string> logos;
  for (const char* team : {"bos", "nyk", "mil", "cle", "orl", "ind", "phi"}) {
    logos.push_back(std::string("https://assets.example/teams/nba/") + team + ".png");
  }
  return cardPage({ZorbCardContent({ParsedTableView(table, {.images = logos, .highlightedRow = 2, .pipeline = appui::galleryBadgePipeline()})}),
               ZorbCardContent({ParsedTableView(ParsedTable::fromMarkdown("Player|PTS|REB\n-|-|-\nTatum|27|8\nBrown|23|5\nWhite|15|4"),
                                                {.showNumberedList = true})})});
}

ui::Node stockHeaderScreen() {
  using Direction = cards::StockDurationData::StockMovementDirection;
  // Makes a header with all the shared fields filled in, which the callers below then vary one by
  // one. Prices are parsed from text into Decimal, so 171.48 is not first rounded to a binary
  // double; value() relies on the literals being well formed.
  auto header = [](const char* symbol, const char* name, const char* price, const char* currency) {
    cards::StockCardHeader h;
    h.symbol = symbol;
    h.name = name;
    h.currentPrice = {foundation::Decimal::parse(price).value(), currency};
    // Movements are given as a fraction and an amount, and the figures fit the 171.48 price: 2.18
    // / (171.48 - 2.18) is about 0.0129, and -0.36 / 171.48 about -0.0021. The other headers start
    // from the same movements, whatever their price.
    h.currentStockMovementData =
        cards::StockMovementData{0.0129, foundation::Decimal::parse("2.18").value(), Direction::up};
    h.afterHoursStockMovementData =
        cards::StockMovementData{-0.0021, foundation::Decimal::parse("-0.36").value(), Direction::down};
    h.horizontalPadding = 16;
    h.verticalPadding = 8;
    h.locale = {"en_US", "America/New_York"};
    return h;
  };
  cards::StockCardHeader single = header("AAPL", "Apple Inc.", "171.48", "USD");
  // A fixed instant, noon in New York, so the header's date does not depend on when the screen is
  // drawn.
  single.cardDate = models::Date::fromUnixSeconds(1714579200);
  cards::StockCardHeader coin = header("BTC", "Bitcoin", "64012.55", "USD");
  coin.stockColor = ui::Color::fromRGB24(0xB04500, 1, ui::ColorSpace::displayP3);
  // A coin trades around the clock: it has no after-hours session, so its header shows no movement line.
  coin.afterHoursStockMovementData.reset();
  // Covers a currency whose price is written without decimals, again with no after-hours movement.
  cards::StockCardHeader yen = header("7203", "Toyota", "3488", "JPY");
  yen.afterHoursStockMovementData.reset();
  return cardPage({cards::StockCardHeaderView(single), cards::StockCardHeaderView(coin), cards::StockCardHeaderView(yen)});
}

ui::Node mapScreen() {
  using namespace ui::nodes;
  // Called once per marker, so each place gets a pin node of its own.
  auto pin = [] {
    return ImageNode(ui::Image::systemNamed("mappin"))
        .foregroundColor(ui::Color::white())
        .padding(8)
        .background(Circle().fill(ui::Color::system(ui::SystemColor::systemRed)));
  };
  // Centered midway between the two places below: each lies 0.005 degrees from the center in
  // latitude and longitude, well inside the 0.03 spans. Moving a place further out needs a wider
  // region to keep its pin in view.
  const appui::MapRegion region{{48.855, 2.345}, 0.03, 0.03};
  return cardPage({appui::MapView(ui::Binding<appui::MapRegion>::constant(region),
                              {{.id = "p1", .title = "Cafe Zorb", .coordinate = {48.85, 2.35}, .content = pin()},
                               {.id = "p2", .title = "Bakery", .coordinate = {48.86, 2.34}, .content = pin()}})
                   .frame(std::nullopt, 400)});
}

// The entries hold the functions themselves, not their results, so making the list builds no
// screen. A new screen function has to be entered here to be part of the returned set.
std::vector<ui::SampleScreen> cardSampleScreens() {
  return {
      {"cards-chrome", cards::cardChromeScreen,
       "the answer cards' chrome in each variant at once"},
      {"cards-controls", cards::cardControlsScreen,
       "the cards' controls in each state at once"},
      {"cards-table", cards::cardTableScreen,
       "the table card in each layout at once"},
      {"cards-stock-headers", cards::stockHeaderScreen,
       "every stock header variant at once"},
      {"map", cards::mapScreen,
       "the map card over fixed tiles, the same every run; `zorb cards DIR` draws a reply's place cards from the app"},
  };
}

}  // namespace zorb::cards
