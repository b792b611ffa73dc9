// StarField and MeteorShower: the night-sky layer of the weather scene. 200
// stars drift slowly left over a fixed area (x −50 to 500, y 0 to 600),
// twinkle, and a few large high ones flare; now and then a meteor shoots in
// from the left or right edge, trailing, slowing to a stop.
//
// Advanced once per frame with the frame's date; the shower's spacing
// between meteors is measured on the scene clock. Main loop only.
//
//   StarField field(random, clock());
//   MeteorShower shower(random, clock);
//   field.update(date); shower.update(date, size);
//   drawStars(ctx, size, field, shower, date);
#pragma once

#include <string>
#include <vector>

#include "app/cards/kinds/weather/scene_random.h"
#include "app/cards/kinds/weather/storm.h"
#include "platform/ui/canvas/canvas_context.h"

namespace zorb::weather {

struct Star {
  double x = 0;  // left edge of the star's square
  double y = 0;  // top edge
  double size = 1;
  double flickerInterval = 0;  // 0: ordinary; otherwise the flare strength
};

class StarField {
 public:
  StarField(SceneRandom& random, double now);
  void update(double date);

  std::vector<Star> stars;
  double leftEdge = -50;
  double rightEdge = 500;
  double lastUpdate;
};

struct Meteor {
  std::string id;
  double x = 0;  // the head
  double y = 0;  // the trail's top edge
  double length = 0;
  bool isMovingRight = true;
  double speed = 1200;
};

class MeteorShower {
 public:
  MeteorShower(SceneRandomRef random, SceneClock clock);

  // Makes a meteor when one is due (by the scene clock), then moves, slows,
  // grows and removes meteors.
  void update(double date, ui::Size size);
  void spawnMeteor(double width);

  std::vector<Meteor> meteors;
  double lastUpdate;
  double lastCreationDate;
  double nextCreationDelay;

 private:
  SceneRandomRef random_;
  SceneClock clock_;
};

// Meteors and stars as one frame at `date` (seconds; drives the twinkle).
void drawStars(ui::CanvasContext& context, const StarField& field, const MeteorShower& shower, double date);

}  // namespace zorb::weather
