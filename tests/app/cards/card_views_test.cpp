// The shared card views laid out in a test window: paddings and spacings at
// the default and the largest text size, the segmented control's output,
// the expandable rows' states, and the table's ranks, numbering and
// highlight. Each case also writes its picture, light and dark, phone and
// tablet width, under the build folder's renders/cards.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/cards/card_segmented_control.h"
#include "app/cards/chart_view.h"
#include "app/cards/expandable_rows_view.h"
#include "app/cards/parsed_table_view.h"
#include "app/cards/wrapper_hosting_view.h"
#include "app/cards/zorb_card_chrome.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/core/font_metrics.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::cards {
namespace {

using namespace ui::nodes;

// Built on the first call and kept until the program ends, so the address handed to each TestApp
// and to the picture writer stays valid. The two dereferences go through the creation result and
// then the pointer in it, so these tests need the fonts to load.
const ui::FreeTypeTextMeasurer& fonts() {
  static auto measurer = ui::FreeTypeTextMeasurer::create();
  return **measurer;
}

// Sets only the style and the text size; the other traits keep their defaults.
ui::TraitCollection look(bool dark, ui::ContentSizeCategory size = ui::ContentSizeCategory::large) {
  ui::TraitCollection t;
  t.userInterfaceStyle = dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
  t.preferredContentSizeCategory = size;
  return t;
}

// Writes `node` in the four looks as renders/cards/<name>-<look>.png.
void renderLooks(const std::string& name, const std::function<ui::Node()>& node) {
  const std::filesystem::path dir = std::filesystem::path(ZORB_RENDER_DIR) / "cards";
  std::filesystem::create_directories(dir);
  // Two widths times two styles give four files, such as table-390-light.png and
  // table-1024-dark.png. The node function is called again for each one, so no node is shared
  // between windows.
  for (double width : {390.0, 1024.0}) {
    for (bool dark : {false, true}) {
      ui::TestApp app({.screen = {width, 844}, .traits = look(dark), .measurer = &fonts()});
      app.setRoot(ScrollView(VStack({node()}).padding(ui::Edge::top, 8)).background(
          ui::Color::system(ui::SystemColor::systemBackground)));
      app.advance(1);
      // The cast matters for the name: to_string on the double 390.0 would give 390.000000.
      const std::string file = name + "-" + std::to_string(static_cast<int>(width)) + (dark ? "-dark" : "-light") + ".png";
      ui::RenderOptions options;
      options.scale = 2;
      // The same fonts measure the layout and draw the glyphs, so the drawn text fits the frames
      // computed for it.
      options.fonts = &fonts();
      // A fatal assertion returns from this helper only. The remaining looks of this name are
      // skipped, but the calling test goes on with its next line.
      ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), dir / file, options).ok()) << file;
    }
  }
}

// Expected distances go through the body style's metrics, so one base number such as 14 serves
// both the default and the largest text size.
double scaled(double value, ui::ContentSizeCategory size) {
  return ui::FontMetrics(ui::TextStyle::body).scaledValue(value, size);
}

