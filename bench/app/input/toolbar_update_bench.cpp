// Client CPU of one follow-up and steering update for a changed reply: the
// reply is looked up in the selected conversation's message tree (its
// follow-up suggestions) and the steering offer rule runs on it. Run in a
// conversation of a hundred and of a thousand messages; reports the ratio of
// the two per-update times ("thousand_over_hundred"), which must stay at
// most 1.5: the update must not grow with the conversation.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/input/toolbar/model_steering.h"
#include "app/models/conversation.h"

namespace zorb::input {
namespace {

using Steady = std::chrono::steady_clock;

// A conversation of `count` alternating turns, each reply with three
// follow-ups and steering information.
models::Conversation conversation(int count) {
  std::vector<models::Message> messages;
  for (int i = 0; i < count; ++i) {
    models::Message m;
    m.localID = "m" + std::to_string(i);
    m.sender = i % 2 ? models::Sender::zorb : models::Sender::user;
    m.message = "A message of some length, number " + std::to_string(i);
    if (i > 0) m.parentLocalID = "m" + std::to_string(i - 1);
    if (m.sender == models::Sender::zorb) {
      m.state = models::Message::State::inProgress();
      m.effort = 1 + i % 3;
      m.modelSteeringId = "zorb-4-expert";
      for (const char* label : {"Tell me more", "Give an example", "Summarise it"}) {
        m.followUpSuggestions.push_back(models::FollowUpSuggestion{.label = label});
      }
    }
    messages.push_back(std::move(m));
  }
  return models::Conversation({}, std::move(messages), foundation::Date::fromReferenceSeconds(0));
}

// Seconds per update over `updates` updates of the conversation's replies.
double perUpdate(const models::Conversation& selected, int updates) {
  const auto& all = selected.messageTree.allMessages();
  ModelSteeringOffer offer;
  std::size_t sink = 0;
  const auto start = Steady::now();
  for (int i = 0; i < updates; ++i) {
    const models::Message& changed = all[all.size() - 1 - static_cast<std::size_t>(2 * (i % 10))];
    if (const auto* held = selected.messageTree.find(changed.localID)) sink += held->followUpSuggestions.size();
    offer.apply(changed, selected, {});
    sink += offer.option() ? 1 : 0;
  }
  benchmark::DoNotOptimize(sink);
  return std::chrono::duration<double>(Steady::now() - start).count() / updates;
}

void BM_FollowUpAndSteeringUpdate(benchmark::State& state) {
  const auto hundred = conversation(100);
  const auto thousand = conversation(1000);
  double hundredTime = 0, thousandTime = 0;
  perUpdate(hundred, 2000);  // warm-up, untimed
  perUpdate(thousand, 2000);
  for (auto _ : state) {
    hundredTime = perUpdate(hundred, 20000);
    thousandTime = perUpdate(thousand, 20000);
  }
  state.counters["hundred_us"] = hundredTime * 1e6;
  state.counters["thousand_us"] = thousandTime * 1e6;
  state.counters["thousand_over_hundred"] = thousandTime / hundredTime;
}
BENCHMARK(BM_FollowUpAndSteeringUpdate)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::input
