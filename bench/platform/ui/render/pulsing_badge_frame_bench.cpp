// One frame of a badge's ring pulsing in a top bar, as the desktop window
// draws it: over a window-wide bar, a faded segment (drawn as one group)
// holds a label, and at its corner a ring grows and fades under a dot. A
// frame changes only the ring's transform and alpha; it is sketched,
// compared with the last and drawn where it changed. The bar stands deep
// in window-wide layers, each with more drawn after it, as a page's does.
//
// Yardstick: the ring's own drawing, the same rounded fill at the same
// size, scale and alpha, into a bare cairo surface of the damage's size.
// `ratio` (the frame over the yardstick, medians of each) is the figure
// to read: what sketching and drawing a frame costs beyond painting the
// pixels that change. `frame_us` and `ring_us` are the medians themselves,
// `sketch_us` and `draw_us` the frame's two parts (DamageTracker::update,
// drawDamaged).
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/platform/ui/render/phone_frame.h"
#include "bench/platform/ui/scaling_pair.h"
#include "platform/ui/declarative/node_view.h"
#include "platform/ui/views/label.h"

namespace zorb::ui {
namespace {

constexpr double kDot = 8;

// The ring's scale and alpha `frame` frames into a pulse of 45.
std::pair<double, double> ringAt(std::int64_t frame) {
  const double t = static_cast<double>(frame % 45) / 45;
  const double eased = 1 - (1 - t) * (1 - t);
  return {1 + 1.2 * eased, 1 - eased};
}

std::shared_ptr<NodeView> wrapper(Rect frame) {
  auto v = std::make_shared<NodeView>("Modifier");
  v->setFrame(frame);
  return v;
}

struct TopBar : PhoneFrame {
  TopBar() {
    window->setBackgroundColor(Color::white());
    // The page under the bar: rows of text.
    auto page = wrapper({0, 0, 390, 844});
    for (int i = 0; i < 14; ++i) {
      auto row = std::make_shared<Label>(Rect{16, 110 + i * 48.0, 358, 40});
      row->setText("A message of the conversation, row " + std::to_string(i));
      page->addSubview(row);
    }
    window->addSubview(page);
    // The screen's layers (controllers' views, the declarative tree's
    // wrappers), each window-wide, with what else they hold drawn after
    // the bar (a composer, a button at the foot of the page).
    View* layer = window.get();
    for (int i = 0; i < 12; ++i) {
      auto inner = wrapper({0, 0, 390, 844});
      layer->addSubview(inner);
      auto after = wrapper({0, 0, 390, 844});
      auto button = std::make_shared<View>(Rect{20 + i * 25.0, 760, 20, 20});
      button->setBackgroundColor(Color::system(SystemColor::systemGray5));
      after->addSubview(button);
      layer->addSubview(after);
      layer = inner.get();
    }
    // The bar: a fill the window's width, wrappers down to the strip.
    auto bar = wrapper({0, 0, 390, 100});
    bar->setBackgroundColor(Color::system(SystemColor::systemBackground));
    layer->addSubview(bar);
    View* at = bar.get();
    for (int i = 0; i < 6; ++i) {
      auto w = wrapper(i == 0 ? Rect{100, 50, 190, 42} : Rect{0, 0, 190, 42});
      at->addSubview(w);
      at = w.get();
    }
    for (int s = 0; s < 2; ++s) {
      auto slot = wrapper({s * 95.0, 0, 95, 42});
      auto segment = wrapper({0, 0, 95, 42});
      segment->drawingGroup = true;
      segment->setAlpha(0.6);
      auto label = std::make_shared<Label>(Rect{8, 8, 79, 26});
      label->setText(s == 0 ? "Ask" : "Lumora");
      segment->addSubview(label);
      slot->addSubview(segment);
      if (s == 1) {
        auto badge = wrapper({95 - kDot, 2, kDot, kDot});
        ring = std::make_shared<View>(Rect{0, 0, kDot, kDot});
        ring->setBackgroundColor(Color::system(SystemColor::systemBlue).withAlphaComponent(0.6));
        ring->layer().cornerRadius = kDot / 2;
        badge->addSubview(ring);
        auto dot = std::make_shared<View>(Rect{0, 0, kDot, kDot});
        dot->setBackgroundColor(Color::system(SystemColor::systemBlue));
        dot->layer().cornerRadius = kDot / 2;
        badge->addSubview(dot);
        slot->addSubview(badge);
      }
      at->addSubview(slot);
    }
    drawWhole();
  }

  // The ring's next step, sketched and drawn where it changed; the time
  // each took (µs) added to `sketched` and `drawn`.
  void step(std::int64_t round, double& sketched, double& drawn) {
    const auto [scale, alpha] = ringAt(round);
    ring->setTransform(AffineTransform::scale(scale, scale));
    ring->setAlpha(alpha);
    const double start = threadMilliseconds();
    const auto damage = tracker.update({window.get()}, options, pixels);
    const double between = threadMilliseconds();
    drawDamaged({window.get()}, *frame, options, tracker, damage.rects, damage.full);
    sketched += (between - start) * 1e3;
    drawn += (threadMilliseconds() - between) * 1e3;
  }

  std::shared_ptr<View> ring;
};

// The ring alone: its rounded fill at its step's size and alpha, into a
// bare surface as large as a frame's damage (the ring's reach at its
// largest, 2 × 2.2 × 8 points and a pixel around).
struct BareRing {
  BareRing() : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 38, 38)), cr(cairo_create(surface)) {}
  ~BareRing() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  void step(std::int64_t round) {
    const auto [scale, alpha] = ringAt(round);
    const double r = kDot * scale;  // device pixels: the radius at scale 2
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_new_path(cr);
    cairo_arc(cr, 19, 19, r, 0, 2 * 3.14159265358979323846);
    cairo_set_source_rgba(cr, 0, 0.48, 1, 0.6 * alpha);
    cairo_fill(cr);
    cairo_surface_flush(surface);
  }
  cairo_surface_t* surface;
  cairo_t* cr;
};

void pulsingBadgeFrame(benchmark::State& state) {
  TopBar bar;
  BareRing bare;
  std::int64_t round = 0;
  double sketched = 0, drawn = 0;
  for (int i = 0; i < 90; ++i) {
    bar.step(round, sketched, drawn);
    bare.step(round++);
  }
  std::vector<double> frames, sketches, draws, rings;
  for (auto _ : state) {
    sketched = drawn = 0;
    bar.step(round, sketched, drawn);
    frames.push_back(sketched + drawn);
    sketches.push_back(sketched);
    draws.push_back(drawn);
    const double start = threadMilliseconds();
    bare.step(round++);
    rings.push_back((threadMilliseconds() - start) * 1e3);
  }
  const double frame = medianOf(frames), ring = medianOf(rings);
  state.counters["frame_us"] = frame;
  state.counters["sketch_us"] = medianOf(sketches);
  state.counters["draw_us"] = medianOf(draws);
  state.counters["ring_us"] = ring;
  state.counters["ratio"] = frame / ring;
}

BENCHMARK(pulsingBadgeFrame)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
}  // namespace zorb::ui

BENCHMARK_MAIN();