TEST(CardViewsTest, CardInsetsPadPerAxisAndScaleWithTextSize) {
  static const struct {
    // The flags say which axes end up padded, not which edges were asked for: top alone or bottom
    // alone pads both top and bottom. An empty edge set pads nothing but still spaces the
    // children.
    const char* name;
    ui::EdgeSet edges;
    bool vertical;
    bool horizontal;
  } cases[] = {
      {"all", ui::Edge::all, true, true},
      {"top only", ui::Edge::top, true, false},
      {"bottom only", ui::Edge::bottom, true, false},
      {"leading only", ui::Edge::leading, false, true},
      {"none", ui::EdgeSet{}, false, false},
  };
  for (auto size : {ui::ContentSizeCategory::large, ui::ContentSizeCategory::accessibilityExtraExtraExtraLarge}) {
    for (const auto& c : cases) {
      ui::TestApp app({.traits = look(false, size), .measurer = &fonts()});
      // Two fixed-size rectangles make the distances depend on the inset alone. The spacer takes
      // the height left over, so the inset is not stretched and its bottom padding can be
      // measured.
      app.setRoot(VStack({ZorbCardInset(c.edges, {Rectangle().frame(50, 20).accessibilityIdentifier("a"),
                                                   Rectangle().frame(50, 20).accessibilityIdentifier("b")})
                              .accessibilityIdentifier("inset"),
                          Spacer()})
                      .frame(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1e300,
                             ui::Alignment::topLeading()));
      // Frames can be read only after a layout pass. Nothing here depends on time or touches, so
      // the clock is not advanced.
      app.layout();
      const ui::Rect inset = app.frameInWindow(*app.find(ui::byId("inset")));
      const ui::Rect a = app.frameInWindow(*app.find(ui::byId("a")));
      const ui::Rect b = app.frameInWindow(*app.find(ui::byId("b")));
      // For the top-only case at the default size this gives v = scaled(14) and h = 0.
      const double v = c.vertical ? scaled(14, size) : 0, h = c.horizontal ? scaled(16, size) : 0;
      EXPECT_NEAR(a.minY() - inset.minY(), v, 0.01) << c.name;
      EXPECT_NEAR(inset.maxY() - b.maxY(), v, 0.01) << c.name;
      EXPECT_NEAR(a.minX() - inset.minX(), h, 0.01) << c.name;
      // The gap between the children is expected in every case, including the one without padding.
      EXPECT_NEAR(b.minY() - a.maxY(), scaled(12, size), 0.01) << c.name << " children spacing";
    }
  }
}

TEST(CardViewsTest, CardContentFillsTheWidthLessItsMarginAndAlignsLeading) {
  // The larger text size makes the margin grow inside the card: the outer width has to stay at the
  // window's 300 points while the text moves further in.
  for (auto size : {ui::ContentSizeCategory::large, ui::ContentSizeCategory::accessibilityExtraExtraExtraLarge}) {
    ui::TestApp app({.screen = {300, 600}, .traits = look(false, size), .measurer = &fonts()});
    app.setRoot(VStack({ZorbCardContent({Text("Hi").accessibilityIdentifier("text")}).accessibilityIdentifier("card"),
                        Spacer()}));
    app.layout();
    const ui::Rect card = app.frameInWindow(*app.find(ui::byId("card")));
    const ui::Rect text = app.frameInWindow(*app.find(ui::byId("text")));
    EXPECT_NEAR(card.width(), 300, 0.01);
    EXPECT_NEAR(text.minX() - card.minX(), scaled(16, size), 0.01) << "the panel starts after the margin";
    EXPECT_NEAR(text.minY() - card.minY(), scaled(14, size), 0.01);
  }
  renderLooks("chrome", [] {
    return ZorbCardContent({ZorbCardSections({
        ZorbCardSection("Standings", ZorbCardInset(ui::Edge::all, {Text("Boston Celtics lead the East")})),
        ZorbCardSection("Schedule", ZorbCardInset(ui::Edge::horizontal, {Text("Next: Lakers, Friday 7pm")})),
    })});
  });
}

TEST(CardViewsTest, SegmentTapWritesItsIndexAndAnOutOfRangeIndexSelectsNone) {
  // Declared before the binding and the app, because both closures hold a reference to it and the
  // app may call them for as long as it lives. Starting at 1 makes the tap on the third title a
  // visible change to 2.
  int selected = 1;
  ui::Binding<int> binding([&] { return selected; }, [&](int v) { selected = v; });
  ui::TestApp app({.measurer = &fonts()});
  app.setRoot(CardSegmentedControl(binding, {"Overview", "Stats", "Schedule"}, ui::Alignment::leading()));
  app.advance(1);
  // The tap goes to the centre of the title's current frame, which exists only after the first
  // advance has laid out the row.
  app.tap(app.frameInWindow(*app.find(ui::byText("Schedule"))).center());
  app.advance(1);
  EXPECT_EQ(selected, 2);
  // By now the third segment is selected, so the first title is measured in its unselected form.
  const ui::Rect first = app.frameInWindow(*app.find(ui::byText("Overview")));
  EXPECT_NEAR(first.minX(), 16, 0.5) << "the row starts after the inset; an unselected title has no side padding";
  // The binding to 9 points past a control with one segment, which puts the state with no
  // selection into the picture. Constant bindings are enough because nothing is tapped here.
  renderLooks("segmented", [] {
    return VStack({CardSegmentedControl(ui::Binding<int>::constant(1), {"Overview", "Stats", "Schedule"},
                                        ui::Alignment::leading()),
                   CardSegmentedControl(ui::Binding<int>::constant(0), {"Points", "Rebounds"}, ui::Alignment::trailing()),
                   CardSegmentedControl(ui::Binding<int>::constant(9), {"Out of range"}, ui::Alignment::leading())});
  });
}

