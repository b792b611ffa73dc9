// Client CPU of the transcript for a conversation of 1,000 turns against one
// of 100, each run once on a real conversation store and chat view model
// (development backend on loopback), with replies' markdown rendered for
// real. Reported as ratios of the long to the short conversation:
// - "open_ratio": opening to the first laid-out screen (at most 1.5);
// - "page_ratio": one earlier page near the top of the long conversation
//   against the first page (at most 2);
// - "update_ratio": one streamed update of the last reply: the change, its
//   render, the layout and windowing passes (at most 1.5);
// - "scroll_ratio": one scroll step of 50 points with every row loaded (at
//   most 1.5).
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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

std::string replyText(int i) {
  std::string text = "Answer " + std::to_string(i) + ": here is **what** you asked about, in short.\n\n";
  for (int k = 0; k < 1 + i % 3; ++k) text += "- point " + std::to_string(k) + " with a few words of detail\n";
  if (i % 5 == 0) text += "\n```\nlet x = " + std::to_string(i) + "\n```\n";
  return text;
}

models::Conversation conversationOf(int turns, const std::string& lastReply = {}) {
  std::vector<models::Message> messages;
  std::string parent;
  for (int i = 0; i < 2 * turns; ++i) {
    models::Message m;
    m.localID = "m" + std::to_string(i);
    m.sender = i % 2 == 0 ? models::Sender::user : models::Sender::zorb;
    m.message = i % 2 == 0 ? "Question " + std::to_string(i) + ": tell me more?" : replyText(i);
    if (i == 2 * turns - 1 && !lastReply.empty()) m.message = lastReply;
    m.parentLocalID = parent;
    parent = m.localID;
    messages.push_back(std::move(m));
  }
  return models::Conversation({.localID = "c" + std::to_string(turns)}, std::move(messages),
                              foundation::Date::fromUnixSeconds(0));
}

// The chat test world: a signed-in session, a store and a chat view model,
// with the transcript mounted in a phone window. The session's fixture
// runs inside a test, so each measurement is one.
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
  void waitUntil(const std::function<bool()>& done) { runUntil(done); }
  // Runs `change` and waits for the layout it leads to.
  void laidOut(const std::function<void()>& change) {
    bool done = false;
    controller->onLayoutFinished = [&] { done = true; };
    change();
    runUntil([&] { return done; });
    controller->onLayoutFinished = nullptr;
  }
  std::shared_ptr<ConversationViewController> controller;
  std::unique_ptr<ui::TestApp> app;
};

struct Times {
  double open = 0, firstPage = 0, topPage = 0, update = 0, scroll = 0;
};

Times measure(World& world, int turns) {
  world.start();
  Times t;
  auto& c = *world.controller;
  auto conversation = std::make_shared<const models::Conversation>(conversationOf(turns));
  auto start = Steady::now();
  world.laidOut([&] { c.selectedConversationDidChange(conversation); });
  t.open = seconds(start);

  // Streamed updates of the last reply: each grows it by a sentence.
  // The store's values are made before the clock starts.
  std::string reply = replyText(2 * turns - 1);
  const int updates = 20;
  std::vector<std::shared_ptr<const models::Conversation>> grown;
  for (int i = 0; i < updates; ++i) {
    reply += " And a little more " + std::to_string(i) + ".";
    grown.push_back(std::make_shared<const models::Conversation>(conversationOf(turns, reply)));
  }
  std::vector<double> updateTimes;
  for (int i = 0; i < updates; ++i) {
    const auto s = Steady::now();
    world.laidOut([&] { c.selectedConversationDidChange(grown[static_cast<std::size_t>(i)]); });
    updateTimes.push_back(seconds(s));
  }
  t.update = median(updateTimes);

  // Pages: the first one above the initial range, then up to the top; the
  // last full page timed as the one near the top.
  auto page = [&] {
    const auto s = Steady::now();
    world.laidOut([&] { c.scrollView()->setContentOffset({0, 1}); });
    world.waitUntil([&] { return !c.isLoadingPreviousPage(); });
    return seconds(s);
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

Times shortRun, longRun;

TEST_F(World, HundredTurns) { shortRun = measure(*this, 100); }
TEST_F(World, ThousandTurns) { longRun = measure(*this, 1000); }

// Reports the two runs measured by the tests above.
void BM_Transcript(benchmark::State& state) {
  for (auto _ : state) benchmark::ClobberMemory();
  state.counters["open_100_ms"] = shortRun.open * 1e3;
  state.counters["open_1000_ms"] = longRun.open * 1e3;
  state.counters["open_ratio"] = longRun.open / shortRun.open;
  state.counters["page_first_ms"] = longRun.firstPage * 1e3;
  state.counters["page_top_ms"] = longRun.topPage * 1e3;
  state.counters["page_ratio"] = longRun.topPage / longRun.firstPage;
  state.counters["update_100_ms"] = shortRun.update * 1e3;
  state.counters["update_1000_ms"] = longRun.update * 1e3;
  state.counters["update_ratio"] = longRun.update / shortRun.update;
  state.counters["scroll_100_us"] = shortRun.scroll * 1e6;
  state.counters["scroll_1000_us"] = longRun.scroll * 1e6;
  state.counters["scroll_ratio"] = longRun.scroll / shortRun.scroll;
}
BENCHMARK(BM_Transcript)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::conversation

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (RUN_ALL_TESTS() != 0) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
