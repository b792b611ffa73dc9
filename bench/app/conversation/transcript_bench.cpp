// Client CPU of the transcript for a conversation of 1,000 turns against one
// of 100, on a real conversation store and chat view model (development
// backend on loopback), with replies' markdown rendered for real. Each of
// seven repetitions measures both conversations anew, in turns (which goes
// first alternates), after one unmeasured run of each so that both sides are
// warm alike; every repetition's conversations have texts of their own, so
// that no render of an earlier one is reused. Reported as the medians, and
// ratios of the long conversation's median to the short one's:
// - "open_ratio": opening to the first laid-out screen (at most 1.5);
// - "page_ratio": one earlier page near the top of the long conversation
//   against the first page (at most 1.5);
// - "update_ratio": one streamed update of the last reply: the change, its
//   render, the layout and windowing passes, up to the layout's end as the
//   controller reports it (at most 1.5);
// - "scroll_ratio": one scroll step of 50 points with every row loaded (at
//   most 1.5).
// The world of the chat tests (its fixture needs a running test) is set up
// by the one test below, which runs the benchmarks inside it.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "app/chat/chat_view_model_fixture.h"
#include "app/conversation/conversation_view_controller.h"
#include "platform/ui/testing/test_app.h"
#include "tests/app/markdown/content/test_markdown_services.h"

