// One frame of an animation beside N rows that hold still, as the desktop
// window draws it: a dot pulses (its alpha steps) beside a column of N
// labelled rows, and the frame is sketched, compared with the last and
// drawn where it changed. Only the dot changes, so the frame's cost should
// not grow with the rows that hold still. Goal: 10x the rows, at most 2x
// the time (`pair_ratio`).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/platform/ui/render/phone_frame.h"
#include "bench/platform/ui/scaling_pair.h"
#include "platform/ui/views/label.h"

namespace zorb::ui {
namespace {

struct Screen : PhoneFrame {
  explicit Screen(int rows) {
    window->setBackgroundColor(Color::white());
    auto column = std::make_shared<View>(Rect{0, 40, 390, 800});
    column->setClipsToBounds(true);
    for (int i = 0; i < rows; ++i) {
      auto row = std::make_shared<View>(Rect{0, (i % 18) * 44.0, 390, 44});
      auto label = std::make_shared<Label>(Rect{16, 12, 300, 20});
      label->setText("Row " + std::to_string(i) + " holds still");
      row->addSubview(label);
      column->addSubview(row);
    }
    window->addSubview(column);
    dot = std::make_shared<View>(Rect{180, 10, 16, 16});
    dot->setBackgroundColor(Color::system(SystemColor::systemBlue));
    dot->layer().cornerRadius = 8;
    window->addSubview(dot);
    drawWhole();
  }

  // The dot's next step, sketched and drawn where it changed.
  void step(std::int64_t round) {
    dot->setAlpha(0.3 + 0.6 * static_cast<double>(round % 16) / 16);
    window->layoutIfNeeded();
    const auto damage = tracker.update({window.get()}, options, pixels);
    drawDamaged({window.get()}, *frame, options, tracker, damage.rects, damage.full);
  }

  std::shared_ptr<View> dot;
};

void animatedFrameBesideStillRows(benchmark::State& state) {
  Screen small(40), large(400);
  runScalingPair(state, [&](std::int64_t round) { small.step(round); }, [&](std::int64_t round) { large.step(round); });
}

BENCHMARK(animatedFrameBesideStillRows)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
}  // namespace zorb::ui

BENCHMARK_MAIN();
