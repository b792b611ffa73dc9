// Client CPU of one streamed change of a message in a declarative
// transcript of ten times the rows, against the same change in a transcript
// of the usual size: the change is routed to its row, throttled, and
// rebuilds the changed row's views alone (rows are equal by id). The
// changes reach the rows routed by message id. Reported as
// "update_ratio" of the rows' own work, large to usual (at most 2), the body
// evaluations per change of each ("bodies_*", equal when only the changed
// row is rebuilt), and "frame_ratio", the whole frame with the host's layout
// pass over every row of a plain stack (at most 2), from the medians of
// interleaved repetitions ("frame_*_us").
//
// The first change after a transcript is built is timed apart ("first_*_us",
// "first_ratio"): it finds the rows' memory cold and the allocator still
// holding what building them freed, one-off costs that grow with the rows
// built (at 200 rows about ten times a later change). Averaged into the
// changes that follow it, it stood for a steady cost per change that no
// later change has.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/conversation/message/message_change_router.h"
#include "app/conversation/message/message_services.h"
#include "app/conversation/message/message_view.h"
#include "app/conversation/message/zorb_message_view_model.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::conversation::message {
namespace {

using Steady = std::chrono::steady_clock;

struct Measured {
  double seconds = 0;
  double bodies = 0;
  double firstSeconds = 0;  // the first change after the rows were built
};

// Seconds and body evaluations per change, each change editing one row,
// after a first change timed on its own.
Measured measure(int rows) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  ui::TestApp app({.screen = {390, 844}, .loop = &loop});
  runtime::PassthroughSubject<models::Message> changes;
  auto services = std::make_shared<MessageServices>();
  services->loop = &loop;
  services->messageChanged = runtime::Publisher<models::Message>(changes);
  const models::Conversation conversation({.createTime = models::Date{}}, {}, models::Date{});
  MessageRows cache;
  std::vector<ui::Node> children;
  models::Message streamed;
  for (int i = 0; i < rows; ++i) {
    models::Message m;
    m.localID = "m" + std::to_string(i);
    m.message = "Message number " + std::to_string(i);
    m.isHydrated = true;
    children.push_back(cache.row({conversation, m, 0.1}));
    if (i == rows / 2) streamed = m;
  }
  auto& host = app.setRoot(ui::nodes::VStack(std::move(children)).environmentObject(services));
  app.advance(0.5);
  auto change = [&] {
    streamed.message += " token";
    changes.send(streamed);
    app.advance(0.12);
  };
  const auto first = Steady::now();
  change();
  const double firstSeconds = std::chrono::duration<double>(Steady::now() - first).count();
  const int changesToMake = 20;
  const int bodiesBefore = host.hostingView().bodyCounter();
  const auto start = Steady::now();
  for (int c = 0; c < changesToMake; ++c) change();
  const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
  return {seconds / changesToMake, double(host.hostingView().bodyCounter() - bodiesBefore) / changesToMake,
          firstSeconds};
}

// The rows' own share of a change, without the host's layout pass: the
// routing by id, the changed row's filter and throttle and its view
// model's update.
double measurePipeline(int rows) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  runtime::PassthroughSubject<models::Message> changes;
  MessageChangeRouter router(changes);
  std::vector<std::shared_ptr<ZorbMessageViewModel>> models;
  std::vector<runtime::Cancellable> subscriptions;
  models::Message streamed;
  for (int i = 0; i < rows; ++i) {
    models::Message m;
    m.localID = "m" + std::to_string(i);
    m.message = "Message number " + std::to_string(i);
    auto model = ZorbMessageViewModel::create(m);
    subscriptions.push_back(messageUpdates(router.changes(m.localID), m.localID, 0.1, loop).sink([model](const models::Message& n) {
      model->messageUpdate.send(n);
    }));
    models.push_back(model);
    if (i == rows / 2) streamed = m;
  }
  const int changesToMake = 2000;
  const auto start = Steady::now();
  for (int c = 0; c < changesToMake; ++c) {
    streamed.message += " t";
    changes.send(streamed);
    loop.advance(std::chrono::milliseconds(120));
  }
  return std::chrono::duration<double>(Steady::now() - start).count() / changesToMake;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The frames are measured in interleaved repetitions, usual then large,
// and compared by their medians.
void BM_MessageUpdate(benchmark::State& state) {
  std::vector<double> usualFrames, largeFrames, usualFirsts, largeFirsts;
  Measured usual, large;
  double pipelineUsual = 0, pipelineLarge = 0;
  for (auto _ : state) {
    for (int r = 0; r < 5; ++r) {
      usual = measure(20);
      large = measure(200);
      usualFrames.push_back(usual.seconds);
      largeFrames.push_back(large.seconds);
      usualFirsts.push_back(usual.firstSeconds);
      largeFirsts.push_back(large.firstSeconds);
    }
    pipelineUsual = measurePipeline(20);
    pipelineLarge = measurePipeline(200);
  }
  const double usualFrame = median(usualFrames), largeFrame = median(largeFrames);
  state.counters["update_ratio"] = pipelineLarge / pipelineUsual;
  state.counters["frame_ratio"] = largeFrame / usualFrame;
  state.counters["frame_usual_us"] = usualFrame * 1e6;
  state.counters["frame_large_us"] = largeFrame * 1e6;
  const double usualFirst = median(usualFirsts), largeFirst = median(largeFirsts);
  state.counters["first_ratio"] = largeFirst / usualFirst;
  state.counters["first_usual_us"] = usualFirst * 1e6;
  state.counters["first_large_us"] = largeFirst * 1e6;
  state.counters["bodies_usual"] = usual.bodies;
  state.counters["bodies_large"] = large.bodies;
}
BENCHMARK(BM_MessageUpdate)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::conversation::message

BENCHMARK_MAIN();
