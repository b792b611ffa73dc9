/*
 * Turns a decoded finance card into nodes: FinanceCardView picks the builder by payload type, and
 * each builder returns a Component holding a CardState. The first build has no entities, so the
 * chart block stays empty until onAppear sets the duration index and the entity list. From then on
 * the chart gets both as bindings and writes them, while the headers use the same index to find
 * their movement lines.
 */
#include "app/cards/kinds/finance/finance_card_view.h"

#include <memory>
#include <utility>

#include "app/cards/card_theme.h"
#include "app/cards/image_fetcher.h"
#include "app/cards/kinds/finance/stock_chart_view.h"
#include "app/cards/stock_card_header_view.h"
#include "app/cards/stock_icon_map.h"
#include "app/cards/zorb_card_chrome.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

namespace {

using namespace ui::nodes;

// The pointer refers into `list` and holds only while that vector lives unchanged. With three
// durations, indexes -1 and 3 both give null.
const StockDurationData* durationAt(const std::vector<StockDurationData>& list, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
  return &list[static_cast<std::size_t>(index)];
}

// The two movement lines a header shows for a duration; none for a
// duration the entity does not have.
std::pair<std::optional<StockMovementData>, std::optional<StockMovementData>> movementAt(
    const std::vector<StockDurationData>& list, int index) {
  // One index serves the whole card but each entity has its own list, so a shorter list can miss
  // it; the empty pair then leaves the header without movement lines.
  const StockDurationData* d = durationAt(list, index);
  if (!d) return {};
  return currentAndAfterHours(d->movement);
}

void markSelected(std::vector<StockChartEntity>& entities, const std::vector<std::string>& symbols) {
  for (StockChartEntity& e : entities) {
    for (const std::string& s : symbols) e.isSelected = e.isSelected || e.symbol == s;
  }
}

// The card's view state: the duration, the entities and whether the
// first-appearance action has run.
struct CardState {
  ui::State<int> selectedDurationIndex;
  ui::State<std::vector<StockChartEntity>> entities;
  ui::State<bool> appeared;
};

// Braced initialisation evaluates the three ctx.state calls left to right, so each build asks for
// them in the same order. Index 0 and no entities are what the first build draws with.
CardState cardState(ui::BuildContext& ctx) {
  return {ctx.state<int>(0), ctx.state<std::vector<StockChartEntity>>({}), ctx.state<bool>(false)};
}

ui::Node comparisonTile(const StockChartEntity& e, int selectedDurationIndex, bool dimmed, double padding,
                        const foundation::FormatLocale& locale) {
  const auto [current, afterHours] = movementAt(e.priceData, selectedDurationIndex);
  StockCardHeader header;
  header.logoURLString = e.logoURLString;
  header.name = e.name;
  header.symbol = e.symbol;
  header.currentPrice = e.currentPrice;
  header.currentStockMovementData = current;
  header.afterHoursStockMovementData = afterHours;
  header.verticalPadding = padding;
  header.horizontalPadding = padding;
  header.stockColor = e.color;
  header.locale = locale;
  ui::Node tile = StockCardHeaderView(std::move(header)).background(CardTheme::cardHeaderBackground());
  if (dimmed) {
    // The overlay takes no hits, so touches still reach what lies under it. It goes on before the
    // clip below, which rounds its corners along with the tile's.
    tile = tile.overlay(ColorNode(CardTheme::cardHeaderOverlay()).opacity(0.6).allowsHitTesting(false));
  }
  // The identifier changes with dimming, for example from stock.tile.B to stock.tile.B.dimmed, but
  // the id stays the bare symbol, so a tile keeps its identity when a selection reorders the row.
  return tile.clipShape({ui::ShapeKind::roundedRectangle, 16, true})
      .accessibilityIdentifier("stock.tile." + e.symbol + (dimmed ? ".dimmed" : ""))
      .id(e.symbol);
}

ui::Node comparisonHeader(int selectedDurationIndex, const std::vector<StockChartEntity>& entities, double padding,
                          const foundation::FormatLocale& locale) {
  const bool anySelected = !StockChartEntity::noneSelected(entities);
  std::vector<ui::Node> tiles;
  for (const StockChartEntity& e : entities) {
    tiles.push_back(comparisonTile(e, selectedDurationIndex, anySelected && !e.isSelected, padding, locale));
  }
  return ContentHighScrollView(ui::ScrollAxis::horizontal,
                               HStack({.alignment = ui::VerticalAlignment::center, .spacing = padding}, std::move(tiles))
                                   .padding(ui::Edge::horizontal, padding),
                               false);
}

}  // namespace

