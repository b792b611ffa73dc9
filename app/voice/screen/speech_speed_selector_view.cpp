/*
 * Turns a drag along the track into a stop index, and the index into a speed for the caller. Two
 * pieces of state carry this: the selected index, from which thumb, fill and badge are drawn, and
 * the drag offset, the resting position in points to which the next drag's translation is added.
 * Moving changes the index alone; the end of a drag rewrites both and reports. As the offset is in
 * points, it must be set on appearing and again when the width changes.
 */
#include "app/voice/screen/speech_speed_selector_view.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "app/voice/screen/voice_bar_support.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/slider.h"

namespace zorb::voice {

using namespace ui::nodes;

namespace {

constexpr std::size_t kFallbackStop = 7;  // the 1.2 stop of the standard list

ui::Node sliderPresentation(double initial, const SpeechSpeedSelectorOptions& options) {
  return Component([initial, options](ui::BuildContext& ctx) {
    auto speed = ctx.state<double>(initial);
    // The local state is written before the report, so the slider shows the new value even when no
    // callback is set.
    ui::Binding<double> value([speed] { return speed.get(); },
                              [speed, report = options.onSpeedChanged](double v) {
                                speed.set(v);
                                if (report) report(v);
                              });
    return VStack({.alignment = ui::HorizontalAlignment::leading},
                  {Text("Voice Speed"), Slider(value, 0.5, 2.0, {.step = 0.1, .identifier = "speedSlider"}).maxWidth()})
        .padding(ui::Edge::horizontal, options.spacing);
  });
}

}  // namespace

const ui::EnvironmentKey<bool>& screenReaderRunning() {
  static const ui::EnvironmentKey<bool> key{"screenReaderRunning", false};
  return key;
}

std::vector<double> SpeechSpeedSelectorOptions::defaultSpeeds() {
  return {0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9, 2.0};
}

// Doubles are compared exactly: a 0.7 that once passed through a float no longer matches and falls
// back. In a list of three the fallback is index 2, the last one.
std::optional<std::size_t> initialSpeedIndex(const std::vector<double>& options, double speed) {
  if (options.empty()) return std::nullopt;
  const auto it = std::find(options.begin(), options.end(), speed);
  if (it != options.end()) return static_cast<std::size_t>(it - options.begin());
  return std::min(kFallbackStop, options.size() - 1);
}

std::size_t speedStopAt(double t, double segment, std::size_t count) {
  // Written as a negated comparison so that a NaN segment is caught as well as zero and negative
  // ones.
  if (count == 0 || !(segment > 0)) return 0;
  // With segments of 20 points, t = 29 gives 39 / 20, stop 1, and t = 30 gives 40 / 20, stop 2.
  const double stop = std::trunc((segment * 0.5 + t) / segment);
  if (!(stop > 0)) return 0;
  // The limit is applied while the value is still a double, since converting one too large for
  // size_t would be undefined. Negative positions have already returned 0.
  return static_cast<std::size_t>(std::min(stop, static_cast<double>(count - 1)));
}

std::string speedBadgeText(double speed) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, speed);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  // The shortest form of a whole number has no point, so 1.0 arrives as "1" and gains ".0".
  // Looking for "e" too keeps the suffix off exponent forms.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text + "x";
}

