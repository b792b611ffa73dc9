// The research timeline: its pure rules as tables, then the view in a test
// app: rows, the "Done" row, chevrons, auto-collapse, the markers' column,
// taps on chips and the re-use of unchanged sections.
#include "app/conversation/reasoning/plumbex_content_view.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/markdown/markdown_view_services.h"
#include "app/markdown/selectable_views/old_content_loader_threads.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/testing/test_app.h"
#include "platform/runtime/thread_pool.h"
#include "tests/app/markdown/test_renderer_services.h"

namespace zorb::conversation {
namespace {

using models::PlumbexItem;
using Section = PlumbexItem::Step::Section;

// The title is empty unless given, so two results made from the same URL alone are equal in all
// fields. The tests on distinct results rely on that.
models::WebSearchResult result(std::string url, std::string title = "") {
  models::WebSearchResult r;
  r.url = std::move(url);
  r.title = std::move(title);
  return r;
}

// The kind is set together with the payload that belongs to it, as in `decision` below, so a test
// cannot build a section whose kind and content disagree.
Section summary(std::string id, std::vector<std::string> lines) {
  Section s;
  s.id = std::move(id);
  s.kind = Section::SectionKind::summary;
  s.summaryLines = std::move(lines);
  return s;
}

// Callers pass an action input such as `BraveSearchActionInput`, which converts to `Decision` at
// the call.
Section decision(std::string id, PlumbexItem::Decision d) {
  Section s;
  s.id = std::move(id);
  s.kind = Section::SectionKind::decision;
  s.decision = std::move(d);
  return s;
}

// Puts all sections and web results into one step. With neither, the item gets no step at all,
// which is how the tests build an item that has a header and nothing else.
PlumbexItem plumbexItem(std::string id, std::string header, std::vector<Section> sections,
                 std::vector<models::WebSearchResult> web = {}) {
  PlumbexItem i;
  i.id = std::move(id);
  i.header = std::move(header);
  if (!sections.empty() || !web.empty()) {
    PlumbexItem::Step step;
    step.id = 1;
    step.sections = std::move(sections);
    step.webSearchResults = std::move(web);
    i.steps.push_back(std::move(step));
  }
  return i;
}

// Neighbouring lines that start with markup, after optional horizontal space, are joined with no
// separator and keep their indentation. Repeats are dropped after the joining: `<a>` and `<b>`
// first become `<a><b>`, which then equals an earlier line and goes. Dropping repeats first would
// let that joined line through twice.
TEST(PlumbexRulesTest, SummaryLinesMergeMarkupRunsAndDropEmptyAndRepeatedLines) {
  const struct {
    const char* name;
    std::vector<std::string> in, out;
  } cases[] = {
      {"markup run joined, repeat dropped",
       {"A", "<card a=\"1\">", "  <more>text", "B", "A"},
       {"A", "<card a=\"1\">  <more>text", "B"}},
      {"single indented markup line unchanged", {"  <x>"}, {"  <x>"}},
      {"tab and no-break space count as horizontal space", {"<a>", "\t\u00a0<b>", "c"}, {"<a>\t\u00a0<b>", "c"}},
      {"a line break is not horizontal space", {"<a>", "\n<b>"}, {"<a>", "\n<b>"}},
      {"empty lines dropped, blank kept", {"", "  ", "", "x"}, {"  ", "x"}},
      {"runs split by a plain line stay apart", {"<a>", "p", "<b>", "<c>"}, {"<a>", "p", "<b><c>"}},
      {"a merged run repeating an earlier line is dropped", {"<a><b>", "p", "<a>", "<b>"}, {"<a><b>", "p"}},
      {"nothing", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(preparedSummaryLines(c.in), c.out) << c.name;
}

TEST(PlumbexRulesTest, WebResultsShowTheFirstDistinctOnesAndLabelsTheirHosts) {
  // Six entries but five distinct ones, as the third repeats the first. With a limit of 4 the
  // result is a, b, c, d, so index 3 holds d and not c.
  const std::vector<models::WebSearchResult> six = {result("https://a.example/1"), result("https://b.example"),
                                                    result("https://a.example/1"), result("https://c.example"),
                                                    result("https://d.example"),   result("https://e.example")};
  const auto shown = shownWebResults(six, 4);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].url, "https://a.example/1");
  EXPECT_EQ(shown[3].url, "https://d.example");
  EXPECT_EQ(shownWebResults(six, 0).size(), 0u);
  EXPECT_EQ(shownWebResults({result("u", "x"), result("u", "y")}, 4).size(), 2u) << "equal only in all fields";

  const struct {
    const char* url;
    std::optional<std::string> host;
    const char* label;
  } cases[] = {
      {"https://www.news.example/a?b=c", "news.example", "\"q\" in **news.example**"},
      {"https://wwwx.example", "wwwx.example", "\"q\" in **wwwx.example**"},
      {"https://www.www.example", "www.example", "\"q\" in **www.example**"},
      {"mailto:someone", std::nullopt, "\"q\""},
      {"not a url at all", std::nullopt, "\"q\""},
      {"", std::nullopt, "\"q\""},
  };
  // Both functions run on the same rows, so the host inside the label has to stay the one
  // `displayHost` reports.
  for (const auto& c : cases) {
    EXPECT_EQ(displayHost(c.url), c.host) << c.url;
    EXPECT_EQ(queryLabelText("q", c.url), c.label) << c.url;
  }
}

TEST(PlumbexRulesTest, ContentAndTimelineCutouts) {
  // A section alone does not count as content: a summary without lines is still empty, while a
  // decision counts without any text.
  EXPECT_FALSE(plumbexItemHasContent(plumbexItem("a", "", {})));
  EXPECT_FALSE(plumbexItemHasContent(plumbexItem("a", "", {summary("s", {})})));
  EXPECT_TRUE(plumbexItemHasContent(plumbexItem("a", "", {summary("s", {"x"})})));
  EXPECT_TRUE(plumbexItemHasContent(plumbexItem("a", "", {decision("d", models::BraveSearchActionInput{"q"})})));

  EXPECT_EQ(timelineCutouts({}, 34), TimelineCutouts{});
  // Reported out of order: sorted by the markers' bottom edges.
  const TimelineCutouts cut = timelineCutouts({{"late", true, {7, 100, 20, 20}}, {"early", false, {7, 10, 20, 20}}}, 34);
  ASSERT_EQ(cut.circles.size(), 2u);
  // Each circle is as wide as the 34-point column and centred on its marker. The early marker
  // spans y 10 to 30, so its centre is 20 and the circle starts at 20 - 17 = 3; the late one has
  // its centre at 110 and starts at 93.
  EXPECT_EQ(cut.circles[0], (ui::Rect{0, 3, 34, 34}));
  EXPECT_EQ(cut.circles[1], (ui::Rect{0, 93, 34, 34}));
  EXPECT_EQ(cut.tail, (ui::Rect{0, 93, 34, 100})) << "hangs from the top of the lowest circle";
}

// Drives one view through successive states of a trace. `show` builds or updates it, `settle` lets
// it come to rest, and the services record what taps ask for instead of opening anything.
class PlumbexContentViewTest : public ::testing::Test {
 protected:
  PlumbexContentViewTest() {
    services_->openInApplication = [this](const std::string& url) { opened_.push_back(url); };
    services_->openSources = [this](const chat::SourcesIDWrapper& w) { sources_.push_back(w); };
  }

