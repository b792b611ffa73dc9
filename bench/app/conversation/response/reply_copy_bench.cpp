// Client CPU of copying a reply ten times longer than a usual one (the
// markdown printed back and rendered to HTML), reported as "copy_ratio"
// (at most 12), and of one streamed update of the reasoning card whose
// thinking text is ten times longer, on a headless screen, reported as
// "reasoning_update_ratio" (at most 12); the same for the thinking card of
// the trace view, "thinking_card_update_ratio".
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/conversation/response/reply_copy.h"
#include "app/conversation/response/reply_services.h"
#include "app/conversation/response/unified_reasoning_view.h"
#include "app/conversation/response/reasoning_view.h"
#include "app/conversation/message/zorb_message_view_model.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/system_recorder.h"

namespace zorb::conversation::reply {
namespace {

using Steady = std::chrono::steady_clock;

// Each part repeats the same mix of heading, quotes, dashes, emphasis, inline code, lists and
// indented code, so the length follows the count almost exactly: only the digits of the part
// numbers add to it.
std::string replyOf(int paragraphs) {
  std::string text;
  for (int i = 0; i < paragraphs; ++i) {
    text += "## Part " + std::to_string(i) + "\n\nThe \"Brenner\" pass -- open all year -- is *quick*; see `A13`...\n\n";
    text += "1. first\n1. second\n\n* a\n* b\n\n    indented code " + std::to_string(i) + "\n\n";
  }
  return text;
}

// Average real seconds for one copy. The text is built before the clock starts, and the runs share
// one pasteboard, so neither is counted as part of a copy's setup.
double copySeconds(int paragraphs) {
  const std::string text = replyOf(paragraphs);
  ui::Pasteboard pasteboard;
  const int runs = 20;
  const auto start = Steady::now();
  for (int r = 0; r < runs; ++r) copyReplyToPasteboard(pasteboard, text);
  // Reads the pasteboard after the last copy so that the compiler must treat the result as used.
  benchmark::DoNotOptimize(pasteboard.items().size());
  return std::chrono::duration<double>(Steady::now() - start).count() / runs;
}

void BM_ReplyCopy(benchmark::State& state) {
  double usual = 0, large = 0;
  for (auto _ : state) {
    usual = copySeconds(10);
    large = copySeconds(100);
  }
  state.counters["copy_usual_us"] = usual * 1e6;
  // Work linear in the text gives about 10 here, while quadratic work would give about 100.
  state.counters["copy_ratio"] = large / usual;
}
// One iteration is enough, as the averaging happens inside copySeconds; with more, the counters
// would show the last iteration alone.
BENCHMARK(BM_ReplyCopy)->Iterations(1)->Unit(benchmark::kMillisecond);

// Average real seconds for one update. The text starts at 48 characters a sentence and gains 6 per
// update, so 20 sentences grow from 960 to 1,260 and 200 from 9,600 to 9,900: over the run the
// large text is nearer nine times the usual one.
double reasoningUpdateSeconds(int sentences) {
  std::string thinking;
  for (int i = 0; i < sentences; ++i) thinking += "I should compare the passes and their closures. ";
  ui::TestApp app;
  // Empty until the component's body first runs and stores its state handle here; the timed loop
  // dereferences it.
  std::optional<ui::State<models::Message>> reply;
  models::Message m;
  // Must be set before the loop, which appends through the optional.
  m.thinkingMessage = thinking;
  app.setRoot(ui::nodes::Component([&](ui::BuildContext& ctx) {
                auto current = ctx.state<models::Message>(m);
                reply = current;
                return UnifiedReasoningView(current.get(), {}, {}, {}, false, foundation::Date::fromReferenceSeconds(0),
                                            std::nullopt);
              }).environmentObject(std::make_shared<ReplyServices>()));
  // Gives the first build its turn before timing starts, so the loop measures updates only.
  app.advance(0.01);
  const int updates = 50;
  const auto start = Steady::now();
  for (int u = 0; u < updates; ++u) {
    *m.thinkingMessage += "More. ";
    reply->set(m);
    // Advancing after every set keeps one update to each step; the step is the app's time, not the
    // time measured.
    app.advance(0.001);
  }
  return std::chrono::duration<double>(Steady::now() - start).count() / updates;
}

void BM_ReasoningCardUpdate(benchmark::State& state) {
  double usual = 0, large = 0;
  for (auto _ : state) {
    usual = reasoningUpdateSeconds(20);
    large = reasoningUpdateSeconds(200);
  }
  state.counters["reasoning_update_usual_us"] = usual * 1e6;
  state.counters["reasoning_update_ratio"] = large / usual;
}
BENCHMARK(BM_ReasoningCardUpdate)->Iterations(1)->Unit(benchmark::kMillisecond);

// The thinking card of a reply that does not use the unified card: each
// update hands the trace view a longer thinking text.
double thinkingCardUpdateSeconds(int sentences) {
  std::string thinking;
  for (int i = 0; i < sentences; ++i) thinking += "I should compare the passes and their closures. ";
  ui::TestApp app;
  // Filled by the component's body, as in reasoningUpdateSeconds, but holding only the text.
  std::optional<ui::State<std::string>> text;
  models::Message m;
  m.localID = "r";
  m.state = models::Message::State::inProgress();
  m.thinkingMessage = thinking;
  // The view model is created once from the starting message and stays as it is in the loop;
  // updates reach the view through its text argument alone.
  app.setRoot(ui::nodes::Component([&](ui::BuildContext& ctx) {
                auto current = ctx.state<std::string>(thinking);
                text = current;
                return ReasoningView(false, current.get());
              })
                  .environmentObject(message::ZorbMessageViewModel::create(m))
                  .environmentObject(std::make_shared<ReplyServices>()));
  app.advance(0.01);
  const int updates = 50;
  const auto start = Steady::now();
  for (int u = 0; u < updates; ++u) {
    thinking += "More. ";
    text->set(thinking);
    app.advance(0.001);
  }
  return std::chrono::duration<double>(Steady::now() - start).count() / updates;
}

void BM_ThinkingCardUpdate(benchmark::State& state) {
  double usual = 0, large = 0;
  for (auto _ : state) {
    usual = thinkingCardUpdateSeconds(20);
    large = thinkingCardUpdateSeconds(200);
  }
  state.counters["thinking_card_update_usual_us"] = usual * 1e6;
  // Both sizes get the same 50 appended pieces, so a cost that depends only on the added text
  // would give a ratio near 1.
  state.counters["thinking_card_update_ratio"] = large / usual;
}
BENCHMARK(BM_ThinkingCardUpdate)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::conversation::reply
