/*
 * Composes the live weather scene from canvases whose objects are stepped by an update callback
 * and painted by a draw callback. WeatherSceneView takes one clock from the window's timeline and
 * one random source, and hands them to the layers. Layers are pushed from back to front, stars,
 * lightning, storm, residue, then masked together before the sky goes behind them. skyBackground,
 * sceneMask and starsOpacity keep no state of their own, so a still frame can reuse them.
 */
#include "app/cards/kinds/weather/weather_scene_view.h"

#include <cmath>
#include <memory>

#include "app/cards/kinds/weather/lightning.h"
#include "app/cards/kinds/weather/scene_random.h"
#include "app/cards/kinds/weather/sky_palette.h"
#include "app/cards/kinds/weather/stars.h"
#include "app/cards/kinds/weather/storm.h"
#include "platform/ui/canvas/canvas.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::weather {

using namespace ui::nodes;
using ui::Node;

namespace {

// Truncated to a whole number, for options that count things; values a
// count cannot hold give 0.
int wholeNumber(double v) {
  // Checked before the cast, since converting a double outside int's range is undefined in C++.
  // 3.9 gives 3, -2.7 gives -2 and NaN gives 0.
  if (!std::isfinite(v) || v < -1e9 || v > 1e9) return 0;
  return static_cast<int>(v);
}

Node starsLayer(bool on, const SceneRandomRef& random, const SceneClock& clock) {
  return Component([on, random, clock](ui::BuildContext& ctx) {
    auto field = ctx.state<std::shared_ptr<StarField>>(std::make_shared<StarField>(*random, clock()));
    auto shower = ctx.state<std::shared_ptr<MeteorShower>>(std::make_shared<MeteorShower>(random, clock));
    auto f = field.get();
    auto s = shower.get();
    // The step writes the time here and the draw reads it, so stars and meteors are painted for
    // the moment of their last update. The clock's reading serves a draw that comes before the
    // first step.
    auto date = std::make_shared<double>(clock());
    return AnimatedCanvas(
               on,
               [f, s, date](double now, ui::Size size) {
                 *date = now;
                 f->update(now);
                 s->update(now, size);
               },
               [f, s, date](ui::CanvasContext& c, ui::Size) { drawStars(c, *f, *s, *date); })
        .mask(LinearGradient({ui::Color::white(), ui::Color::clear()}, ui::UnitPoint::top(),
                             ui::UnitPoint::bottom()));
  });
}

Node gradient(const ui::Color& top, const ui::Color& bottom) {
  return LinearGradient({top, bottom}, ui::UnitPoint::top(), ui::UnitPoint::bottom());
}

}  // namespace

Node skyBackground(double time, const WeatherOptions& o) {
  const SkyTints& tints = skyTints();
  return ZStack({ColorNode(ui::Color::clear()), gradient(colorAt(skyTopStops(), time), colorAt(skyBottomStops(), time)),
                 gradient(tints.glowTop, tints.glowBottom).opacity(o.glowOpacity),
                 gradient(tints.darkTop, tints.darkBottom).opacity(o.darkOpacity),
                 gradient(tints.smogTop, tints.smogBottom).opacity(o.smogOpacity)})
      .opacity(0.9);
}

Node sceneMask(double band, bool applyGradient) {
  const ui::Color blue(0, 0, 1);
  // With a band of 140 the top 70 are clear, the next 140 fade in and the solid part starts at
  // 210. Without the gradient the solid overlay covers it all.
  return VStack({.spacing = 0},
                {ColorNode(ui::Color::clear()).frame(std::nullopt, band * 0.5),
                 LinearGradient({ui::Color::clear(), blue}, ui::UnitPoint::top(), ui::UnitPoint::bottom())
                     .frame(std::nullopt, band),
                 ColorNode(blue)})
      .overlay(ColorNode(blue).opacity(applyGradient ? 0 : 1));
}

// Visibility is stored as the alpha of colour stops, so it uses the same lookup as the sky
// colours.
double starsOpacity(double time) { return colorAt(starsVisibilityStops(), time).alpha(); }

Node WeatherSceneView(WeatherSceneParams params) {
  return Component([params](ui::BuildContext& ctx) {
    auto on = ctx.state<bool>(params.on);
    ui::Window* window = ctx.window();
    ui::Timeline* timeline = window ? &window->timeline() : nullptr;
    // Without a window the clock stands at 0, and the automatic stop below has no timeline to post
    // on.
    SceneClock clock = [timeline] { return timeline ? timeline->now() : 0.0; };
    SceneRandomRef random = ctx.environmentObject<SceneRandom>();
    // Settled before the layers are built, because they share it. With a seeded source, the order
    // in which layers are built and stepped decides which one gets which number, so reordering
    // them can change the picture.
    if (!random) random = std::make_shared<SceneRandom>();
    const WeatherOptions& o = params.options;
    const bool running = on.get();
    const double now = clock();

    std::vector<Node> layers;
    layers.push_back(starsLayer(running, random, clock).opacity(starsOpacity(params.time)));

    auto lightning = std::make_shared<Lightning>(wholeNumber(o.lightningMaxBolts),
                                                 wholeNumber(o.lightningForkProbability), random, now);
    layers.push_back(AnimatedCanvas(
                         running, [lightning](double date, ui::Size size) { lightning->update(date, size); },
                         [lightning](ui::CanvasContext& c, ui::Size size) { lightning->draw(c, size); })
                         .onTapGesture([lightning] { lightning->tap(); })
                         .accessibilityIdentifier("weather.lightning"));

    if (o.stormType != StormContents::none) {
      // An intensity of 12.7 passes 12 and -3 passes 0; the residue below gets the value as it is.
      auto storm = std::make_shared<Storm>(o.stormType, std::max(0, wholeNumber(o.rainIntensity)), o.rainAngle,
                                           random, now);
      // Lies above the lightning canvas, so hit testing is off to let taps through to it.
      layers.push_back(AnimatedCanvas(
                           running, [storm](double date, ui::Size size) { storm->update(date, size); },
                           [storm](ui::CanvasContext& c, ui::Size size) { storm->draw(c, size); })
                           .allowsHitTesting(false)
                           .accessibilityIdentifier("weather.storm"));
    }

    // Made for every storm type, none included. The spacer pushes the strip of height 62 to the
    // bottom and the offset lowers it by 30, so 32 of it stay above the lower edge.
    auto residue = std::make_shared<Residue>(o.stormType, o.rainIntensity, random, clock);
    layers.push_back(VStack({Spacer(),
                             AnimatedCanvas(
                                 running, [residue](double date, ui::Size size) { residue->update(date, size); },
                                 [residue](ui::CanvasContext& c, ui::Size size) { residue->draw(c, size); })
                                 .frame(std::nullopt, 62)
                                 .accessibilityIdentifier("weather.residue")
                                 .offset(0, 30)
                                 .allowsHitTesting(false)})
                         .allowsHitTesting(false));

    // The mask comes before the background, so it fades the layers and leaves the sky whole.
    Node scene = ZStack(std::move(layers))
                     .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300)
                     .mask(sceneMask(params.maskTopHeight, params.applyGradient))
                     .background(skyBackground(params.time, o))
                     .accessibilityIdentifier("weather.scene");
    if (params.turnOffAutomatically) {
      scene = scene.onAppear([on, timeline] {
        if (timeline) timeline->post(3, [on] { on.set(false); });
      });
    }
    return scene;
  });
}

}  // namespace zorb::weather
