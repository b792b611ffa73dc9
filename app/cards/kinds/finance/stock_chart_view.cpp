/*
 * Builds the chart block from two bindings the card owns, the duration index and the entity list.
 * StockChartView reads both, and stockChartData turns them into one series per entity plus the
 * value axis from stockValueAxis. The button rows write back through derived bool bindings, and
 * the next build draws from the new values. One index addresses an entity's price and percentage
 * lists alike, so both must hold their durations in the same order.
 */
#include "app/cards/kinds/finance/stock_chart_view.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "app/cards/card_theme.h"
#include "app/cards/chart_view.h"
#include "app/cards/exact_decimal.h"
#include "app/ui/button_view.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

namespace {

using namespace ui::nodes;

const std::vector<StockDurationData> kNoDurations;

// The element at `index` of a list, none past either end.
const StockDurationData* chartDurationAt(const std::vector<StockDurationData>& list, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
  return &list[static_cast<std::size_t>(index)];
}

// to_chars writes the shortest text that reads back as the same double, so 2.0 + 0.2 becomes the
// decimal 2.2 and not its long binary expansion. Such text takes at most 24 characters, which fits
// the buffer; written.ptr marks its end, as no terminator is added.
foundation::Decimal decimalOfDouble(double value) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  return foundation::Decimal::parse(std::string_view(text, static_cast<std::size_t>(written.ptr - text))).value();
}

ChartValueFormat chartFormat(const StockValueDisplayFormat& format) {
  return format.kind == StockValueDisplayFormat::Kind::percentage ? ChartValueFormat::percentage()
                                                                  : ChartValueFormat::currency(format.currencyCode);
}

// The padding comes before the background so that the chip's colour covers it. An unselected chip
// gets a clear background, so selecting it changes no sizes.
ui::Node chipBackground(ui::Node label, bool selected, double cornerRadius) {
  return label.padding(ui::Edge::vertical, 6)
      .padding(ui::Edge::horizontal, 8)
      .background(selected ? CardTheme::cardChipSelected().withAlphaComponent(0.5) : ui::Color::clear())
      .clipShape({ui::ShapeKind::roundedRectangle, cornerRadius, true});
}

}  // namespace

// Returns a reference into `entity`, which must therefore outlive the result.
const std::vector<StockDurationData>& stockDisplayList(const StockChartEntity& entity,
                                                       const StockValueDisplayFormat& format) {
  return format.kind == StockValueDisplayFormat::Kind::percentage ? entity.percentData : entity.priceData;
}

std::vector<StockChartDurationLabel> stockChartDurationLabels(const std::vector<StockChartEntity>& entities,
                                                              const StockValueDisplayFormat& format) {
  std::vector<StockChartDurationLabel> labels;
  if (entities.empty()) return labels;
  // Hidden durations keep their place, because a label's position is the index its button writes:
  // lists of 0, 8 and 5 points give three labels, the first hidden, and the second still stands
  // for index 1.
  for (const StockDurationData& d : stockDisplayList(entities.front(), format)) {
    labels.push_back({d.durationLabel, d.dataPoints.empty()});
  }
  return labels;
}

// Both lists are built on the first call, whichever format it asks for, and live until the program
// ends, so the returned reference stays valid.
const std::vector<foundation::Decimal>& stockAxisCandidateSteps(const StockValueDisplayFormat& format) {
  static const std::vector<foundation::Decimal> currency = [] {
    std::vector<foundation::Decimal> steps;
    for (const char* s : {"1", "5", "10", "20", "50", "100", "200", "500", "1000", "2000", "3000", "5000", "10000",
                          "20000", "50000", "100000"}) {
      steps.push_back(foundation::Decimal::parse(s).value());
    }
    return steps;
  }();
  static const std::vector<foundation::Decimal> percentage = [] {
    std::vector<foundation::Decimal> steps;
    // Each of the 20 bases yields 5 steps, 100 in all: base 0 gives 0.2 to 1, base 2 gives 2.2 to
    // 3, and base 4 then starts at 4.2. The bases lie at least 1 apart and no fraction exceeds 1,
    // so the list ascends without duplicates.
    for (double base : {0.0, 1.0, 2.0, 4.0, 6.0, 8.0, 10.0, 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 3000.0,
                        5000.0, 10000.0, 20000.0, 50000.0, 100000.0}) {
      // The fraction is added to the base in double precision, as the axis
      // has always done, then taken as a decimal.
      for (double fraction : {0.2, 0.4, 0.6, 0.8, 1.0}) steps.push_back(decimalOfDouble(base + fraction));
    }
    return steps;
  }();
  return format.kind == StockValueDisplayFormat::Kind::percentage ? percentage : currency;
}