std::optional<int> firstDurationWithPoints(const std::vector<StockDurationData>& durations) {
  // The result is an index into the full list, empty durations included: point counts of 0, 0 and
  // 12 give 2.
  for (std::size_t i = 0; i < durations.size(); ++i) {
    if (!durations[i].dataPoints.empty()) return static_cast<int>(i);
  }
  return std::nullopt;
}

std::optional<std::string> stockLogoURL(const std::string& symbol) {
  const StockIconMap& map = stockIconMap();
  auto it = map.find(symbol);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

std::vector<StockChartEntity> singleStockEntities(const SingleStockCard& card) {
  StockChartEntity e;
  e.logoURLString = stockLogoURL(card.entity.symbol());
  e.name = card.entity.name();
  e.symbol = card.entity.symbol();
  e.priceData = card.chartData.priceData;
  e.color = CardTheme::stockEntityPalette().front();
  e.currentPrice = card.entity.currentPrice();
  return {std::move(e)};
}

std::vector<StockChartEntity> comparisonStockEntities(const ComparisonStockCard& card) {
  const std::vector<ui::Color>& palette = CardTheme::stockEntityPalette();
  std::vector<StockChartEntity> entities;
  for (std::size_t j = 0; j < card.entities.size(); ++j) {
    const Entity& entity = card.entities[j];
    StockChartEntity e;
    e.logoURLString = stockLogoURL(entity.symbol());
    e.name = entity.name();
    e.symbol = entity.symbol();
    // A lookup by symbol, since chartData is a map while entities is an ordered list. Without a
    // member both lists stay empty: the entity still gets its tile, but no movement lines and no
    // chart line.
    if (auto member = card.chartData.find(entity.symbol()); member != card.chartData.end()) {
      e.priceData = member->second.priceData;
      e.percentData = member->second.percentData;
    }
    // Colours repeat once the palette runs out: with 9 colours, entity 9 takes colour 0 again. The
    // palette must not be empty, or the modulo divides by zero.
    e.color = palette[j % palette.size()];
    e.currentPrice = entity.currentPrice();
    entities.push_back(std::move(e));
  }
  return entities;
}

std::optional<int> comparisonDefaultDuration(const ComparisonStockCard& card) {
  if (card.chartData.empty()) return std::nullopt;
  // The map is sorted by symbol, so its first member is the lowest symbol and need not be the
  // first entity: for entities B then A, A's percentages decide.
  return firstDurationWithPoints(card.chartData.begin()->second.percentData);
}

ui::Node SingleStockCardView(SingleStockCard card, FinanceCardViewOptions options) {
  return Component([card = std::move(card), options = std::move(options)](ui::BuildContext& ctx) {
    const CardState state = cardState(ctx);
    const int index = state.selectedDurationIndex.get();
    // Read from the card and not from the entity state, so the header can show its movement on the
    // first build too, before onAppear has filled the entities.
    const auto [current, afterHours] = movementAt(card.chartData.priceData, index);
    StockCardHeader header;
    header.logoURLString = stockLogoURL(card.entity.symbol());
    header.name = card.entity.name();
    header.symbol = card.entity.symbol();
    header.currentPrice = card.entity.currentPrice();
    header.currentStockMovementData = current;
    header.afterHoursStockMovementData = afterHours;
    header.horizontalPadding = 16;
    header.cardDate = card.createdAt;
    header.locale = options.locale;
    ui::Node chart = StockChartView(state.selectedDurationIndex.binding(), state.entities.binding(),
                                    StockValueDisplayFormat::currency(card.entity.currentPrice().currency), std::nullopt,
                                    options.locale, options.initialChartSelection);
    return ZorbCardContent({VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 16},
                                   {StockCardHeaderView(std::move(header)), std::move(chart)})
                                .padding(ui::Edge::vertical, 16)})
        .onAppear([state, card, options] {
          // Should the card appear again, this flag keeps the duration and toggles a person has
          // chosen from being overwritten with the starting ones.
          if (state.appeared.get()) return;
          state.appeared.set(true);
          state.selectedDurationIndex.set(
              firstDurationWithPoints(card.chartData.priceData).value_or(state.selectedDurationIndex.get()));
          std::vector<StockChartEntity> entities = singleStockEntities(card);
          markSelected(entities, options.initiallySelectedSymbols);
          state.entities.set(std::move(entities));
        });
  });
}