  // Builds a new node tree on each call but hands over the same services object, so taps land in
  // the same two lists however often the trace is shown.
  ui::Node view(std::vector<PlumbexItem> items, bool finished, bool autoCollapse) {
    return ui::nodes::ScrollView(PlumbexContentView{std::move(items), finished, {autoCollapse}}.body())
        .environmentObject(services_);
  }

  // The first call installs a root and keeps its controller; later calls give the new tree to that
  // controller. The view thus sees an update of the trace it already shows, which the folding and
  // re-use tests need.
  void show(std::vector<PlumbexItem> items, bool finished, bool autoCollapse = true) {
    if (!host_) {
      host_ = &app_.setRoot(view(std::move(items), finished, autoCollapse));
    } else {
      host_->setRoot(view(std::move(items), finished, autoCollapse));
    }
    settle();
  }

  // One layout can start changes that show only after time has passed and another layout has run.
  // Three rounds cover such chains, and the last layout picks up what the final second changed.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      app_.layout();
      app_.advance(1);
    }
    app_.layout();
  }

  // The opacity a view draws at: its own and its ancestors'.
  static double drawnAlpha(const ui::View* v) {
    // Factors multiply up to the root: a title at 1 inside a group at 0.75 draws at 0.75. A null
    // view skips the loop and gives 1.
    double alpha = 1;
    for (; v; v = v->superview()) alpha *= v->alpha();
    return alpha;
  }

