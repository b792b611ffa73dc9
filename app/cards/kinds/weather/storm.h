// Storm and Residue: the falling particles of the weather scene (rain,
// snow, hail or dust moving along a common slant and wrapping round) and
// what gathers where they meet the scene's lower edge (splash droplets that
// arc up, land on the ledge and slide off its ends, or settled flakes).
//
// Plain objects advanced once per frame with the frame's date (seconds of
// the scene clock) and drawn into a canvas. Random draws come from the
// injected source; "now" for the residue's next batch is the scene clock.
// A canvas of zero width or height is neither advanced nor drawn.
//
// Main loop only.
//
//   Storm storm(StormContents::rain, 50, 0, random, clock());
//   storm.update(clock(), {390, 300});
//   storm.draw(ctx, {390, 300});
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/cards/kinds/weather/scene_random.h"
#include "platform/ui/canvas/canvas_context.h"
#include "platform/ui/core/image.h"

namespace zorb::weather {

enum class StormContents { none, rain, snow, hail, dust };

// The scene's clock in seconds (the window's timeline in the app, a
// virtual one in tests).
using SceneClock = std::function<double()>;

struct StormDrop {
  double x = 0;  // fraction of the canvas width
  double y = 0;  // moved in fractions of the height, drawn at y × 800 points
  double xScale = 1;
  double yScale = 1;
  double speed = 1;
  double opacity = 1;
  double direction = 0;  // radians, canvas coordinates (π/2 is straight down)
  double rotation = 0;   // radians, added to direction when drawn

  StormDrop(StormContents contents, double direction, SceneRandom& random);
};

class Storm {
 public:
  // `angle` is the slant away from straight down, in degrees.
  Storm(StormContents contents, int count, double angleDegrees, SceneRandomRef random, double now);

  void update(double date, ui::Size size);
  void draw(ui::CanvasContext& context, ui::Size size) const;

  std::vector<StormDrop> drops;
  double lastUpdate;
  ui::Image image;

 private:
  SceneRandomRef random_;
};

struct ResidueDrop {
  std::string id;  // identity; equality is by id alone
  double destructionTime = 0;
  double x = 0;
  double y = 0.5;
  double scale = 1;
  double speed = 0;
  double opacity = 1;
  double xMovement = 0;
  double yMovement = 0;

  ResidueDrop(StormContents type, double x, double destructionTime, SceneRandom& random);
  bool operator==(const ResidueDrop& o) const { return id == o.id; }
};

class Residue {
 public:
  Residue(StormContents type, double intensity, SceneRandomRef random, SceneClock clock);

  void update(double date, ui::Size size);
  void draw(ui::CanvasContext& context, ui::Size size) const;

  // The live particles by id.
  std::unordered_map<std::string, ResidueDrop> drops;
  double lastUpdate;
  double nextCreationTime;
  ui::Image image;
  StormContents type;
  int creationAmount;
  std::pair<double, double> lifetime;
  std::optional<std::pair<double, double>> creationDelay;

 private:
  SceneRandomRef random_;
  SceneClock clock_;
};

// The particle images, drawn by the app itself: "rain", "snow", "hail", "dust".
ui::Image weatherImage(const std::string& name);

}  // namespace zorb::weather
