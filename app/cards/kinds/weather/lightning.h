// Lightning: the lightning layer's bolts and state machine. Idle until a
// tap; then a bolt starts at a random point of the top edge, grows down in
// jittering steps and forks, and once every tip has crossed the bottom edge
// the layer flashes white, the bolts thicken, and both fade until the layer
// waits again.
//
// Advanced once per frame with the frame's date; drawn into a canvas. Main
// loop only.
//
//   Lightning l(4, 20, random, clock());
//   l.tap();
//   l.update(clock(), {390, 300});
#pragma once

#include <memory>
#include <vector>

#include "app/cards/kinds/weather/scene_random.h"
#include "platform/ui/canvas/canvas_context.h"
#include "platform/ui/core/point.h"

namespace zorb::weather {

struct LightningBolt {
  std::vector<ui::Point> points;  // the first is the start, the last the growing tip
  double width = 5;
  double angle = 0;  // radians, growth along (cos angle, −sin angle)
};

class Lightning {
 public:
  enum class State { waiting, preparing, striking, fading };

  Lightning(int maximumBolts, int forkProbability, SceneRandomRef random, double now);

  // A tap starts a strike while waiting; otherwise it does nothing.
  void tap();
  void update(double date, ui::Size size);
  // The flash, the bolts, then a blurred copy of the bolts as a glow.
  void draw(ui::CanvasContext& context, ui::Size size) const;

  std::vector<LightningBolt> bolts;
  State state = State::waiting;
  double lastUpdate;
  double flashOpacity = 0;
  int maximumBolts;
  int forkProbability;

 private:
  SceneRandomRef random_;
};

}  // namespace zorb::weather
