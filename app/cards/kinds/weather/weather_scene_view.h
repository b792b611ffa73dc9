// WeatherSceneView: the animated sky behind a weather card. A sky gradient
// in the colours of the scene's time, tinted for glow, darkness and smog,
// under the animated layers (stars and meteors, lightning at a tap, what
// falls, residue along the lower edge), which fade in below a band at the
// top so the card's text stays readable.
//
// Every evaluation makes new lightning, storm and residue objects; the star
// field and meteor shower live as long as the view. Animations run on the
// window's timeline while `on`; with `turnOffAutomatically` they stop 3
// seconds after the view appears. Random draws come from the SceneRandom
// environment object when one is set (seeded in tests and renders).
//
// Built on the main loop.
//
//   Node sky = WeatherSceneView({.time = 0.5, .options = WeatherOptions::preset("rain")});
#pragma once

#include "app/cards/kinds/weather/weather_options.h"
#include "platform/ui/declarative/node.h"

namespace zorb::weather {

struct WeatherSceneParams {
  double time = 0.5;  // 0 to 1: sunrise to sunset
  WeatherOptions options;
  bool turnOffAutomatically = false;
  bool applyGradient = true;
  bool on = true;  // the initial value of the view's on/off state
  double maskTopHeight = 140;
};

ui::Node WeatherSceneView(WeatherSceneParams params);

// The sky behind the layers: the time's gradient under the glow, dark and
// smog tints, at opacity 0.9.
ui::Node skyBackground(double time, const WeatherOptions& options);
// The mask of the animated layers: hidden in the top half-band, fading in
// over the next band of `maskTopHeight`, shown below; all shown without
// `applyGradient`.
ui::Node sceneMask(double maskTopHeight, bool applyGradient);

// The opacity of the stars layer at a scene time (1 at night, 0 by day).
double starsOpacity(double time);

}  // namespace zorb::weather
