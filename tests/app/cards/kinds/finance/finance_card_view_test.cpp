// The finance cards on screen, fed by the development backend's cards: the
// entities each card builds when it first appears (palette order and
// wrap-around, chart members by symbol, the first duration with points),
// the comparison card's tiles following the chart's entity toggles, and
// pictures of every card and state in both looks at phone and tablet
// widths.
#include "app/cards/kinds/finance/finance_card_view.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/cards/card_parsers.h"
#include "app/cards/card_theme.h"
#include "app/cards/kinds/finance/finance_card_kind.h"
#include "app/cards/zorb_card_decoder.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tools/devbackend/finance_cards.h"

namespace zorb::cards {
namespace {

// Finance cards are decoded as the app decodes them, with the finance kind
// registered.
[[maybe_unused]] const bool kFinanceCardViewTestKinds = [] {
  // Happens during static initialisation, ahead of any test that asks the shared decoder for a
  // finance card.
  registerCardKind(financeCardKind());
  return true;
}();

using namespace ui::nodes;

// The development backend's single stock, single coin and comparison cards.
std::vector<FinanceCard> devCards() {
  // A card that does not decode is reported and skipped, which shifts the ones after it. The tests
  // therefore assert that there are three cards before they index the list.
  std::vector<FinanceCard> cards;
  for (const std::string& json : devbackend::financeCardsFor("financecard")) {
    Result<models::ZorbCard> card = sharedZorbCardDecoder()->fromJSONString(json, models::Date::fromUnixSeconds(1714579200));
    EXPECT_TRUE(card.ok()) << json;
    if (!card.ok()) continue;
    const auto* finance = card->payloadAs<FinanceCard>();
    EXPECT_NE(finance, nullptr);
    // Copies the payload, because the decoded card it points into goes away at the end of the loop
    // pass.
    if (finance) cards.push_back(*finance);
  }
  return cards;
}

// The comparison card is third, after the stock and the coin. The reference belongs to the
// caller's vector, and at() throws if that vector is too short.
const ComparisonStockCard& comparison(const std::vector<FinanceCard>& cards) {
  return std::get<ComparisonStockCard>(cards.at(2).value);
}

// A fixed locale and zone keep the formatted text the same on any machine.
const foundation::FormatLocale kLocale{"en_US", "America/New_York"};

TEST(FinanceCardEntitiesTest, CardsBuildTheirChartEntities) {
  const std::vector<FinanceCard> cards = devCards();
  ASSERT_EQ(cards.size(), 3u);

  const auto& single = std::get<SingleStockCard>(cards[0].value);
  const std::vector<StockChartEntity> one = singleStockEntities(single);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].symbol, "AAPL");
  // Durations without points are kept in the entity. Leaving out their buttons is left to the
  // view, as a later test shows.
  EXPECT_EQ(one[0].priceData.size(), single.chartData.priceData.size());
  EXPECT_TRUE(one[0].percentData.empty());
  EXPECT_FALSE(one[0].isSelected);
  EXPECT_EQ(one[0].color, CardTheme::stockEntityPalette().front());

  // Ten entities: the tenth takes the first colour again; a symbol without
  // a chart member gets no series.
  ComparisonStockCard ten = comparison(cards);
  // Each added entity is a copy of the first, which must be a stock for std::get to succeed. The
  // name uses the size before the push, so the entity at index 5 is X5 and no two added names are
  // the same.
  while (ten.entities.size() < 10) {
    Entity extra = ten.entities.front();
    std::get<StockEntity>(extra.value).symbol = "X" + std::to_string(ten.entities.size());
    ten.entities.push_back(extra);
  }
  const std::vector<StockChartEntity> many = comparisonStockEntities(ten);
  ASSERT_EQ(many.size(), 10u);
  // Index 9 is back at the first colour, so the palette repeats after nine entities.
  EXPECT_EQ(many[9].color, many[0].color);
  EXPECT_NE(many[1].color, many[0].color);
  EXPECT_EQ(many[1].symbol, "MSFT");
  EXPECT_FALSE(many[1].percentData.empty());
  EXPECT_TRUE(many[5].priceData.empty());
  EXPECT_TRUE(many[5].percentData.empty());