// The window starts half its size, rounded down, before the highlighted row and is then moved
// inside the list. For 10 rows, 3 visible and row 5 it starts at 5 - 1 = 4 and gives 4 to 7, upper
// end excluded. For row 9 the start 8 is moved back to 10 - 3 = 7. Row 40 lies past the end and
// gets the same last window, and a list of 2 rows is shown whole.
TEST(CardViewsTest, CollapsedWindowsFollowTheHighlightedRow) {
  static const struct {
    int count, visible;
    std::optional<int> highlighted;
    RowRange window;
  } cases[] = {
      {10, 3, std::nullopt, {0, 3}}, {10, 3, 0, {0, 3}}, {10, 3, 5, {4, 7}},  {10, 3, 8, {7, 10}},
      {10, 3, 9, {7, 10}},           {12, 5, 8, {6, 11}}, {2, 3, 1, {0, 2}}, {10, 3, 40, {7, 10}},
  };
  // The -1 only labels a failure of the case without a highlighted row.
  for (const auto& c : cases) EXPECT_EQ(collapsedWindow(c.count, c.visible, c.highlighted), c.window) << c.highlighted.value_or(-1);
}

// Each row's text carries its index in the full list, so a test can tell which part is on screen.
// The count is captured by value because the closure outlives this call.
ui::Node numberedRows(int count, std::optional<int> visible, std::optional<int> highlighted) {
  return ExpandableRowsView(count, visible, highlighted, [count](std::optional<RowRange> range) {
    std::vector<ui::Node> rows;
    // No range means the view wants every row; otherwise the upper end is excluded, so 7 to 10
    // builds rows 7, 8 and 9.
    const RowRange r = range.value_or(RowRange{0, count});
    for (int i = r.lower; i < r.upper; ++i) rows.push_back(Text("row " + std::to_string(i)).frame(200, 24));
    return VStack({.spacing = 12}, std::move(rows));
  });
}

TEST(CardViewsTest, ShowMoreRevealsEveryRowAndShowLessBringsTheWindowBack) {
  ui::TestApp app({.measurer = &fonts()});
  // Row 8 of 10 with 3 visible gives the window 7 to 10, so row 6 is the nearest hidden row and
  // row 9 the last shown one.
  app.setRoot(VStack({numberedRows(10, 3, 8), Spacer()}));
  app.advance(1);
  EXPECT_EQ(app.find(ui::byText("row 6")), nullptr);
  EXPECT_NE(app.find(ui::byText("row 7")), nullptr);
  EXPECT_NE(app.find(ui::byText("row 9")), nullptr);
  // Checked fatally because the next line dereferences the lookup.
  ASSERT_NE(app.find(ui::byText("Show more")), nullptr);
  app.tap(app.frameInWindow(*app.find(ui::byText("Show more"))).center());
  app.advance(1);
  EXPECT_NE(app.find(ui::byText("row 0")), nullptr);
  EXPECT_EQ(app.find(ui::byText("Show more")), nullptr);
  ASSERT_NE(app.find(ui::byText("Show less")), nullptr);
  // The button is looked up again after the expansion, since the added rows have moved it down.
  app.tap(app.frameInWindow(*app.find(ui::byText("Show less"))).center());
  app.advance(1);
  // Collapsing has to return to the window around the highlighted row, not to the top of the list:
  // row 0 goes and row 8 stays.
  EXPECT_EQ(app.find(ui::byText("row 0")), nullptr);
  EXPECT_NE(app.find(ui::byText("row 8")), nullptr);

  // A visible count equal to the row count, one above it and none at all each leave nothing to
  // hide, so neither button may appear.
  for (std::optional<int> visible : {std::optional<int>(10), std::optional<int>(12), std::optional<int>()}) {
    ui::TestApp all({.measurer = &fonts()});
    all.setRoot(numberedRows(10, visible, std::nullopt));
    all.advance(1);
    EXPECT_NE(all.find(ui::byText("row 9")), nullptr);
    EXPECT_EQ(all.find(ui::byText("Show more")), nullptr);
    EXPECT_EQ(all.find(ui::byText("Show less")), nullptr);
  }
  renderLooks("rows-collapsed", [] { return ZorbCardContent({numberedRows(10, 3, std::nullopt)}); });
}