  // Being in the tree is not enough, since the text of a folded row may still be found there.
  // Tests about folding therefore ask this and not `find` alone.
  bool visibleText(const std::string& text) {
    ui::View* v = app_.find(ui::byText(text));
    return v && app_.isVisible(*v);
  }

  ui::TestApp app_;
  // Null until the first `show`. Setting it back to null makes the next `show` install a fresh
  // root. The controller is not owned through this pointer.
  ui::HostingController* host_ = nullptr;
  std::shared_ptr<PlumbexServices> services_ = std::make_shared<PlumbexServices>();
  std::vector<std::string> opened_;
  std::vector<chat::SourcesIDWrapper> sources_;
};

TEST_F(PlumbexContentViewTest, EmptyTraceAndTheDoneRow) {
  // No items and not finished means nothing to draw, not even the connecting line.
  show({}, false);
  EXPECT_FALSE(app_.find(ui::byId("PlumbexTitleGroup")));
  EXPECT_FALSE(app_.find(ui::byId("PlumbexLine")));

  // Finishing alone adds a row: the one title group is "Done", with no chevron because there is
  // nothing to unfold, and dimmed like a row that is not active.
  show({}, true);
  const auto groups = app_.findAll(ui::byId("PlumbexTitleGroup"));
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_TRUE(app_.find(ui::byText("Done")));
  EXPECT_FALSE(app_.find(ui::byId("PlumbexChevron")));
  EXPECT_DOUBLE_EQ(drawnAlpha(app_.find(ui::byText("Done"))), 0.75);
}

TEST_F(PlumbexContentViewTest, ActiveRowTitlesAndAutoCollapse) {
  // The header is left empty so that the title has to come from the row's state: "Thinking..."
  // while the trace runs, "Plumbex" once it is finished.
  const PlumbexItem first = plumbexItem("one", "", {summary("s1", {"Reading the first page"})});
  show({first}, false);
  EXPECT_TRUE(app_.find(ui::byText("Thinking...")));
  EXPECT_DOUBLE_EQ(drawnAlpha(app_.find(ui::byText("Thinking..."))), 1);
  EXPECT_TRUE(visibleText("Reading the first page"));
  EXPECT_TRUE(app_.find(ui::byId("PlumbexChevron")));

  const PlumbexItem second = plumbexItem("two", "Comparing prices", {summary("s2", {"Second step"})});
  // The new last item takes over as the active row. The earlier one folds and dims but keeps the
  // title "Thinking...", as the wording depends on the whole trace being finished and not on the
  // row.
  show({first, second}, false);
  settle();
  EXPECT_FALSE(visibleText("Reading the first page")) << "the first row folded away";
  EXPECT_TRUE(visibleText("Second step"));
  auto groups = app_.findAll(ui::byId("PlumbexTitleGroup"));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_DOUBLE_EQ(drawnAlpha(app_.find(ui::byText("Thinking..."))), 0.75) << "the first row is no longer active";
  EXPECT_DOUBLE_EQ(drawnAlpha(app_.find(ui::byText("Comparing prices"))), 1);

  // Finished: no row is active, empty headers read "Plumbex", "Done" follows.
  show({first, second}, true);
  settle();
  EXPECT_TRUE(app_.find(ui::byText("Plumbex")));
  EXPECT_FALSE(app_.find(ui::byText("Thinking...")));
  EXPECT_FALSE(visibleText("Second step"));
  EXPECT_TRUE(app_.find(ui::byText("Done")));

  // Tapping a folded row opens it again.
  app_.tap(*app_.find(ui::byText("Plumbex")));
  settle();
  EXPECT_TRUE(visibleText("Reading the first page"));
}