ui::Node ComparisonStockCardView(ComparisonStockCard card, FinanceCardViewOptions options) {
  return Component([card = std::move(card), options = std::move(options)](ui::BuildContext& ctx) {
    const CardState state = cardState(ctx);
    const int index = state.selectedDurationIndex.get();
    std::optional<StockValueDisplayFormat> secondary;
    // front() on an empty list is undefined, hence the check. The chart takes a single secondary
    // format, so the first entity's currency sets it.
    if (!card.entities.empty()) {
      secondary = StockValueDisplayFormat::currency(card.entities.front().currentPrice().currency);
    }
    ui::Node title = HStack({.alignment = ui::VerticalAlignment::center},
                            {Text("Comparison").fontWeight(ui::FontWeight::bold).foregroundColor(CardTheme::cardPrimary()), Spacer(),
                             StockCardUpdatedDateView(card.createdAt, options.locale)})
                         .padding(ui::Edge::horizontal, 12);
    // selectedFirst affects just this row; the chart and its toggles get the state's own order, so
    // the buttons stay put while the tiles move.
    ui::Node tiles = comparisonHeader(index, StockChartEntity::selectedFirst(state.entities.get()), 12, options.locale);
    ui::Node chart = StockChartView(state.selectedDurationIndex.binding(), state.entities.binding(),
                                    StockValueDisplayFormat::percentage(), secondary, options.locale,
                                    options.initialChartSelection);
    return ZorbCardContent({VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 12},
                                   {std::move(title), std::move(tiles), std::move(chart)})
                                .padding(ui::Edge::vertical, 12)})
        .onAppear([state, card, options] {
          if (state.appeared.get()) return;
          state.appeared.set(true);
          state.selectedDurationIndex.set(comparisonDefaultDuration(card).value_or(state.selectedDurationIndex.get()));
          std::vector<StockChartEntity> entities = comparisonStockEntities(card);
          markSelected(entities, options.initiallySelectedSymbols);
          state.entities.set(std::move(entities));
        });
  });
}

ui::Node FinanceCardView(FinanceCard financeCard, FinanceCardViewOptions options) {
  // The visitor takes the payload by reference so that it can be moved out of financeCard, which
  // this function owns. The `if constexpr` is needed because each builder accepts just one of the
  // two types.
  ui::Node card = std::visit(
      [&options](auto& payload) -> ui::Node {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, ComparisonStockCard>) {
          return ComparisonStockCardView(std::move(payload), std::move(options));
        } else {
          return SingleStockCardView(std::move(payload), std::move(options));
        }
      },
      financeCard.value);
  return card.fixedSize(false, true);
}

}  // namespace zorb::cards