// No win or loss count has a single digit, so a cell that reads 3, 4 or 7 can only be a rank. Some
// team names are links and others plain text, which puts both kinds of cell in one column.
ParsedTable standings() {
  return ParsedTable::fromMarkdown(
      "| Rank | Team | W | L |\n|---|---|---|---|\n"
      "| 1 | [Boston Celtics](https://x) | 64 | 18 |\n| 2 | New York Knicks | 50 | 32 |\n"
      "| 3 | [Milwaukee Bucks](https://x) | 49 | 33 |\n| 4 | Cleveland Cavaliers | 48 | 34 |\n"
      "| 5 | Orlando Magic | 47 | 35 |\n| 6 | Indiana Pacers | 47 | 35 |\n| 7 | Philadelphia 76ers | 47 | 35 |");
}

// A pipeline of the project's own: a round badge for every address.
appui::ImagePipeline badges() {
  // Calls back before it returns and never looks at the request, so the pictures need no network
  // and no waiting for images.
  return [](const appui::AuthenticatedRequest&, std::function<void(Result<ui::Image>)> done) {
    done(ui::Image::systemNamed("circle", 17));
  };
}

// A table that scrolls sideways is as tall as its rows, with room or
// without: it neither takes the space left over nor cuts its last row.
TEST(CardViewsTest, ASidewaysScrollingTableIsAsTallAsItsRows) {
  const ParsedTable table = ParsedTable::fromMarkdown(
      "Season|GP|MIN|PTS|REB|AST|STL|BLK|FG%\n-|-|-|-|-|-|-|-|-\n2024-25|60|35.1|25.4|7.9|8.8|1.1|0.6|51.3");
  // Both neighbours compete for the leftover height in their own way: the flexible rectangle can
  // shrink to nothing or grow without limit, and the spacer fills what is free.
  for (const bool beside : {false, true}) {
    SCOPED_TRACE(beside ? "beside a flexible neighbour" : "alone over a spacer");
    ui::TestApp app({.measurer = &fonts()});
    ui::Node neighbour = beside ? Rectangle().frame(std::nullopt, std::nullopt, 0, std::nullopt, std::nullopt, 1e300)
                                : Spacer();
    app.setRoot(VStack({.spacing = 0}, {ParsedTableView(table, {}).accessibilityIdentifier("table"), neighbour}));
    app.advance(1);
    const ui::Rect frame = app.frameInWindow(*app.find(ui::byId("table")));
    const ui::Rect row = app.frameInWindow(*app.find(ui::byText("2024-25")));
    const ui::Rect header = app.frameInWindow(*app.find(ui::byText("Season")));
    // The space under the last row must equal the space above the header. A table that took extra
    // height would have more below, and one that cut its row would have less.
    EXPECT_NEAR(frame.maxY() - row.maxY(), header.minY() - frame.minY(), 0.5) << "the row's padding below it";
    // With a header text 17 points high the bound is 4 * 17 + 40 = 108 points.
    EXPECT_LT(frame.height(), 4 * header.height() + 4 * 10) << "two rows tall, not the space left";
  }
}