TEST_F(PlumbexContentViewTest, TheSheetKeepsRowsOpenAndMarkersShareOneColumn) {
  const PlumbexItem first = plumbexItem("one", "First", {summary("s1", {"Line one"})});
  const PlumbexItem second = plumbexItem("two", "Second", {summary("s2", {"Line two"})});
  show({first}, false, false);
  // Adding a row and finishing the trace are the two changes that fold rows in the test above.
  // Here both happen at once with auto-collapse off, and both texts must stay visible.
  show({first, second}, true, false);
  settle();
  EXPECT_TRUE(visibleText("Line one"));
  EXPECT_TRUE(visibleText("Line two"));
  ASSERT_TRUE(app_.find(ui::byId("PlumbexLine")));

  // Every title starts right of the 34-point marker column.
  for (const char* title : {"First", "Second", "Done"}) {
    ui::View* v = app_.find(ui::byText(title));
    ASSERT_TRUE(v) << title;
    EXPECT_NEAR(app_.frameInWindow(*v).minX(), 34, 0.5) << title;
  }
  // Section text lines up right of the column too, after the bullet.
  const ui::Rect line = app_.frameInWindow(*app_.find(ui::byText("Line one")));
  EXPECT_NEAR(line.minX(), 34 + 3 + 8, 0.5);
}

TEST_F(PlumbexContentViewTest, ChipsOpenPagesAndTheSourcesSheet) {
  // Six entries, five of them distinct. The chips show a, b, c and d, while the remaining count is
  // 6 - 4 = 2 because it is taken from the raw list; counting distinct entries would give 1.
  const std::vector<models::WebSearchResult> six = {result("https://www.a.example/x"), result("https://b.example"),
                                                    result("https://www.a.example/x"), result("https://c.example"),
                                                    result("https://d.example"),       result("https://e.example")};
  // The decisions cover a search, a page with a host and a page whose address has none. The last
  // kind gets a label with the query only, yet tapping it still passes the address on.
  PlumbexItem research = plumbexItem("one", "Searching",
                              {decision("d1", models::BraveSearchActionInput{"engines"}),
                               decision("d2", models::BrowsePageActionInput{"https://www.loom.example/p", "looms"}),
                               decision("d3", models::BrowsePageActionInput{"nohost", "bare"}),
                               decision("d4", models::FetchVanePostContextActionInput{"ada", "1"})},
                              six);
  show({research}, false);
  EXPECT_TRUE(app_.find(ui::byText("a.example")));
  EXPECT_TRUE(app_.find(ui::byText("d.example")));
  EXPECT_FALSE(app_.find(ui::byText("e.example"))) << "only four chips";
  ui::View* more = app_.find(ui::byText("+2 more"));
  ASSERT_TRUE(more) << "the count uses all six entries";

  app_.tap(*app_.find(ui::byText("a.example")));
  app_.tap(*more);
  // `queryLabelText` puts `**` around the host, but the text is looked up without the marks: they
  // style the chip and are not shown.
  app_.tap(*app_.find(ui::byText("\"looms\" in loom.example")));
  app_.tap(*app_.find(ui::byText("\"bare\"")));
  EXPECT_EQ(opened_, (std::vector<std::string>{"https://www.a.example/x", "https://www.loom.example/p", "nohost"}));
  ASSERT_EQ(sources_.size(), 1u);
  // The sheet gets the whole list, repeat included, and not just what the chips left out.
  EXPECT_EQ(sources_[0].webResults, six);
  EXPECT_TRUE(sources_[0].posts.empty());
  EXPECT_EQ(sources_[0].selectedSegment, 0);
  EXPECT_TRUE(sources_[0].isCollapsible);
  EXPECT_FALSE(sources_[0].id.empty());
}

