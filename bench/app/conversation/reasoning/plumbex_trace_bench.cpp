// Client CPU of one more summary line in a research trace on screen, with
// ten times the sections against the usual trace: the trace is handed to
// the view again with its last section one line longer, then evaluated and
// laid out. Unchanged sections keep their nodes and are not evaluated
// again. Reported as "line_ratio" of the large to the usual trace (goal: at
// most 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/conversation/reasoning/plumbex_content_view.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::conversation {
namespace {

using Steady = std::chrono::steady_clock;

models::PlumbexItem trace(int sections) {
  models::PlumbexItem item;
  item.id = "trace";
  item.header = "Reading";
  item.steps.resize(1);
  item.steps[0].id = 1;
  for (int i = 0; i < sections; ++i) {
    models::PlumbexItem::Step::Section section;
    section.id = "s" + std::to_string(i);
    section.summaryLines = {"Looked at source " + std::to_string(i), "Compared it with the others"};
    item.steps[0].sections.push_back(section);
  }
  return item;
}

// Seconds per added line.
double measure(int sections) {
  ui::TestApp app;
  models::PlumbexItem item = trace(sections);
  auto root = [&] { return ui::nodes::ScrollView(PlumbexContentView{{item}, false, {true}}.body()); };
  auto& host = app.setRoot(root());
  app.layout();
  app.layout();
  const int lines = 40;
  const auto start = Steady::now();
  for (int l = 0; l < lines; ++l) {
    item.steps[0].sections.back().summaryLines.push_back("More on it " + std::to_string(l));
    host.setRoot(root());
    app.layout();
  }
  return std::chrono::duration<double>(Steady::now() - start).count() / lines;
}

void BM_TraceLine(benchmark::State& state) {
  double usual = 0, large = 0;
  for (auto _ : state) {
    usual = measure(20);
    large = measure(200);
  }
  state.counters["line_20_sections_us"] = usual * 1e6;
  state.counters["line_200_sections_us"] = large * 1e6;
  state.counters["line_ratio"] = large / usual;
}
BENCHMARK(BM_TraceLine)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::conversation

BENCHMARK_MAIN();
