// The sidebar's cost as the history grows. Measured with 1,000 and with
// 10,000 conversations in one run:
//  - "lists_ratio": turning the store's list into the sidebar's lists
//    (companion conversations left out, temporary and unsent ones dropped,
//    pinned split, titles and date lines) with ten times the conversations
//    over the base, as medians of interleaved repetitions (the goal: at
//    most 10);
//  - "first_screen_ratio": applying a search result that matches every
//    conversation and laying out the column's first screen, ten times over
//    the base (the goal: at most 1.5, as only rows near the visible area
//    are built).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

// Seconds per conversion of the whole list.
double convert(const ConversationsSnapshot& list, int rounds) {
  const auto f = friends();
  std::size_t sink = 0;
  const auto start = Steady::now();
  for (int r = 0; r < rounds; ++r) {
    const SidebarRowLists lists = sidebarRowLists(list, f, true, std::string("l10"), kNow, 0);
    sink += lists.rows.size() + lists.pinned.size();
  }
  benchmark::DoNotOptimize(sink);
  return std::chrono::duration<double>(Steady::now() - start).count() / rounds;
}

// Seconds to apply a search result of the whole list and lay out the first
// screen.
double firstScreen(const ConversationsSnapshot& list, int rounds) {
  SidebarLook look = sampleSidebarLook(SidebarScreenState::search);
  look.viewportHeight = 844;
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

void BM_SidebarLists(benchmark::State& state) {
  const auto base = history(1000);
  const auto ten = history(10000);
  double baseLists = 0, tenLists = 0, baseScreen = 0, tenScreen = 0;
  for (auto _ : state) {
    // Repetitions of both sizes in turn, each size's median kept, so that
    // a moment of load on the machine moves neither figure.
    convert(base, 2);
    convert(ten, 1);
    std::vector<double> baseTimes, tenTimes;
    for (int r = 0; r < 15; ++r) {
      baseTimes.push_back(convert(base, 10));
      tenTimes.push_back(convert(ten, 1));
    }
    baseLists = median(baseTimes);
    tenLists = median(tenTimes);
    firstScreen(base, 1);
    baseScreen = firstScreen(base, 5);
    tenScreen = firstScreen(ten, 5);
  }
  state.counters["lists_base_ms"] = baseLists * 1000;
  state.counters["lists_ten_times_ms"] = tenLists * 1000;
  state.counters["lists_ratio"] = tenLists / baseLists;
  state.counters["first_screen_base_ms"] = baseScreen * 1000;
  state.counters["first_screen_ten_times_ms"] = tenScreen * 1000;
  state.counters["first_screen_ratio"] = tenScreen / baseScreen;
}
BENCHMARK(BM_SidebarLists)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::sidebar

BENCHMARK_MAIN();