TEST(CardViewsTest, TableMovesTheRankToTheLeadingColumnAndHighlightsAbsoluteRows) {
  ui::TestApp app({.measurer = &fonts()});
  // The highlighted row counts from 0 in the whole table, so 5 is the row ranked 6. Five rows are
  // shown: the start 5 - 2 = 3 would run past the seventh row, so it moves back to 2 and the ranks
  // 3 to 7 remain.
  app.setRoot(ParsedTableView(standings(), {.highlightedRow = 5, .isScrollable = false}));
  app.advance(1);
  EXPECT_EQ(app.find(ui::byText("Rank")), nullptr) << "the rank header moves out";
  EXPECT_NE(app.find(ui::byText("Milwaukee Bucks")), nullptr) << "link text only";
  EXPECT_EQ(app.find(ui::byText("1")), nullptr) << "window 2..<7 around row 5 of 7";
  EXPECT_NE(app.find(ui::byText("3")), nullptr);
  EXPECT_NE(app.find(ui::byText("7")), nullptr);
  const ui::Rect team = app.frameInWindow(*app.find(ui::byText("Team")));
  const ui::Rect rank = app.frameInWindow(*app.find(ui::byText("4")));
  EXPECT_GE(rank.minX(), team.minX() - 0.5) << "the first header spans the rank column and the first data column";
  const ui::Rect club = app.frameInWindow(*app.find(ui::byText("Cleveland Cavaliers")));
  EXPECT_GT(club.minX(), rank.maxX()) << "data cells follow the rank column";

  ui::TestApp numbered({.measurer = &fonts()});
  // Twelve rows with row 8 highlighted show rows 6 to 10, which are G to K and carry the numbers 7
  // to 11.
  numbered.setRoot(ParsedTableView(ParsedTable::fromMarkdown("Team|W\n-|-\nA|1\nB|2\nC|3\nD|4\nE|5\nF|6\nG|7\nH|8\nI|9\nJ|10\nK|11\nL|12"),
                                   {.highlightedRow = 8, .showNumberedList = true}));
  numbered.advance(1);
  // F is row 5, just before the window, so neither its number nor its W value, both 6, may be
  // found.
  EXPECT_EQ(numbered.find(ui::byText("6")), nullptr);
  EXPECT_NE(numbered.find(ui::byText("G")), nullptr) << "rows 6..<11";
  EXPECT_NE(numbered.find(ui::byText("11")), nullptr) << "numbered from the absolute index";
  EXPECT_NE(tableHighlightColor(false), tableHighlightColor(true));

  ui::TestApp shortRows({.measurer = &fonts()});
  // The rank is the second column here and row A has only one cell, so moving the rank out has to
  // cope with a missing cell.
  shortRows.setRoot(ParsedTableView(ParsedTable::fromMarkdown("Team|Rank\n-|-\nA\nB|2"), {}));
  shortRows.advance(1);
  EXPECT_NE(shortRows.find(ui::byText("A")), nullptr) << "a row without its rank cell still shows";

  renderLooks("table", [] {
    // One address for each of the seven standings rows; the badge pipeline answers them without
    // loading anything.
    std::vector<std::string> logos(7, "https://assets.example/logo.png");
    return ZorbCardContent({ParsedTableView(standings(), {.images = logos, .highlightedRow = 1, .pipeline = badges()})});
  });
}

ChartData comparison() {
  ChartData data;
  data.xValueFormat = ChartValueFormat::date();
  data.yValueFormat = ChartValueFormat::percentage();
  data.secondaryYValueFormat = ChartValueFormat::currency("USD");
  // The fixed axis from -2 to 4 holds all the values, since 1 + 2.5 * sin stays between -1.5 and
  // 3.5.
  data.yAxisData = {std::vector<double>{-2, 0, 2, 4}, -2, 4};
  const double start = 1714570200;
  const struct {
    const char* title;
    ui::Color color;
    double phase;
  } stocks[] = {{"AAPL", ui::Color(0.2, 0.5, 1), 0}, {"MSFT", ui::Color(1, 0.5, 0.1), 1.3}};
  for (const auto& stock : stocks) {
    ChartSeries s;
    s.title = stock.title;
    s.chartColor = stock.color;
    // Forty points 600 seconds apart cover 39 * 600 = 23400 seconds, or six and a half hours.
    for (int i = 0; i < 40; ++i) {
      s.xValues.push_back(models::Date::fromUnixSeconds(start + i * 600));
      s.yValues.push_back(1 + 2.5 * std::sin(i / 6.0 + stock.phase));
      // Reads the y value just added, so it has to come after that push.
      s.secondaryYValues.push_back(180 + s.yValues.back());
    }
    // The count is taken once the lists are filled and before the series is moved away.
    s.valueCount = s.yValues.size();
    data.seriesList.push_back(std::move(s));
  }
  return data;
}