namespace zorb::conversation {
namespace {

using Steady = std::chrono::steady_clock;

double seconds(Steady::time_point since) { return std::chrono::duration<double>(Steady::now() - since).count(); }

// The middle value: one step as it usually goes, unmoved by the steps the
// machine's other work happened to stall.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// `round` makes the texts of one repetition its own.
std::string replyText(int i, int round) {
  std::string text = "Answer " + std::to_string(i) + " (" + std::to_string(round) +
                     "): here is **what** you asked about, in short.\n\n";
  for (int k = 0; k < 1 + i % 3; ++k) text += "- point " + std::to_string(k) + " with a few words of detail\n";
  if (i % 5 == 0) text += "\n```\nlet x = " + std::to_string(i) + "\n```\n";
  return text;
}

models::Conversation conversationOf(int turns, int round, const std::string& lastReply = {}) {
  std::vector<models::Message> messages;
  std::string parent;
  const std::string prefix = "r" + std::to_string(round) + "m";
  for (int i = 0; i < 2 * turns; ++i) {
    models::Message m;
    m.localID = prefix + std::to_string(i);
    m.sender = i % 2 == 0 ? models::Sender::user : models::Sender::zorb;
    m.message = i % 2 == 0 ? "Question " + std::to_string(i) + ": tell me more?" : replyText(i, round);
    if (i == 2 * turns - 1 && !lastReply.empty()) m.message = lastReply;
    m.parentLocalID = parent;
    parent = m.localID;
    messages.push_back(std::move(m));
  }
  return models::Conversation({.localID = "c" + std::to_string(turns) + "r" + std::to_string(round)},
                              std::move(messages), foundation::Date::fromUnixSeconds(0));
}

// The chat test world: a signed-in session, a store and a chat view model,
// with the transcript mounted in a phone window.
class World : public chat::testing::ChatViewModelFixture {
 public:
  void start() {
    controller = ConversationViewController::create({.loop = loop_,
                                                     .mainViewModel = std::make_shared<MainScreenState>(),
                                                     .chatViewModel = vm_,
                                                     .replyCells = {.markdown = markdown::testing::testMarkdownServices()}});
    app = std::make_unique<ui::TestApp>();
    app->setRoot(controller);
    app->layout();
  }
  void stop() {
    controller.reset();
    app.reset();
  }
  // Seconds from `change` to the end of the first layout after which
  // `finished` holds, as the controller reports it: the time of the work
  // itself, not of the loop that waits for it.
  double timedLayout(const std::function<void()>& change, const std::function<bool()>& finished = [] { return true; }) {
    std::optional<Steady::time_point> end;
    controller->onLayoutFinished = [&] {
      if (!end && finished()) end = Steady::now();
    };
    const auto start = Steady::now();
    change();
    runUntil([&] { return end.has_value(); });
    controller->onLayoutFinished = nullptr;
    return end ? std::chrono::duration<double>(*end - start).count() : 0;
  }
  std::shared_ptr<ConversationViewController> controller;
  std::unique_ptr<ui::TestApp> app;
};

struct Times {
  double open = 0, firstPage = 0, topPage = 0, update = 0, scroll = 0;
};

Times measure(World& world, int turns, int round) {
  // The store's values are made before the clock starts.
  auto conversation = std::make_shared<const models::Conversation>(conversationOf(turns, round));
  // Streamed updates of the last reply: each grows it by a sentence.
  std::string reply = replyText(2 * turns - 1, round);
  const int updates = 20;
  std::vector<std::shared_ptr<const models::Conversation>> grown;
  for (int i = 0; i < updates; ++i) {
    reply += " And a little more " + std::to_string(i) + ".";
    grown.push_back(std::make_shared<const models::Conversation>(conversationOf(turns, round, reply)));
  }

  world.start();
  Times t;
  auto& c = *world.controller;
  t.open = world.timedLayout([&] { c.selectedConversationDidChange(conversation); });

  std::vector<double> updateTimes;
  for (int i = 0; i < updates; ++i) {
    updateTimes.push_back(
        world.timedLayout([&] { c.selectedConversationDidChange(grown[static_cast<std::size_t>(i)]); }));
  }
  t.update = median(updateTimes);

  // Pages: the first one above the initial range, then up to the top; the
  // last full page timed as the one near the top. A page ends with the
  // layout that finishes loading it.
  auto page = [&] {
    return world.timedLayout([&] { c.scrollView()->setContentOffset({0, 1}); },
                             [&] { return !c.isLoadingPreviousPage(); });
  };
  t.firstPage = page();
  double last = t.firstPage;
  while (c.loadedItemsCount() + 25 < c.displayItems().size()) last = page();
  t.topPage = last;
  while (c.loadedItemsCount() < c.displayItems().size()) page();

  // Scroll steps of 50 points (a finger's move between two frames) from
  // the middle of the fully loaded transcript.
  auto& sv = *c.scrollView();
  const double middle = sv.contentSize().height / 2;
  const int steps = 200;
  std::vector<double> stepTimes;
  for (int i = 0; i < steps; ++i) {
    const auto s = Steady::now();
    sv.setContentOffset({0, middle + 50.0 * i});
    stepTimes.push_back(seconds(s));
  }
  t.scroll = median(stepTimes);
  world.stop();
  return t;
}

World* theWorld = nullptr;

TEST_F(World, Benchmarks) {
  theWorld = this;
  benchmark::RunSpecifiedBenchmarks();
  theWorld = nullptr;
}

constexpr int kRepetitions = 7;

void BM_Transcript(benchmark::State& state) {
  World& world = *theWorld;
  std::vector<Times> shortRuns, longRuns;
  int round = 0;
  for (auto _ : state) {
    measure(world, 100, round++);
    measure(world, 1000, round++);
    for (int repetition = 0; repetition < kRepetitions; ++repetition) {
      if (repetition % 2 == 0) {
        shortRuns.push_back(measure(world, 100, round++));
        longRuns.push_back(measure(world, 1000, round++));
      } else {
        longRuns.push_back(measure(world, 1000, round++));
        shortRuns.push_back(measure(world, 100, round++));
      }
    }
  }
  auto medianOf = [](const std::vector<Times>& runs, double Times::*field) {
    std::vector<double> values;
    for (const Times& t : runs) values.push_back(t.*field);
    return median(values);
  };
  const double open100 = medianOf(shortRuns, &Times::open), open1000 = medianOf(longRuns, &Times::open);
  const double pageFirst = medianOf(longRuns, &Times::firstPage), pageTop = medianOf(longRuns, &Times::topPage);
  const double update100 = medianOf(shortRuns, &Times::update), update1000 = medianOf(longRuns, &Times::update);
  const double scroll100 = medianOf(shortRuns, &Times::scroll), scroll1000 = medianOf(longRuns, &Times::scroll);
  state.counters["repetitions"] = kRepetitions;
  state.counters["open_100_ms"] = open100 * 1e3;
  state.counters["open_1000_ms"] = open1000 * 1e3;
  state.counters["open_ratio"] = open1000 / open100;
  state.counters["page_first_ms"] = pageFirst * 1e3;
  state.counters["page_top_ms"] = pageTop * 1e3;
  state.counters["page_ratio"] = pageTop / pageFirst;
  state.counters["update_100_ms"] = update100 * 1e3;
  state.counters["update_1000_ms"] = update1000 * 1e3;
  state.counters["update_ratio"] = update1000 / update100;
  state.counters["scroll_100_us"] = scroll100 * 1e6;
  state.counters["scroll_1000_us"] = scroll1000 * 1e6;
  state.counters["scroll_ratio"] = scroll1000 / scroll100;
}
BENCHMARK(BM_Transcript)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zorb::conversation

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  benchmark::Initialize(&argc, argv);
  return RUN_ALL_TESTS();
}