  // The first duration with points, from the first chart member's
  // percentages; none when nothing has points.
  ComparisonStockCard late = comparison(cards);
  // Empties only the first duration of the first chart member, so the default has to move on to
  // index 1. The result is an index into the durations, not a label.
  late.chartData.begin()->second.percentData[0].dataPoints.clear();
  EXPECT_EQ(comparisonDefaultDuration(late), 1);
  // With no chart members there is no series to look through, and the answer is no duration rather
  // than index 0.
  late.chartData.clear();
  EXPECT_EQ(comparisonDefaultDuration(late), std::nullopt);
  EXPECT_EQ(firstDurationWithPoints({}), std::nullopt);
}

TEST(FinanceCardViewTest, ComparisonTilesFollowTheChartsToggles) {
  const std::vector<FinanceCard> cards = devCards();
  ASSERT_EQ(cards.size(), 3u);
  ui::TestApp app({.screen = {390, 900}});
  app.setRoot(VStack({FinanceCardView(cards[2], {.locale = kLocale}), Spacer()}));
  app.advance(0.1);
  // A tile that is not found is reported with a dump of the view tree and given the position -1,
  // so the test can go on without touching a null view.
  auto tileX = [&](const std::string& id) {
    ui::View* v = app.find(ui::byId(id));
    EXPECT_NE(v, nullptr) << id << "\n" << app.dump();
    return v ? app.frameInWindow(*v).minX() : -1.0;
  };
  EXPECT_LT(tileX("stock.tile.AAPL"), tileX("stock.tile.MSFT"));
  EXPECT_LT(tileX("stock.tile.MSFT"), tileX("stock.tile.NVDA"));
  EXPECT_NE(app.find(ui::byText("Comparison")), nullptr);

  // Selecting one entity changes the ids of the others, which gain a .dimmed ending. Looking the
  // tiles up by those ids therefore checks the dimming along with the order.
  ASSERT_TRUE(app.tap(*app.find(ui::byId("stock.entity.MSFT"))));
  app.advance(0.1);
  EXPECT_LT(tileX("stock.tile.MSFT"), tileX("stock.tile.AAPL.dimmed")) << "the selected tile moves to the front";
  // The tiles that are not selected keep their card order behind the selected one.
  EXPECT_LT(tileX("stock.tile.AAPL.dimmed"), tileX("stock.tile.NVDA.dimmed"));

  // A second tap on the same toggle clears the selection, so the plain ids are back and the order
  // is AAPL, MSFT again.
  ASSERT_TRUE(app.tap(*app.find(ui::byId("stock.entity.MSFT"))));
  app.advance(0.1);
  EXPECT_LT(tileX("stock.tile.AAPL"), tileX("stock.tile.MSFT")) << "card order again, nothing dimmed";
}

TEST(FinanceCardViewTest, SingleCardsShowTheChartOnceTheyAppear) {
  // Not const, because the first card's durations are removed further down.
  std::vector<FinanceCard> cards = devCards();
  ASSERT_EQ(cards.size(), 3u);
  for (std::size_t i : {0u, 1u}) {
    ui::TestApp app({.screen = {390, 900}});
    app.setRoot(VStack({FinanceCardView(cards[i], {.locale = kLocale}), Spacer()}));
    // The chart's entities are built when the card appears, so the app has to run for a moment
    // before the chart can be found.
    app.advance(0.1);
    ui::View* chart = app.find(ui::byId("stock.chart"));
    ASSERT_NE(chart, nullptr) << app.dump();
    EXPECT_EQ(app.find(ui::byId("stock.entity.AAPL")), nullptr) << "one entity has no toggles";
    EXPECT_EQ(app.find(ui::byId("stock.duration.MAX")), nullptr) << "a duration without points has no button";
    EXPECT_NE(app.find(ui::byId("stock.duration.1D")), nullptr);
  }

  // A card without durations shows its header and no chart.
  auto& single = std::get<SingleStockCard>(cards[0].value);
  // Edits the card inside the vector, so the view made below from cards[0] sees it without
  // durations.
  single.chartData.priceData.clear();
  ui::TestApp empty({.screen = {390, 900}});
  empty.setRoot(VStack({FinanceCardView(cards[0], {.locale = kLocale}), Spacer()}));
  empty.advance(0.1);
  EXPECT_EQ(empty.find(ui::byId("stock.chart")), nullptr);
  EXPECT_NE(empty.find(ui::byText("AAPL")), nullptr);
}

