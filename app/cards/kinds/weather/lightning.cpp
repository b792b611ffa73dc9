/*
 * Runs a lightning strike as a state machine advanced by update and painted by draw. A tap only
 * arms it; the next update places the first bolt, later ones grow and fork the bolts until all
 * tips are below the canvas, and the fade then clears them and returns to waiting.
 */
#include "app/cards/kinds/weather/lightning.h"

#include <cmath>

namespace zorb::weather {

namespace {
constexpr double kPi = 3.14159265358979323846;
}  // namespace

Lightning::Lightning(int maxBolts, int forkChance, SceneRandomRef random, double now)
    : lastUpdate(now), maximumBolts(maxBolts), forkProbability(forkChance), random_(std::move(random)) {}

void Lightning::tap() {
  if (state == State::waiting) state = State::preparing;
}

void Lightning::update(double date, ui::Size size) {
  const double dt = date - lastUpdate;
  // Advanced in every state, waiting included, so a strike's first step does not cover the idle
  // time before it.
  lastUpdate = date;
  const double w = size.width, h = size.height;
  switch (state) {
    case State::waiting: return;
    case State::preparing: {
      // A canvas narrower than 100 points starts the bolt at its middle.
      const double x = w >= 100 ? random_->uniform(50, w - 50) : w / 2;
      // At 3π/2 the cosine is 0 and the sine −1; as y subtracts the sine, the bolt grows
      // downwards.
      bolts.push_back({{{x, 0}}, 5, 3 * kPi / 2});
      state = State::striking;
      return;
    }
    case State::striking: {
      bool finished = true;
      // Fixed before the loop, so a fork added in this frame first grows in the next one. Bolts
      // are reached by index because push_back may move them in memory.
      const std::size_t growing = bolts.size();
      for (std::size_t i = 0; i < growing; ++i) {
        if (bolts[i].points.empty()) continue;
        ui::Point tip = bolts[i].points.back();
        const double angle = bolts[i].angle;
        for (int step = 0; step < 5; ++step) {
          // At 60 frames a second this is about 13 points a step, or 67 a frame before jitter.
          const double s = 800 * dt;
          const double jx = random_->uniform(-10, 10);
          const double jy = random_->uniform(-10, 10);
          tip.x = tip.x + (s * std::cos(angle) + jx);
          tip.y = tip.y - (s * std::sin(angle) + jy);
          bolts[i].points.push_back(tip);
        }
        if (tip.y < h) {
          finished = false;
          // With a chance of 20, the draws 0 to 19 out of 0 to 99 fork.
          if (static_cast<long>(bolts.size()) < maximumBolts && random_->uniformInt(0, 99) < forkProbability) {
            const double width = 0.75 * bolts[i].width;
            const double forkAngle = -kPi / 2 + random_->uniform(-kPi / 4, kPi / 4);
            bolts.push_back({{tip}, width, forkAngle});
          }
        }
      }
      if (finished) {
        state = State::fading;
        flashOpacity = 0.6;
        // A bolt of width 5 becomes 7.5 and thins out in about 0.5 seconds; the flash needs 0.6.
        for (auto& b : bolts) b.width *= 1.5;
      }
      return;
    }
    case State::fading: {
      flashOpacity -= dt;
      bool visible = false;
      for (auto& b : bolts) {
        b.width -= 15 * dt;
        if (b.width > 0.05) visible = true;
      }
      if (visible) return;
      if (flashOpacity <= 0) {
        state = State::waiting;
        bolts.clear();
      }
      return;
    }
  }
}

void Lightning::draw(ui::CanvasContext& context, ui::Size size) const {
  if (flashOpacity > 0) {
    // Opacity is set on a copy of the context, so it does not carry over to the bolts.
    ui::CanvasContext flash = context;
    flash.setOpacity(flashOpacity);
    flash.fill(ui::Path::rect({0, 0, size.width, size.height}), ui::Color::white());
  }
  auto strokeAll = [this](ui::CanvasContext& c) {
    for (const auto& bolt : bolts) {
      if (bolt.points.empty()) continue;
      ui::Path path;
      path.moveTo(bolt.points.front());
      for (std::size_t i = 1; i < bolt.points.size(); ++i) path.addLineTo(bolt.points[i]);
      // A bolt thinned to nothing is not stroked.
      c.stroke(path, ui::Color::white(), bolt.width);
    }
  };
  ui::CanvasContext sharp = context;
  strokeAll(sharp);
  ui::CanvasContext glow = context;
  glow.addBlur(5);
  strokeAll(glow);
}

}  // namespace zorb::weather