StockValueAxis stockValueAxis(const std::vector<StockChartEntity>& entities, int selectedDurationIndex,
                              const StockValueDisplayFormat& format) {
  std::vector<foundation::Decimal> values;
  for (const StockChartEntity& e : entities) {
    const StockDurationData* d = chartDurationAt(stockDisplayList(e, format), selectedDurationIndex);
    if (!d) continue;
    for (const StockChartDataPoint& p : d->dataPoints) values.push_back(p.value);
  }
  StockValueAxis axis;
  if (values.empty()) return axis;
  const DecimalAxisBounds bounds =
      decimalAxisBounds(values, stockAxisCandidateSteps(format), CardTheme::targetAxisIntervalCount(),
                        CardTheme::minimumAxisIntervalCount());
  axis.lower = bounds.lower;
  axis.upper = bounds.upper;
  // Written as a negation so that a NaN step stops here along with zero and negative ones; the
  // axis then keeps its bounds but has no ticks. A zero step would otherwise put each tick on the
  // lower bound.
  if (!(bounds.step > 0)) return axis;
  // Ticks up to and including the upper bound when a step lands on it. A
  // span of millions of steps (wildly spread prices) keeps its first
  // thousand ticks rather than growing without bound.
  for (std::size_t k = 0; k < kMaxStockAxisTicks; ++k) {
    // Each tick is computed from k, not from the tick before, so rounding errors do not add up.
    // Bounds 100 to 110 with step 5 give 100, 105 and 110; k = 3 gives 115 and ends the loop.
    const double tick = std::fma(static_cast<double>(k), bounds.step, bounds.lower);
    if (tick > bounds.upper) break;
    axis.ticks.push_back(tick);
  }
  return axis;
}

ChartData stockChartData(const std::vector<StockChartEntity>& entities, int selectedDurationIndex,
                         const StockValueDisplayFormat& displayFormat,
                         const std::optional<StockValueDisplayFormat>& secondaryYValueDisplayFormat) {
  const bool isPercentage = displayFormat.kind == StockValueDisplayFormat::Kind::percentage;
  ChartData data;
  data.xValueLabel = "Time";
  data.yValueLabel = "Value";
  data.xValueFormat = ChartValueFormat::date();
  data.yValueFormat = chartFormat(displayFormat);
  for (const StockChartEntity& e : entities) {
    ChartSeries series;
    series.title = e.symbol;
    series.chartColor = e.color;
    // Copied as it stands: with nothing toggled on, each series arrives with isVisible false, and
    // drawing them all in that case is left to the chart.
    series.isVisible = e.isSelected;
    if (const StockDurationData* d = chartDurationAt(stockDisplayList(e, displayFormat), selectedDurationIndex)) {
      for (const StockChartDataPoint& p : d->dataPoints) {
        series.xValues.push_back(p.timestamp);
        series.yValues.push_back(p.value.toDouble());
      }
      series.valueCount = d->dataPoints.size();
    }
    // The prices bring no x values of their own: point n of the price list goes with point n of
    // the percentage list, so both must sample the same times.
    if (isPercentage) {
      if (const StockDurationData* prices = chartDurationAt(e.priceData, selectedDurationIndex)) {
        for (const StockChartDataPoint& p : prices->dataPoints) series.secondaryYValues.push_back(p.value.toDouble());
      }
    }
    data.seriesList.push_back(std::move(series));
  }
  StockValueAxis axis = stockValueAxis(entities, selectedDurationIndex, displayFormat);
  data.yAxisData = {std::move(axis.ticks), axis.lower, axis.upper};
  if (secondaryYValueDisplayFormat) data.secondaryYValueFormat = chartFormat(*secondaryYValueDisplayFormat);
  return data;
}

ui::Node ContentHighScrollView(ui::ScrollAxis axis, ui::Node content, bool showsIndicators) {
  return Component([axis, content = std::move(content), showsIndicators](ui::BuildContext& ctx) {
    // Starts at 0, so the view has no height until the content's size is reported. The comparison
    // below keeps an unchanged measurement from writing the state again, which could otherwise go
    // on rebuilding and measuring without end.
    auto height = ctx.state<double>(0);
    ui::Node measured = appui::readContentSize(content, [height](ui::Size size) {
      if (height.get() != size.height) height.set(size.height);
    });
    return ScrollView(axis, std::move(measured), showsIndicators).frame(std::nullopt, height.get());
  });
}

ui::Node StockChartDurationButtonView(ui::Binding<bool> isSelected, std::string title) {
  appui::ButtonViewOptions options;
  options.downDuration = 0.1;
  options.upDuration = 0.5;
  const bool selected = isSelected.get();
  // The tap can only turn this duration on; the previous one goes off because the shared index no
  // longer equals its own.
  return appui::ButtonView(
      [isSelected] { ui::withAnimation(ui::Animation::spring(0.3, 1), [&] { isSelected.set(true); }); },
      [title, selected](bool) {
        return chipBackground(Text(title).font(CardTheme::cardCaptionBold()).foregroundColor(CardTheme::cardPrimary()),
                              selected, 4);
      },
      options);
}