TEST(CardViewsTest, ChartSelectsUnderTheTouchAndShowsTheTooltip) {
  // A fixed locale and zone keep the date texts independent of the machine that runs the test.
  const foundation::FormatLocale english{"en_US", "UTC"};
  ui::TestApp app({.measurer = &fonts()});
  app.setRoot(ChartView(comparison(), english).frame(350, 220).accessibilityIdentifier("chart"));
  app.advance(1);
  EXPECT_EQ(app.find(ui::byId("chart-tooltip")), nullptr) << "no selection at first";
  const ui::Rect chart = app.frameInWindow(*app.find(ui::byId("chart")));
  // The plot starts 52 points in from the chart's left edge, after the axis labels, so this touch
  // lands 60 points into the plot.
  app.tap(ui::Point{chart.minX() + 52 + 60, chart.midY()});
  app.advance(1);
  const ui::View* tooltip = app.find(ui::byId("chart-tooltip"));
  ASSERT_NE(tooltip, nullptr);
  EXPECT_NE(app.find(ui::byText("AAPL")), nullptr);
  EXPECT_GT(app.frameInWindow(*tooltip).minX(), chart.minX() + 52 + 60) << "right of the rule";
  // The bottom 20 of the 220 points belong to the x axis labels, which puts the middle of the plot
  // 100 points below the chart's top.
  EXPECT_NEAR(app.frameInWindow(*tooltip).midY(), chart.minY() + (220 - 20) / 2.0, 1) << "centred on half the plot's height";
  // Two points from the right edge there is no room for the tooltip beside the rule, so it has to
  // move to the rule's left. Its frame is looked up again because the earlier one belongs to the
  // first selection.
  app.tap(ui::Point{chart.maxX() - 2, chart.midY()});
  app.advance(1);
  EXPECT_LT(app.frameInWindow(*app.find(ui::byId("chart-tooltip"))).maxX(), chart.maxX() - 2) << "flipped left at the edge";

  renderLooks("chart", [english] { return ZorbCardContent({ZorbCardInset(ui::Edge::all, {ChartView(comparison(), english).frame(std::nullopt, 220)})}); });
  // The third argument selects point 30 from the start, so the picture shows a tooltip without a
  // touch.
  renderLooks("chart-selected", [english] {
    return ZorbCardContent({ZorbCardInset(ui::Edge::all, {ChartView(comparison(), english, 30).frame(std::nullopt, 220)})});
  });
}

TEST(CardViewsTest, WrappedContentIsMeasuredAtTheOfferedWidthAndAgainAfterATouch) {
  ui::TestApp app({.measurer = &fonts()});
  bool tall = false;
  // The content reads a plain bool by reference, and changing it tells the wrapper nothing. The
  // new height can therefore show up only if the wrapper measures its content again after the
  // touch.
  app.setRoot(VStack({WrapperHostingControllerView([&tall] {
                        return VStack({Button("Grow", [&tall] { tall = true; }),
                                       Rectangle().frame(300, tall ? 200 : 20)});
                      }).accessibilityIdentifier("wrapper"),
                      Spacer()}));
  app.advance(1);
  // Read before the tap, because the test compares the growth and not the total height, which
  // includes the button.
  const double before = app.frameInWindow(*app.find(ui::byId("wrapper"))).height();
  app.tap(app.frameInWindow(*app.find(ui::byText("Grow"))).center());
  app.advance(1);
  // Separates a tap that missed the button from a wrapper that kept its old height. The rectangle
  // grows from 20 to 200, hence the 180 below.
  EXPECT_TRUE(tall);
  EXPECT_NEAR(app.frameInWindow(*app.find(ui::byId("wrapper"))).height() - before, 180, 0.5)
      << "measured again once the touch ended";
}

}  // namespace
}  // namespace zorb::cards