TEST_F(PlumbexContentViewTest, ExactlyFourResultsHaveNoMoreChipAndBadAddressesNoChip) {
  // Four entries against a limit of four leave 0, and the count chip is then absent. `::bad` has
  // no host to use as a label, so it gets no chip, while the entry after it still does.
  show({plumbexItem("one", "S", {decision("d1", models::BraveSearchActionInput{"q"})},
             {result("https://a.example"), result("https://b.example"), result("::bad"), result("https://c.example")})},
       false);
  EXPECT_FALSE(app_.find(ui::byText("+0 more")));
  EXPECT_TRUE(app_.find(ui::byText("c.example")));
  EXPECT_FALSE(app_.find(ui::byText("::bad")));
}

// A growing trace evaluates only what changed: the number of bodies run
// for one more line does not grow with the sections already there.
TEST_F(PlumbexContentViewTest, UnchangedSectionsAreNotEvaluatedAgain) {
  // Shows a trace with the given number of sections, adds a line to the last one and returns how
  // many bodies ran for that second update alone.
  auto evaluationsForOneMoreLine = [&](int sections) {
    PlumbexItem trace = plumbexItem("one", "Reading", {});
    // The step is added by hand, since `plumbexItem` makes none when it is given no sections.
    trace.steps.push_back({});
    for (int i = 0; i < sections; ++i) {
      trace.steps[0].sections.push_back(summary("s" + std::to_string(i), {"Line " + std::to_string(i)}));
    }
    show({trace}, false);
    // This refers to the live count, which the next `show` moves on; `before` is a copy and keeps
    // the old value for the subtraction.
    int& counter = host_->hostingView().bodyCounter();
    const int before = counter;
    trace.steps[0].sections.back().summaryLines.push_back("One more line");
    show({trace}, false);
    EXPECT_TRUE(app_.find(ui::byText("One more line")));
    return counter - before;
  };
  const int few = evaluationsForOneMoreLine(2);
  // Makes the next call install a new root, so the trace of 40 sections does not begin as an
  // update of the one with 2.
  host_ = nullptr;
  const int many = evaluationsForOneMoreLine(40);
  // Equality is the point: if unchanged sections ran again, 40 sections would cost more than 2.
  EXPECT_EQ(many, few);
}

// Summary lines drawn as markdown through the app's content loaders: the
// emphasis marks go, the words stay, and the markup run shows as one row.
TEST(PlumbexMarkdownLinesTest, SummaryLinesRenderAsMarkdown) {
  // The order of these locals matters. They are destroyed in reverse, so the app goes first and
  // the clock, loop and threads outlive everything that was given a reference to them.
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  markdown::OldContentLoaderThreads threads{loop};
  runtime::ThreadPool formulas{1, loop};
  markdown::MarkdownViewServices views =
      markdown::makeMarkdownViewServices([](std::string_view) { return false; }, threads.queues(), clock,
                                         markdown::testing::testLegacyRenderServices(loop, formulas));
  auto services = std::make_shared<PlumbexServices>();
  // The fixture above does not set this loader, so its tests cover layout and taps without the
  // markdown path used here.
  services->makeContentLoader = views.makeContentLoader;
  // The app runs on the same loop as the loaders, so `runUntilIdle` below also delivers what they
  // post back.
  ui::TestApp app({.loop = &loop});
  app.setRoot(PlumbexContentView{{plumbexItem("one", "Reading", {summary("s", {"Found **three** dates", "Found **three** dates"})})},
                                 false}
                  .body()
                  .environmentObject(services));
  // Looks for the words anywhere in a view's shown text, so the check does not depend on a row's
  // text being exactly these words.
  auto shown = [&] {
    for (ui::View* v : app.findAll([](const ui::View& v) { return !ui::shownText(v).empty(); })) {
      if (ui::shownText(*v).find("Found three dates") != std::string::npos) return true;
    }
    return false;
  };
  // The loaders work on real threads, which a virtual clock cannot hurry. The loop polls with 1 ms
  // sleeps, so it waits at least about 3 seconds before giving up, and ends as soon as the text
  // appears.
  for (int i = 0; i < 3000 && !shown(); ++i) {
    app.runUntilIdle();
    app.layout();
    if (!shown()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(shown());
  EXPECT_FALSE(app.find(ui::byText("Found **three** dates"))) << "not the raw text";
}

}  // namespace
}  // namespace zorb::conversation