TEST(FinanceCardViewTest, DrawsEveryCardAndState) {
  // Kept for the whole run because every app and render below borrows the pointer.
  static auto fonts = ui::FreeTypeTextMeasurer::create();
  const std::vector<FinanceCard> cards = devCards();
  ASSERT_EQ(cards.size(), 3u);
  const std::filesystem::path dir = std::filesystem::path(ZORB_RENDER_DIR) / "cards";
  std::filesystem::create_directories(dir);
  struct Picture {
    const char* name;
    std::size_t card;
    FinanceCardViewOptions options;
  };
  // The selection and the symbols are set through the options, so the scrubbed and toggled states
  // can be drawn without playing any touches.
  const Picture pictures[] = {
      {"finance-stock", 0, {.locale = kLocale}},
      {"finance-stock-scrubbed", 0, {.locale = kLocale, .initialChartSelection = 12}},
      {"finance-coin", 1, {.locale = kLocale}},
      {"finance-comparison", 2, {.locale = kLocale}},
      {"finance-comparison-toggled", 2, {.locale = kLocale, .initiallySelectedSymbols = {"NVDA"}}},
      {"finance-comparison-scrubbed", 2, {.locale = kLocale, .initialChartSelection = 3}},
  };
  // Six pictures at two widths in two looks give 24 files.
  for (const Picture& p : pictures) {
    for (double width : {390.0, 1024.0}) {
      for (bool dark : {false, true}) {
        SCOPED_TRACE(std::string(p.name) + " " + std::to_string(width) + (dark ? " dark" : " light"));
        // Here the traits change with the width: 1024 is laid out as a tablet and 390 as a phone.
        ui::TraitCollection t = width > 500 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
        t.userInterfaceStyle = dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
        ui::TestApp app({.screen = {width, 640}, .traits = t, .measurer = fonts->get()});
        app.setRoot(VStack({FinanceCardView(cards[p.card], p.options), Spacer()})
                        .background(ui::Color::system(ui::SystemColor::systemBackground)));
        app.advance(0.1);
        ui::View* chart = app.find(ui::byId("stock.chart"));
        // Each picture must contain a chart, the toggled and scrubbed ones included. A missing one
        // ends the test, so the pictures after it are not drawn.
        ASSERT_NE(chart, nullptr);
        const ui::Rect frame = app.frameInWindow(*chart);
        // Card inset 16, chart inset 12 more on each side, 200 points high.
        EXPECT_NEAR(frame.minX(), 16 + 12, 0.5);
        // At 390 wide the chart runs from 28 to 362, and at 1024 from 28 to 996, so it fills the
        // card at both widths while its height stays fixed.
        EXPECT_NEAR(frame.maxX(), width - 16 - 12, 0.5);
        EXPECT_NEAR(frame.height(), 200, 0.5);
        ui::RenderOptions options;
        options.scale = 2;
        options.fonts = fonts->get();
        // The name carries every part that varies, as in finance-coin-390-light.png, so no picture
        // overwrites another.
        const std::string file = std::string(p.name) + "-" + std::to_string(static_cast<int>(width)) +
                                 (dark ? "-dark" : "-light") + ".png";
        ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), dir / file, options).ok()) << file;
      }
    }
  }
}

}  // namespace
}  // namespace zorb::cards