ui::Node StockChartEntityButtonView(ui::Binding<bool> isSelected, std::string title, ui::Color color) {
  const bool selected = isSelected.get();
  ui::Node label = HStack({.alignment = ui::VerticalAlignment::center, .spacing = 8},
                          {Text(title).foregroundColor(CardTheme::cardPrimary()).font(CardTheme::cardCaptionBold()),
                           Circle().fill(color).frame(8, 8)});
  // The tap reads the binding again rather than the `selected` captured at build time, so it flips
  // the state as it is at that moment. The title ends up in the identifier, so callers pass the
  // entity's symbol.
  return Button(chipBackground(std::move(label), selected, 12), [isSelected] { isSelected.set(!isSelected.get()); })
      .accessibilityIdentifier("stock.entity." + title);
}

ui::Node StockChartDurationView(ui::Binding<int> selectedDurationIndex, std::vector<StockChartDurationLabel> labels) {
  std::vector<ui::Node> entries;
  for (std::size_t k = 0; k < labels.size(); ++k) {
    const StockChartDurationLabel& label = labels[k];
    // A hidden label has no entry at all: it takes no room and no spacing.
    if (label.isHidden) continue;
    const int index = static_cast<int>(k);
    // A bool view of the shared index. Setting false is ignored, so the buttons can never leave
    // the card without a chosen duration, and tapping the selected one writes the same index
    // again.
    ui::Binding<bool> selected([selectedDurationIndex, index] { return selectedDurationIndex.get() == index; },
                               [selectedDurationIndex, index](bool on) {
                                 if (on) selectedDurationIndex.set(index);
                               });
    entries.push_back(StockChartDurationButtonView(selected, label.title)
                          .accessibilityIdentifier("stock.duration." + label.title)
                          .id(label.title));
  }
  return ContentHighScrollView(ui::ScrollAxis::horizontal,
                               HStack({.alignment = ui::VerticalAlignment::center, .spacing = 8}, std::move(entries))
                                   .padding(ui::Edge::horizontal, 16),
                               false);
}

ui::Node StockChartEntityView(ui::Binding<std::vector<StockChartEntity>> entities) {
  const std::vector<StockChartEntity> list = entities.get();
  if (list.size() < 2) return EmptyNode();
  std::vector<ui::Node> buttons;
  for (std::size_t j = 0; j < list.size(); ++j) {
    const std::string symbol = list[j].symbol;
    // Bound to the entity of this symbol in the card's list, wherever the
    // list has it by the time the button is tapped.
    ui::Binding<bool> selected(
        [entities, symbol] {
          for (const StockChartEntity& e : entities.get()) {
            if (e.symbol == symbol) return e.isSelected;
          }
          return false;
        },
        [entities, symbol](bool on) {
          // A copy of the list is changed and then stored whole, since the binding is written
          // through set. Should two entities share a symbol, both get the flag, while the getter
          // above answers for the first.
          std::vector<StockChartEntity> next = entities.get();
          for (StockChartEntity& e : next) {
            if (e.symbol == symbol) e.isSelected = on;
          }
          entities.set(std::move(next));
        });
    buttons.push_back(StockChartEntityButtonView(selected, symbol, list[j].color).id(symbol));
  }
  // The platform's default axis (vertical) around a row, as the card has
  // always laid it out.
  return ContentHighScrollView(ui::ScrollAxis::vertical,
                               HStack({.alignment = ui::VerticalAlignment::center, .spacing = 4}, std::move(buttons)),
                               true)
      .padding(ui::Edge::horizontal, 12);
}

ui::Node StockChartView(ui::Binding<int> selectedDurationIndex, ui::Binding<std::vector<StockChartEntity>> entities,
                        StockValueDisplayFormat displayFormat,
                        std::optional<StockValueDisplayFormat> secondaryYValueDisplayFormat,
                        foundation::FormatLocale locale, std::optional<int> initialSelection) {
  const std::vector<StockChartEntity> list = entities.get();
  // Covers the first build, before the card has filled its entities, and a first entity with no
  // durations at all. Durations that exist but hold no points do pass: if all of the first
  // entity's are empty, the chart is built with no duration buttons.
  if (list.empty() || stockDisplayList(list.front(), displayFormat).empty()) return VStack({});
  const int index = selectedDurationIndex.get();
  // The labels and the chart data share the list and index read above, so both describe the same
  // state; the button rows get the bindings themselves because they have to write.
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 16},
                {StockChartDurationView(selectedDurationIndex, stockChartDurationLabels(list, displayFormat)),
                 StockChartEntityView(entities),
                 ChartView(stockChartData(list, index, displayFormat, secondaryYValueDisplayFormat), std::move(locale),
                           initialSelection)
                     .frame(std::nullopt, kStockChartHeight)
                     .accessibilityIdentifier("stock.chart")
                     .padding(ui::Edge::horizontal, 12)});
}

}  // namespace zorb::cards
