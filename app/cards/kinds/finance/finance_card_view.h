// FinanceCardView: the finance answer card. A single stock, token or coin
// (SingleStockCardView: the stock card header above the price chart) or a
// comparison of several (ComparisonStockCardView: a "Comparison" title row
// with the card's date, a scrolling row of compact header tiles, and the
// chart of every entity's percentage change with prices as secondary
// values). Both sit in the standard answer-card frame at their ideal
// height; their logos come through the ImageCache the app puts in every
// card's environment.
//
// Each card keeps the selected duration and the chart's entities as view
// state and fills them once, when it first appears: the first duration
// with points (of the single card's prices; of the first chart member's
// percentages on a comparison card) and one entity per card entity, in
// palette colour order. The chart's buttons write them afterwards; the
// header tiles follow (selected entities first, the others dimmed).
//
// Declarative nodes; built and run on the main loop. The entity builders
// are pure.
//
//   Node card = FinanceCardView(*zorbCard.payloadAs<FinanceCard>());
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/cards/kinds/finance/finance_card.h"
#include "app/cards/stock_chart_entity.h"
#include "platform/foundation/locale_formatting.h"
#include "platform/ui/declarative/node.h"

namespace zorb::cards {

// Starting points of a card's pictures; the app shows cards with the
// defaults.
struct FinanceCardViewOptions {
  foundation::FormatLocale locale = foundation::FormatLocale::current();
  // The chart starts scrubbed at this point.
  std::optional<int> initialChartSelection;
  // These entities start selected, as if toggled on.
  std::vector<std::string> initiallySelectedSymbols;
};

// The first index whose points are not empty; none when no duration has
// any.
std::optional<int> firstDurationWithPoints(const std::vector<StockDurationData>& durations);
// The logo address of a symbol from the shipped icon map; none when absent.
std::optional<std::string> stockLogoURL(const std::string& symbol);
// The one chart entity of a single card: all its price durations, no
// percentages, the palette's first colour, not selected.
std::vector<StockChartEntity> singleStockEntities(const SingleStockCard& card);
// One chart entity per card entity, in order: its chart member's prices
// and percentages (none without a member), palette colour j modulo 9.
std::vector<StockChartEntity> comparisonStockEntities(const ComparisonStockCard& card);
// The comparison card's first duration: the first of the first chart
// member's percentage durations with points.
std::optional<int> comparisonDefaultDuration(const ComparisonStockCard& card);

ui::Node FinanceCardView(FinanceCard financeCard, FinanceCardViewOptions options = {});
ui::Node SingleStockCardView(SingleStockCard card, FinanceCardViewOptions options = {});
ui::Node ComparisonStockCardView(ComparisonStockCard card, FinanceCardViewOptions options = {});

}  // namespace zorb::cards