ui::Node SpeechSpeedSelectorView(double initialVoiceSpeed, SpeechSpeedSelectorOptions options) {
  return Component([initialVoiceSpeed, options](ui::BuildContext& ctx) -> ui::Node {
    if (ctx.environment(screenReaderRunning())) return sliderPresentation(initialVoiceSpeed, options);
    const std::vector<double>& speeds = options.speedOptions;
    const std::size_t n = speeds.size();
    // The 0 for an empty list is never used as an index: the reader returns an empty node when
    // there are no stops.
    const std::size_t initial = initialSpeedIndex(speeds, initialVoiceSpeed).value_or(0);
    auto selected = ctx.state<std::size_t>(initial);
    // Starts at 0 because the width is not known yet; onAppear sets it to the selected stop.
    // Without that the first drag would count from the first stop.
    auto dragOffset = ctx.state<double>(0);
    const double capsule = appui::scaledMetric(ctx, options.topCapsuleHeight);
    const double height = options.selectorHeight;

    // Capturing by value copies the list behind the `speeds` reference, so the gesture handlers
    // keep their own speeds after this evaluation.
    ui::Node reader = GeometryReader([=](const ui::GeometryProxy& proxy) -> ui::Node {
      const double W = proxy.size.width;
      if (n == 0 || !(W > 0)) return EmptyNode();
      const double s = W / static_cast<double>(n);
      const std::size_t index = std::min(selected.get(), n - 1);
      // A stop lies at the trailing end of its segment: 16 stops in 320 points give segments of
      // 20, so index 7 sits at 160 and index 15 at the very edge.
      const double stopX = static_cast<double>(index + 1) * s;
      std::vector<ui::Node> dots;
      // The offset of half a segment moves each dot from the middle of its cell to the stop. The
      // last stop, on the trailing edge, gets no dot.
      for (std::size_t i = 0; i + 1 < n; ++i) {
        dots.push_back(ColorNode(ui::Color::clear())
                           .frame(s, height)
                           .overlay(Circle().fill(ui::Color::system(ui::SystemColor::label)).frame(5, 5).offset(s / 2, 0)));
      }
      const ui::ShapeSpec pill{ui::ShapeKind::capsule, 0, true};
      // The fill is 100 points wide and ends at the stop. For a stop at 20 its leading padding is
      // -80, and the clip cuts off what lies before the track. The thumb is an overlay added after
      // the clip, so its extra 6 points of height stay visible.
      ui::Node track =
          ZStack(ui::Alignment::leading(),
                 {ColorNode(contrastInk()).opacity(0.12), HStack({.spacing = 0}, dots).opacity(0.1),
                  Rectangle()
                      .fill(ui::Color::clear())
                      .background(LinearGradient({ui::Color::clear(), selectionAccent()}, ui::UnitPoint::leading(),
                                                 ui::UnitPoint::trailing()))
                      .frame(100, height)
                      .opacity(0.2)
                      .padding(ui::Edge::leading, stopX - 100)})
              .frame(W, height, ui::Alignment::leading())
              .clipShape(pill)
              .overlay(Capsule()
                           .fill(selectionAccent())
                           .frame(6, height + 6)
                           .accessibilityIdentifier("speed.thumb")
                           .padding(ui::Edge::leading, stopX - 3)
                           .frame(W, height + 6, ui::Alignment::leading()),
                       ui::Alignment::leading())
              .accessibilityIdentifier("speed.track");
      const double speed = speeds[index];
      ui::Node badge = Text(speedBadgeText(speed))
                           .foregroundColor(selectionAccent())
                           .fontWeight(ui::FontWeight::semibold)
                           .lineLimit(1)
                           .fixedSize()
                           .padding(ui::Edge::horizontal, 12)
                           .padding(ui::Edge::vertical, 4)
                           .background(Capsule().fill(selectionAccent().withAlphaComponent(0.12)))
                           .overlay(appui::StrokeBorder::strokeInside(pill, selectionAccent(), 0.75))
                           .accessibilityIdentifier("speed.badge");
      // Centred on the stop: a frame twice the stop's distance wide, from
      // the leading edge.
      ui::Node top = badge.frame(2 * stopX, capsule, ui::Alignment::top()).frame(W, capsule, ui::Alignment::topLeading());
      return VStack({.spacing = 0}, {top, track})
          .frame(W, capsule + height, ui::Alignment::top())
          .contentShape(ui::ShapeSpec{})
          .gesture(ui::Gesture::drag(
              10,
              [=](const ui::DragValue& drag) {
                if (options.prepareHaptic) options.prepareHaptic();
                // Limited to the resting positions, 0 to W - s. With segments of 20, index 7 rests
                // at 140; a drag of 35 gives 175, which is stop 9.
                const double t = std::clamp(drag.translation.x + dragOffset.get(), 0.0, W - s);
                const std::size_t candidate = speedStopAt(t, s, n);
                if (candidate == selected.get()) return;
                selected.set(candidate);
                if (options.lightImpact) options.lightImpact();
              },
              [=](const ui::DragValue& drag) {
                // Needs no clamp, as speedStopAt limits both ends. Storing the stop's own position
                // drops the remainder, so the next drag starts exactly from the stop.
                const std::size_t stop = speedStopAt(drag.translation.x + dragOffset.get(), s, n);
                dragOffset.set(static_cast<double>(stop) * s);
                selected.set(stop);
                if (options.onSpeedChanged) options.onSpeedChanged(speeds[stop]);
              }))
          .onChange<double>(W, [dragOffset, selected, n](const double&, const double& now) {
            // Keeps the stop and rescales its position: index 7 of 16 moves from 140 to 210 when
            // the width grows from 320 to 480.
            if (n > 0 && now > 0) dragOffset.set(static_cast<double>(selected.get()) * now / static_cast<double>(n));
          })
          .onAppear([dragOffset, selected, s] { dragOffset.set(static_cast<double>(selected.get()) * s); });
    });
    return HStack({.spacing = options.spacing}, {reader})
        .frame(std::nullopt, options.selectorHeight + capsule)
        .padding(ui::Edge::horizontal, options.spacing)
        .accessibilityIdentifier("speedSelector");
  });
}

}  // namespace zorb::voice
