// StockChartView: the interactive chart block of the finance cards: a row
// of duration buttons ("1D", "5D", ... as the data names them), a row of
// entity toggles (two or more entities only) and the line chart of the
// selected duration of every entity, drawn by the shared ChartView.
//
// The selected duration index and the entity list belong to the card and
// come in as bindings: duration buttons write the index, entity buttons
// each entity's `isSelected`. The chart draws the selected entities' lines
// (all of them when none is selected) on a value axis that every entity
// widens, selected or not, so toggling never moves the axis.
//
// What is drawn comes from each entity's display list: `percentData` for
// the percentage format, `priceData` for currency. Only the first entity
// decides which durations are offered; an entity whose list lacks the
// selected duration draws no line and widens no axis.
//
// Declarative nodes; built and run on the main loop. The data functions
// are pure.
//
//   Node chart = StockChartView(index.binding(), entities.binding(),
//                               StockValueDisplayFormat::currency("USD"), std::nullopt);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/cards/chart_data.h"
#include "app/cards/stock_chart_entity.h"
#include "platform/ui/declarative/node.h"

namespace zorb::cards {

struct StockValueDisplayFormat {
  enum class Kind { currency, percentage };
  Kind kind = Kind::currency;
  std::string currencyCode;  // for currency
  static StockValueDisplayFormat currency(std::string code) { return {Kind::currency, std::move(code)}; }
  static StockValueDisplayFormat percentage() { return {Kind::percentage, {}}; }
  friend bool operator==(const StockValueDisplayFormat&, const StockValueDisplayFormat&) = default;
};

struct StockChartDurationLabel {
  std::string title;
  bool isHidden = false;
  friend bool operator==(const StockChartDurationLabel&, const StockChartDurationLabel&) = default;
};

struct StockValueAxis {
  std::vector<double> ticks;
  double lower = 0;
  double upper = 0;
};

// The entity's list drawn in a format.
const std::vector<StockDurationData>& stockDisplayList(const StockChartEntity& entity,
                                                       const StockValueDisplayFormat& format);
// One label per duration of the first entity's display list; a duration
// without points is hidden. Empty without entities.
std::vector<StockChartDurationLabel> stockChartDurationLabels(const std::vector<StockChartEntity>& entities,
                                                              const StockValueDisplayFormat& format);
// The candidate steps of a format's value axis, ascending.
const std::vector<foundation::Decimal>& stockAxisCandidateSteps(const StockValueDisplayFormat& format);
// The value axis of the selected duration over every entity; no ticks and
// 0 to 0 without any point. At most kMaxStockAxisTicks ticks.
inline constexpr std::size_t kMaxStockAxisTicks = 1000;
StockValueAxis stockValueAxis(const std::vector<StockChartEntity>& entities, int selectedDurationIndex,
                              const StockValueDisplayFormat& format);
// What the chart draws for the selected duration.
ChartData stockChartData(const std::vector<StockChartEntity>& entities, int selectedDurationIndex,
                         const StockValueDisplayFormat& displayFormat,
                         const std::optional<StockValueDisplayFormat>& secondaryYValueDisplayFormat);

// The chart's own height: the cards size themselves to their content.
inline constexpr double kStockChartHeight = 200;

// `initialSelection` starts the chart scrubbed at that point (pictures).
ui::Node StockChartView(ui::Binding<int> selectedDurationIndex, ui::Binding<std::vector<StockChartEntity>> entities,
                        StockValueDisplayFormat displayFormat,
                        std::optional<StockValueDisplayFormat> secondaryYValueDisplayFormat,
                        foundation::FormatLocale locale = foundation::FormatLocale::current(),
                        std::optional<int> initialSelection = std::nullopt);
// The duration buttons; the button of label k stands for index k, hidden
// labels included.
ui::Node StockChartDurationView(ui::Binding<int> selectedDurationIndex, std::vector<StockChartDurationLabel> labels);
// The entity toggles; empty for fewer than two entities.
ui::Node StockChartEntityView(ui::Binding<std::vector<StockChartEntity>> entities);
// A scroll view as high as its content: the layer's scroll views take any
// height offered, which inside a card sized to its content is none.
ui::Node ContentHighScrollView(ui::ScrollAxis axis, ui::Node content, bool showsIndicators);
ui::Node StockChartDurationButtonView(ui::Binding<bool> isSelected, std::string title);
ui::Node StockChartEntityButtonView(ui::Binding<bool> isSelected, std::string title, ui::Color color);

}  // namespace zorb::cards
