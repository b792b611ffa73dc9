// The sidebar's cost as the history grows. Measured with 1,000 and with
// 10,000 conversations in one run, each figure ten times the conversations
// over the base, as medians of interleaved repetitions:
//  - "lists_ratio": turning the store's list into what the column shows of
//    its lists: the listing (companion conversations and repeats left out,
//    temporary and unsent ones dropped, pinned split), the history and
//    pinned sections, and the titles and date lines of the rows a phone's
//    first screen shows (every pinned row, the history rows in view) (the
//    goal: at most 10);
//  - "listing_ratio": the listing alone, made once for each list the store
//    publishes; one pass over the store's records, which for the long
//    history come from far memory;
//  - "draw_ratio": what each draw of the column does with a listing: the
//    sections and the shown rows' texts;
//  - "first_screen_ratio": applying a search result that matches every
//    conversation and laying out the column's first screen, ten times over
//    the base (the goal: at most 1.5, as only rows near the visible area
//    are built).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/sidebar/sidebar_screens.h"
#include "app/shell/sidebar/sidebar_view.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::sidebar {
namespace {

using Steady = std::chrono::steady_clock;

const models::Date kNow = models::Date::fromUnixSeconds(1'799'940'600);

ConversationsSnapshot history(int count) {
  std::vector<models::Conversation> list;
  list.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    models::Conversation::Fields f;
    f.localID = "l" + std::to_string(i);
    if (i % 97 != 5) f.conversationID = "c" + std::to_string(i);  // a few unsent
    f.title = i % 11 == 0 ? "" : "**Conversation number " + std::to_string(i) + "**";
    f.starred = i % 50 == 0;
    f.isTemporary = i % 131 == 7;
    f.createTime = models::Date::fromReferenceSeconds(kNow.timeIntervalSinceReferenceDate() - 1800.0 * i);
    if (i % 4 == 0) f.mediaTypes = {"audio"};
    list.push_back(models::Conversation(f, {}, *f.createTime));
  }
  return std::make_shared<const std::vector<models::Conversation>>(std::move(list));
}

std::vector<models::FriendConversation> friends() {
  std::vector<models::FriendConversation> out;
  for (int i = 3; i < 300; i += 37) out.push_back({"companion" + std::to_string(i), "c" + std::to_string(i)});
  return out;
}

// The phone's viewport, in points.
constexpr double kViewportHeight = 844;

// Reads what a first screen shows of the lists: every pinned row and the
// history rows in view.
std::size_t readShown(const SidebarRowLists& lists) {
  std::size_t read = 0;
  auto show = [&](const ConversationRow& row) { read += row.shownTitle().size() + row.dateLine().size(); };
  for (const auto& row : lists.pinned) show(row);
  const RowRange range = visibleRowRange(lists.rows.size(), 0, kViewportHeight);
  for (std::size_t i = range.first; i < range.last; ++i) show(lists.rows[i]);
  return read;
}

// Seconds per round of `step`.
template <typename Step>
double timed(int rounds, Step step) {
  std::size_t sink = 0;
  const auto start = Steady::now();
  for (int r = 0; r < rounds; ++r) sink += step();
  benchmark::DoNotOptimize(sink);
  return std::chrono::duration<double>(Steady::now() - start).count() / rounds;
}

// The store's list to what the column shows of its lists.
double convert(const ConversationsSnapshot& list, int rounds) {
  const auto f = friends();
  return timed(rounds, [&] { return readShown(sidebarRowLists(list, f, true, std::string("l10"), kNow, 0)); });
}

// The listing alone.
double listing(const ConversationsSnapshot& list, int rounds) {
  const auto f = friends();
  return timed(rounds, [&] { return std::make_shared<const SidebarListing>(list, f)->size(); });
}

// A draw from a listing made before.
double draw(const ConversationsSnapshot& list, int rounds) {
  const auto made = std::make_shared<const SidebarListing>(list, friends());
  return timed(rounds, [&] { return readShown(sidebarRowLists(made, true, std::string("l10"), kNow, 0)); });
}

// Seconds to apply a search result of the whole list and lay out the first
// screen.
double firstScreen(const ConversationsSnapshot& list, int rounds) {
  SidebarLook look = sampleSidebarLook(SidebarScreenState::search);
  look.viewportHeight = kViewportHeight;
  // The server's reply, as the search hands it over.
  auto results = std::make_shared<const std::vector<models::Conversation>>(*list);
  double total = 0;
  for (int r = 0; r < rounds; ++r) {
    ui::TestApp app;
    const auto start = Steady::now();
    SidebarContent content = sampleSidebarContent(SidebarScreenState::search);
    content.search = SearchResults{"Conversation", results};
    content.searchHeader = searchResultsHeader("Conversation", results->size());
    content.rows.clear();
    content.searchRows = lazyConversationRows(results, std::nullopt, kNow, 0);
    app.setRoot(SidebarView(content, look));
    app.layout();
    total += std::chrono::duration<double>(Steady::now() - start).count();
  }
  return total / rounds;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The medians of interleaved repetitions of `measure` over both sizes.
template <typename Measure>
std::pair<double, double> interleaved(const ConversationsSnapshot& base, const ConversationsSnapshot& ten,
                                      Measure measure) {
  // Repetitions of both sizes in turn, each size's median kept, so that a
  // moment of load on the machine moves neither figure.
  measure(base, 2);
  measure(ten, 1);
  std::vector<double> baseTimes, tenTimes;
  for (int r = 0; r < 15; ++r) {
    baseTimes.push_back(measure(base, 10));
    tenTimes.push_back(measure(ten, 1));
  }
  return {median(baseTimes), median(tenTimes)};
}

void report(benchmark::State& state, const std::string& name, std::pair<double, double> times) {
  state.counters[name + "_base_ms"] = times.first * 1000;
  state.counters[name + "_ten_times_ms"] = times.second * 1000;
  state.counters[name + "_ratio"] = times.second / times.first;
}

void BM_SidebarLists(benchmark::State& state) {
  const auto base = history(1000);
  const auto ten = history(10000);
  std::pair<double, double> lists, listings, draws;
  double baseScreen = 0, tenScreen = 0;
  for (auto _ : state) {
    lists = interleaved(base, ten, convert);
    listings = interleaved(base, ten, listing);
    draws = interleaved(base, ten, draw);
    firstScreen(base, 1);
    baseScreen = firstScreen(base, 5);
    tenScreen = firstScreen(ten, 5);
  }
  report(state, "lists", lists);
  report(state, "listing", listings);
  report(state, "draw", draws);
  state.counters["first_screen_base_ms"] = baseScreen * 1000;
  state.counters["first_screen_ten_times_ms"] = tenScreen * 1000;
  state.counters["first_screen_ratio"] = tenScreen / baseScreen;
}
BENCHMARK(BM_SidebarLists)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::sidebar

BENCHMARK_MAIN();
