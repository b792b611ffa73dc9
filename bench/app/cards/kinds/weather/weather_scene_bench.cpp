// One frame of the weather scene: every layer (stars and meteors,
// lightning mid-strike, what falls, residue) advanced by 1/60 s and drawn
// into a 390 x 300 bitmap at scale 2.
//
// Goals, read as ratios of one run:
// - BM_SceneFrame/50 against /500 (10x the falling particles): at most 12x.
// - BM_FrameAfter/10 against /1000 (a frame late in the scene's life): at
//   most 1.2x; residue and meteor sets stay bounded, so old scenes cost what
//   young ones do.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/cards/kinds/weather/lightning.h"
#include "app/cards/kinds/weather/stars.h"
#include "app/cards/kinds/weather/storm.h"
#include "platform/ui/canvas/canvas_context.h"
#include "platform/ui/drawing/cairo_context.h"

namespace zorb::weather {
namespace {

const ui::Size kSize{390, 300};
const ui::Size kResidueSize{390, 62};

struct Scene {
  explicit Scene(int particles)
      : random(std::make_shared<SceneRandom>(5)),
        field(*random, 0),
        shower(random, [this] { return now; }),
        lightning(4, 20, random, 0),
        storm(StormContents::rain, particles, 15, random, 0),
        residue(StormContents::rain, particles, random, [this] { return now; }) {}

  void frame(ui::CairoContext& target) {
    now += 1.0 / 60;
    field.update(now);
    shower.update(now, kSize);
    // A strike every second keeps the lightning busy.
    if (lightning.state == Lightning::State::waiting) lightning.tap();
    lightning.update(now, kSize);
    storm.update(now, kSize);
    residue.update(now, kResidueSize);
    ui::CanvasContext ctx(target, kSize);
    drawStars(ctx, field, shower, now);
    lightning.draw(ctx, kSize);
    storm.draw(ctx, kSize);
    ui::CanvasContext band(target, kResidueSize);
    band.translateBy(0, kSize.height - 31);
    residue.draw(band, kResidueSize);
  }

  double now = 0;
  SceneRandomRef random;
  StarField field;
  MeteorShower shower;
  Lightning lightning;
  Storm storm;
  Residue residue;
};

void BM_SceneFrame(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  ui::CairoContext target(static_cast<int>(kSize.width), static_cast<int>(kSize.height), 2);
  for (int i = 0; i < 30; ++i) scene.frame(target);
  for (auto _ : state) scene.frame(target);
}
BENCHMARK(BM_SceneFrame)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_FrameAfter(benchmark::State& state) {
  Scene scene(100);
  ui::CairoContext target(static_cast<int>(kSize.width), static_cast<int>(kSize.height), 2);
  for (long i = 0; i < state.range(0); ++i) scene.frame(target);
  for (auto _ : state) scene.frame(target);
  state.counters["residue"] = static_cast<double>(scene.residue.drops.size());
  state.counters["meteors"] = static_cast<double>(scene.shower.meteors.size());
}
BENCHMARK(BM_FrameAfter)->Arg(10)->Arg(1000)->Iterations(100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zorb::weather

BENCHMARK_MAIN();
