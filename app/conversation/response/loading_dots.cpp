/*
 * Draws three pulsing dots and, after a delay, a label below them that sweeps in behind a moving
 * gradient mask. The motion comes from functions of time that the timeline views call with the
 * current time, so the dots keep no state of their own. LoadingDots keeps the shown flag and the
 * current wait in component state; its task starts a timer on the main loop, and its teardown
 * marks that wait cancelled. The timer holds the services weakly and shares the cancel flag, so a
 * late one finds out that it has nothing to do.
 */
#include "app/conversation/response/loading_dots.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>

#include "app/conversation/response/reply_services.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/animation/timing.h"
#include "platform/ui/declarative/gradients.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/core/font.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/timeline_view.h"

namespace zorb::conversation::reply {

using namespace ui::nodes;
using ui::Node;

namespace {

// The wait of one appearance; cancelled when the view goes away.
struct StillLoadingWait {
  // Null until a wait has started; the pending timer holds the same flag.
  std::shared_ptr<bool> cancelled;
};

// Cubic ease over 0 to 1, symmetric about (0.5, 0.5): 0.25 gives 0.0625 and 0.75 gives 0.9375.
double easeInOut(double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }

}  // namespace

std::string stillLoadingText(const models::Message::State& state, const std::string& label) {
  if (const auto loading = state.loadingState()) {
    switch (*loading) {
      case models::Message::State::LoadingState::uploadingFiles:
        return "Uploading...";
      case models::Message::State::LoadingState::readingAttachments:
        return "Reading attachments...";
      case models::Message::State::LoadingState::normal:
        break;
    }
  }
  return label;
}

std::int64_t stillLoadingDelay(const featureflags::ParameterStore& conversation) {
  return std::max<std::int64_t>(0, conversation.getInt("message_show_still_loading_delay", 4));
}

std::string stillLoadingLabel(const featureflags::ParameterStore& conversation) {
  return conversation.getString("still_loading_label", "Processing...");
}

// At 0.7 s dot 1 has t = 0.5, the top of its swing, and is fully opaque, while dot 0 is at phase
// 0.7, eases back from 0.6 and stands at about 0.82.
double loadingDotOpacity(double elapsed, int index) {
  const double t = elapsed - 0.2 * index;
  // Written as a negation so that NaN also rests at 0.3.
  if (!(t > 0)) return 0.3;
  const double phase = std::fmod(t, 1.0);
  const double swing = phase < 0.5 ? easeInOut(phase / 0.5) : easeInOut((1.0 - phase) / 0.5);
  return 0.3 + 0.7 * swing;
}

double shimmerInProgress(double elapsed) {
  if (elapsed <= 0) return 0;
  static const ui::Timing sweep = ui::Timing::springTiming(ui::SpringParameters::fromResponse(1.9, 1));
  return std::clamp(sweep.progress(elapsed), 0.0, 1.0);
}

ui::Node ShimmerInModifier(ui::Node content, double isActive) {
  // With both ends on the leading edge the gradient has no length: nothing shows.
  if (isActive <= 0) return content.mask(ColorNode(ui::Color::clear()));
  // The stops lie at -a, a / 2 and 2a for a = isActive. At 0.25 the text is opaque up to 0.125 of
  // its width and gone from 0.5 on; at 1 the trailing edge lies a third of the way from 0.5 to 2,
  // which leaves it two thirds opaque.
  return content.mask(LinearGradient({ui::Color::white(), ui::Color::white(), ui::Color::clear()},
                                     ui::UnitPoint{-isActive, 0.5}, ui::UnitPoint{2 * isActive, 0.5}));
}

ui::Node ShimmerTextLabel(std::string text) {
  return Component([text = std::move(text)](ui::BuildContext& ctx) {
    // When the sweep started on the window's timeline; kept across rebuilds
    // so a new text does not sweep again.
    auto started = ctx.state<std::shared_ptr<std::optional<double>>>(std::make_shared<std::optional<double>>()).get();
    Node label = Text(text)
                     .font(ui::Font::preferred(ui::TextStyle::callout).italic())
                     .lineLimit(1)
                     .opacity(0.5);
    return TimelineView([label, started](double now) {
             // The start time is written through the shared pointer rather than set as state, so
             // noting it asks for no rebuild. The first frame has elapsed 0 and is fully masked.
             if (!*started) *started = now;
             return ShimmerInModifier(label, shimmerInProgress(now - **started));
           })
        .transition(ui::AnyTransition::asymmetric(ui::AnyTransition::identity(), ui::AnyTransition::opacity()));
  });
}

ui::Node LoadingDots(const models::Message& message, bool showStillLoading, double verticalSpacing) {
  return Component([message, showStillLoading, verticalSpacing](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<ReplyServices>();
    if (!services) services = std::make_shared<ReplyServices>();
    // Read afresh on every build, as the server may change them.
    const featureflags::ParameterStore store = services->store("conversation");
    const std::int64_t delay = stillLoadingDelay(store);
    const std::string label = stillLoadingLabel(store);
    // The argument only seeds the state; later builds keep the stored value.
    auto shown = ctx.state<bool>(showStillLoading);
    auto wait = ctx.state<std::shared_ptr<StillLoadingWait>>(std::make_shared<StillLoadingWait>()).get();
    static constexpr double kSpacing = 6;
    static constexpr double kLength = 6;

    Node dots = TimelineView([](double now) {
      std::vector<Node> circles;
      for (int i = 0; i < 3; ++i) {
        circles.push_back(Circle()
                              .fill(ui::Color::system(ui::SystemColor::label))
                              .frame(kLength, kLength)
                              .opacity(loadingDotOpacity(now, i)));
      }
      return HStack({.alignment = ui::VerticalAlignment::center, .spacing = kSpacing}, std::move(circles)).opacity(0.5);
    });
    std::vector<Node> rows{dots};
    if (shown.get()) rows.push_back(ShimmerTextLabel(stillLoadingText(message.state, label)));
    std::weak_ptr<ReplyServices> weak = services;
    return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = appui::scaledMetric(ctx, verticalSpacing)},
                  std::move(rows))
        .task(
            [weak, wait, shown, delay] {
              auto s = weak.lock();
              if (!s || !s->mainLoop()) return;
              // A new flag for each wait: clearing a shared one would revive an earlier timer that
              // had been cancelled but had not fired yet.
              auto cancelled = std::make_shared<bool>(false);
              wait->cancelled = cancelled;
              s->mainLoop()->asyncAfter(std::chrono::seconds(delay), [weak, cancelled, shown] {
                auto s = weak.lock();
                if (*cancelled || !s) return;
                shown.set(true);
                s->logEvent("chat_message_show_still_loading", nullptr, telemetry::trackersWithoutProductAnalytics());
              });
            },
            [wait] {
              if (wait->cancelled) *wait->cancelled = true;
            });
  });
}

}  // namespace zorb::conversation::reply
