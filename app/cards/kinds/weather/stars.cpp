/*
 * Keeps and draws the night sky: a fixed set of drifting stars and a changing list of meteors.
 * StarField and MeteorShower each remember the date of their last update, so movement is scaled by
 * elapsed seconds rather than by frames. drawStars reads both without changing them, so the
 * updates come first in a frame; it paints the meteors, then the stars over them.
 */
#include "app/cards/kinds/weather/stars.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/uuid.h"

namespace zorb::weather {

namespace {
constexpr double kTenDegrees = 0.17453292519943295;
}  // namespace

StarField::StarField(SceneRandom& random, double now) : lastUpdate(now) {
  stars.reserve(200);
  for (int i = 0; i < 200; ++i) {
    Star s;
    s.x = random.uniform(-50, 500);
    s.y = random.uniform(0, 600);
    s.size = random.uniform(1, 3);
    // Stars larger than 2 in the top 250 points take a fourth draw, so the number of draws per
    // star varies, and a change here shifts the later values from the same source.
    if (s.size > 2 && s.y < 250) s.flickerInterval = random.uniform(3, 20);
    stars.push_back(s);
  }
}

void StarField::update(double date) {
  const double dt = date - lastUpdate;
  for (Star& s : stars) {
    s.x -= 2 * dt;
    if (s.x < leftEdge) s.x = rightEdge;
  }
  lastUpdate = date;
}

// clock is called before it is moved into clock_; this holds because lastUpdate is declared ahead
// of clock_.
MeteorShower::MeteorShower(SceneRandomRef random, SceneClock clock)
    : lastUpdate(clock()), lastCreationDate(lastUpdate), random_(std::move(random)), clock_(std::move(clock)) {
  nextCreationDelay = random_->uniform(5, 10);
}

void MeteorShower::spawnMeteor(double width) {
  Meteor m;
  m.id = foundation::Uuid::random().uuidString();
  m.isMovingRight = random_->coin();
  m.x = m.isMovingRight ? 0 : width;
  m.y = random_->uniform(100, 200);
  m.length = 0;
  m.speed = 1200;
  meteors.push_back(m);
  lastCreationDate = clock_();
  nextCreationDelay = random_->uniform(5, 10);
}

void MeteorShower::update(double date, ui::Size size) {
  const double dt = date - lastUpdate;
  if (lastCreationDate + nextCreationDelay < clock_()) spawnMeteor(size.width);
  for (Meteor& m : meteors) {
    m.x += m.isMovingRight ? dt * m.speed : -dt * m.speed;
    // Braking at 900 from 1200 gives a life of about 1.33 seconds and a path near 800 points; the
    // erase below drops the meteor once its speed is negative.
    m.speed -= 900 * dt;
    if (m.speed >= 0 && m.length < 100) m.length += 300 * dt;
  }
  std::erase_if(meteors, [](const Meteor& m) { return m.speed < 0; });
  lastUpdate = date;
}

void drawStars(ui::CanvasContext& context, const StarField& field, const MeteorShower& shower, double t) {
  const ui::Color paleCyan(0.8, 1, 1, 1);
  for (const Meteor& m : shower.meteors) {
    ui::CanvasContext c = context;
    c.rotate(m.isMovingRight ? kTenDegrees : -kTenDegrees);
    ui::Gradient trail;
    if (m.isMovingRight) {
      trail.stops = {{0, ui::Color::clear()}, {0.5, paleCyan}, {1, ui::Color::white()}};
      c.fillLinearGradient(ui::Path::rect({m.x - m.length, m.y, m.length, 2}), trail, {m.x - m.length, 0}, {m.x, 0});
    } else {
      trail.stops = {{0, ui::Color::white()}, {0.5, paleCyan}, {1, ui::Color::clear()}};
      c.fillLinearGradient(ui::Path::rect({m.x, m.y, m.length, 2}), trail, {m.x, 0}, {m.x + m.length, 0});
    }
    // Added after the trail is filled, so the trail stays sharp and just the head is blurred.
    c.addBlur(1);
    c.fill(ui::Path::ellipse({m.x - 1, m.y - 1, 4, 4}), ui::Color::white());
  }
  ui::CanvasContext main = context;
  main.addBlur(0.3);
  const ui::Color warmWhite(1, 0.85, 0.8, 1);
  for (std::size_t i = 0; i < field.stars.size(); ++i) {
    const Star& s = field.stars[i];
    const ui::Path shape = ui::Path::ellipse({s.x, s.y, s.size, s.size});
    const double phase = static_cast<double>(i);
    double opacity;
    if (s.flickerInterval == 0) {
      opacity = std::abs(std::sin(4 * t + phase)) / 1.5 + 0.5;
    } else {
      const double f = s.flickerInterval;
      // Peaks at 1 and is positive only while the sine exceeds 1 - 1/f, so a larger f means
      // shorter flares: with f = 4 the threshold is 0.75, and a sine of 0.9 gives 0.6.
      const double flare = f * std::sin(t + phase) - (f - 1);
      if (flare > 0) {
        ui::CanvasContext glow = main;
        glow.setOpacity(flare);
        glow.addBlur(3);
        for (int k = 0; k < 3; ++k) glow.fill(shape, ui::Color::white());
      }
      opacity = 1;
    }
    main.setOpacity(opacity);
    main.fill(shape, i % 5 == 0 ? warmWhite : ui::Color::white());
  }
}

}  // namespace zorb::weather
