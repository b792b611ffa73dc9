/*
 * Builds a vertical bar with a heart and a change label, laid out from the score on each build,
 * and drives their visibility from score changes. Positions come from relationshipMeterLayout and
 * relationshipLevel, while the opacities, the scale and the last delta live in the component's
 * state. When the score changes, the handler raises the opacities and schedules two timers that
 * lower them again. Each new change cancels both timers before it sets new ones, so an older timer
 * can't hide a newer change.
 */
#include "app/companions/characters/relationship_meter.h"

#include <memory>

#include "app/companions/characters/relationship_level.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/window.h"

namespace zorb::companions {

using namespace ui::nodes;

namespace {

constexpr double kShowDuration = 1.5;
constexpr double kFadeInDuration = 0.3;
constexpr double kFadeOutDuration = 0.5;
constexpr std::int64_t kMeterThreshold = 100;
// The box the change label is right-aligned in, wider than any label.
constexpr double kLabelBox = 120;

const ui::Color kPink{1.0, 0.41, 0.71};
const ui::Color kPurple{0.69, 0.32, 0.87};
const ui::Color kBlue{0.0, 0.48, 1.0};
const ui::Color kGreen{0.2, 0.78, 0.35};
const ui::Color kRed{1.0, 0.23, 0.19};

// The two pending fade-outs: hide for the change label, visibility for the whole meter. It is held
// through a shared pointer because the change handler and the disappear handler must work on the
// same handles.
struct Timers {
  ui::TimerHandle hide;
  ui::TimerHandle visibility;
};

}  // namespace

std::string relationshipChangeText(std::int64_t delta) {
  // to_string already writes the minus sign, so only zero and above need a sign added.
  return delta >= 0 ? "+" + std::to_string(delta) : std::to_string(delta);
}

ui::Node RelationshipMeter(std::int64_t score) {
  return Component([score](ui::BuildContext& ctx) {
    auto deltaValue = ctx.state<std::int64_t>(0);
    auto deltaOpacity = ctx.state<double>(0);
    auto opacity = ctx.state<double>(0);
    auto scale = ctx.state<double>(0.9);
    auto timers = ctx.state<std::shared_ptr<Timers>>(std::make_shared<Timers>()).get();
    // Null while the component has no window; a change then still shows the meter, but no timer is
    // set to fade it out.
    ui::Timeline* timeline = ctx.window() ? &ctx.window()->timeline() : nullptr;

    const double h = kRelationshipMeterHeight;
    const double w = kRelationshipMeterWidth;
    const RelationshipMeterLayout layout = relationshipMeterLayout(score, h);
    const RelationshipLevel level = relationshipLevel(score);

    ui::Node track = Rectangle()
                         .fill(layout.purpleTrack ? kPurple.opacity(0.3) : ui::Color::white().opacity(0.2))
                         .frame(w, h)
                         .accessibilityIdentifier("relationshipMeter.track");
    // The gradient spans the full bar and the mask cuts it to its lower part, so the colours keep
    // their place as progress grows: at 0.5 the mask is 125 high and starts 125 down.
    ui::Node fill = LinearGradient(std::vector<ui::Color>{kBlue, kPink}, ui::UnitPoint::bottom(), ui::UnitPoint{0.5, 0.4})
                        .opacity(0.5)
                        .frame(w, h)
                        .mask(Rectangle()
                                  .frame(w, h * level.progress)
                                  .offset(0, layout.fillTop)
                                  .frame(w, h, ui::Alignment::topLeading())
                                  .animation(ui::Animation::easeInOut(0.5), layout.fillTop))
                        .accessibilityIdentifier("relationshipMeter.fill");
    ui::Node bar = ZStack(ui::Alignment::topLeading(), {track, fill})
                       .frame(w, h)
                       .clipShape(ui::ShapeSpec{ui::ShapeKind::roundedRectangle, w / 2})
                       .accessibilityIdentifier("relationshipMeter.bar");
    // The label's trailing edge sits 8 points left of the bar, whatever its width.
    ui::Node label = Text(relationshipChangeText(deltaValue.get()))
                         .font(ui::Font::systemFont(14, ui::FontWeight::bold))
                         .foregroundColor(deltaValue.get() >= 0 ? kGreen : kRed)
                         .fixedSize()
                         .frame(kLabelBox, std::nullopt, ui::Alignment::trailing())
                         .offset(-8 - kLabelBox, layout.fillTop - 18 - layout.lift)
                         .opacity(deltaOpacity.get())
                         .animation(ui::Animation::easeInOut(0.3), deltaOpacity.get())
                         .accessibilityIdentifier("relationshipMeter.change");
    // The 14 wide box is moved right by 16 - 14 = 2, which lines its right edge up with the bar's
    // before the highlighted state doubles its scale.
    ui::Node marker = ZStack({Text("\u2665")
                                  .font(ui::Font::systemFont(10))
                                  .foregroundColor(layout.highlighted ? kPink : ui::Color::white()),
                              Text(std::to_string(level.level))
                                  .font(ui::Font::systemFont(5, ui::FontWeight::bold))
                                  .foregroundColor(ui::Color::white())})
                          .frame(14, 14)
                          .accessibilityIdentifier("relationshipMeter.marker")
                          .scaleEffect(layout.highlighted ? 2 : 1)
                          .offset(w - 14, layout.markerY - 14 - layout.lift);
    // This animation is keyed on the score and covers the parts inside; opacity and scale are
    // keyed on their own values further down, so showing and hiding keep their own timing.
    ui::Node meter = ZStack(ui::Alignment::topLeading(), {bar, label, marker})
                         .animation(ui::Animation::easeInOut(score < kMeterThreshold ? 0.25 : 0.5), score)
                         .frame(w, h)
                         .accessibilityIdentifier("relationshipMeter")
                         .opacity(opacity.get())
                         .animation(ui::Animation::easeOut(kFadeInDuration), opacity.get())
                         .scaleEffect(scale.get())
                         .animation(ui::Animation::spring(0.4, 0.7), scale.get());
    return meter
        .onChange<std::int64_t>(score,
                                [=](const std::int64_t& old, const std::int64_t& now) {
                                  const std::int64_t delta = now - old;
                                  if (delta == 0) return;
                                  timers->visibility.cancel();
                                  ui::withAnimation(ui::Animation::easeOut(kFadeInDuration), [&] {
                                    opacity.set(1);
                                    scale.set(1);
                                  });
                                  if (timeline) {
                                    // The callback runs after this handler has returned, so it
                                    // holds the state handles by value. It shrinks to 0.8, and the
                                    // next change grows the meter from there rather than from the
                                    // initial 0.9.
                                    timers->visibility = timeline->schedule(kShowDuration, [opacity, scale] {
                                      ui::withAnimation(ui::Animation::easeIn(kFadeOutDuration), [&] {
                                        opacity.set(0);
                                        scale.set(0.8);
                                      });
                                    });
                                  }
                                  timers->hide.cancel();
                                  // Changes are not summed: +5 followed by -2 within the second
                                  // leaves "-2" in red.
                                  deltaValue.set(delta);
                                  ui::withAnimation(ui::Animation::easeIn(0.1), [&] { deltaOpacity.set(1); });
                                  if (timeline) {
                                    // The label is gone at about 1.3 s, before the meter itself
                                    // starts to fade at 1.5 s.
                                    timers->hide = timeline->schedule(1.0, [deltaOpacity] {
                                      ui::withAnimation(ui::Animation::easeOut(0.3), [&] { deltaOpacity.set(0); });
                                    });
                                  }
                                })
        .onDisappear([timers] {
          // Both callbacks write the component's state, so neither may fire once the view is gone.
          timers->hide.cancel();
          timers->visibility.cancel();
        });
  });
}

}  // namespace zorb::companions
