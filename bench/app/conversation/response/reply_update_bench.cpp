// Client CPU of one streamed update of a web-research reply with ten times
// the research items and sources, against the same reply at its usual
// size: the copy of the reply's fields, the reply's flags, the action bar's
// conditions and the research summary's distinct sources. Reported as
// "update_ratio" of the large to the usual reply (at most 12).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/conversation/response/action_bar_layout.h"
#include "app/conversation/response/plumbex_view.h"
#include "app/conversation/response/reply_flags.h"
#include "app/conversation/response/zorb_message_view.h"

namespace zorb::conversation::reply {
namespace {

using Steady = std::chrono::steady_clock;

models::Message researchReply(int items) {
  models::Message m;
  m.localID = "r";
  m.parentLocalID = "p";
  m.state = models::Message::State::inProgress();
  m.message = "The answer so far";
  for (int i = 0; i < items; ++i) {
    models::PlumbexItem item;
    item.id = "i" + std::to_string(i);
    item.header = "Research " + std::to_string(i);
    for (int s = 0; s < 3; ++s) {
      models::PlumbexItem::Step step;
      step.id = s;
      for (int k = 0; k < 2; ++k) {
        models::PlumbexItem::Step::Section section;
        section.id = std::to_string(k);
        section.summaryLines = {"Looked at source " + std::to_string(k)};
        step.sections.push_back(section);
      }
      for (int w = 0; w < 3; ++w) {
        step.webSearchResults.push_back({.url = "https://example.com/" + std::to_string(i) + "/" + std::to_string(w)});
      }
      step.postResults.push_back({.postId = std::to_string(i * 10 + s)});
      item.steps.push_back(step);
    }
    m.plumbexItems.push_back(item);
  }
  return m;
}

// Seconds per update, each update adding one token to the text.
double measure(int items) {
  models::Message m = researchReply(items);
  models::Conversation conversation({}, {m}, {});
  runtime::CurrentValueSubject<std::string> research("");
  ReplyViewState state;
  state.update(m, research);
  const int updates = 200;
  std::size_t sink = 0;
  const auto start = Steady::now();
  for (int u = 0; u < updates; ++u) {
    m.message += " token";
    state.update(m, research);
    const ReplyFlags flags = ReplyFlags::compute({.messageState = state.messageState,
                                                  .hasDisplayedText = true,
                                                  .hasPlumbexItems = !state.plumbexItems.empty(),
                                                  .generatedImages = &m.generatedImages,
                                                  .conversation = &conversation,
                                                  .messageID = m.localID});
    const auto bar = ActionBarLayout::compute({.message = &m, .levelMessageIDs = {m.localID}});
    sink += plumbexSources(state.plumbexItems).count() + bar.left.size() + flags.showsActions;
  }
  benchmark::DoNotOptimize(sink);
  return std::chrono::duration<double>(Steady::now() - start).count() / updates;
}

void BM_ReplyUpdate(benchmark::State& state) {
  double usual = 0, large = 0;
  for (auto _ : state) {
    usual = measure(10);
    large = measure(100);
  }
  state.counters["update_10_items_us"] = usual * 1e6;
  state.counters["update_100_items_us"] = large * 1e6;
  state.counters["update_ratio"] = large / usual;
}
BENCHMARK(BM_ReplyUpdate)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::conversation::reply

BENCHMARK_MAIN();
