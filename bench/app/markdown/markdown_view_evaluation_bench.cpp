// Evaluations of a declarative markdown view, as the artifact sheet shows
// markdown: the markdown view wrapper with the selection gate on (the
// declarative view on its content loader, the middle-generation renderer).
// The first evaluation shows the text (its render included); a second one,
// caused by the parent with the text and options unchanged, should cost
// little beside it: nothing to compile, nothing to render.
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>

#include "app/markdown/markdown_view_services.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/testing/test_app.h"
#include "tests/app/markdown/test_renderer_services.h"

namespace zorb::markdown {
namespace {

using namespace ui::nodes;
using ui::Node;

constexpr const char* kReply =
    "## Planets\n\n"
    "Some **bold** text and `code`, with a [link](https://example.com).\n\n"
    "- Mercury is closest\n- Venus is hottest\n\n"
    "```python\nprint(\"orbit\")\n```\n\n"
    "| Planet | Moons |\n|---|---|\n| Earth | 1 |\n| Mars | 2 |\n";

// Work waits until the benchmark drains it.
class ManualQueue final : public runtime::Executor {
 public:
  void post(Job job) override { jobs_.push_back(std::move(job)); }
  void postAfter(runtime::Clock::Duration, Job job) override { post(std::move(job)); }
  bool isCurrent() const override { return true; }
  runtime::Clock& clock() const override { return clock_; }
  void drain() {
    while (!jobs_.empty()) {
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      job();
    }
  }

 private:
  std::deque<Job> jobs_;
  mutable runtime::VirtualClock clock_;
};

void BM_DeclarativeViewSecondEvaluation(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  runtime::VirtualClock hostClock;
  ManualQueue render, output, preload, main;
  const FeatureGate gate = [](std::string_view name) { return name == "markdown_selection_enabled"; };
  runtime::MainLoop formulaLoop;
  runtime::ThreadPool formulas(1, formulaLoop);
  const MarkdownViewServices views = makeMarkdownViewServices(gate, {render, output, preload, main}, hostClock,
                                                              testing::testLegacyRenderServices(formulaLoop, formulas));
  auto drain = [&] {
    render.drain();
    output.drain();
    main.drain();
  };
  double first = 0, second = 0;
  for (auto _ : state) {
    ui::TestApp app;
    ui::State<int> tick;
    const auto start = Clock::now();
    app.setRoot(Component([&](ui::BuildContext& ctx) {
      tick = ctx.state<int>(0);
      return VStack({MarkdownViewWrapper(views, kReply)});
    }));
    app.advance(0);
    drain();
    app.advance(0);
    const auto shown = Clock::now();
    if (!app.find(ui::byText("Mars"))) return state.SkipWithError("the text did not show");
    const auto again = Clock::now();
    tick.set(1);
    app.advance(0);
    const auto end = Clock::now();
    first += std::chrono::duration<double, std::micro>(shown - start).count();
    second += std::chrono::duration<double, std::micro>(end - again).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["first_us"] = first / n;
  state.counters["second_us"] = second / n;
  state.counters["second_over_first"] = second / first;
}
BENCHMARK(BM_DeclarativeViewSecondEvaluation)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
}  // namespace zorb::markdown
BENCHMARK_MAIN();
