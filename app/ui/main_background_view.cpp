/*
 * Builds the background's layers from node state, which five subscriptions write while the node is
 * shown. Each publisher feeds one piece of that state: the glow's override, the threshold, the
 * curl, the forced dark scheme or the permission to animate pages. Building the layers just reads
 * the state, so a change on screen begins in one of the handlers. Where a handler writes inside
 * withAnimation the change is animated; otherwise it applies at once.
 */
#include "app/ui/main_background_view.h"

#include <chrono>
#include <memory>
#include <optional>

#include "app/ui/anchor_overlay_layout.h"
#include "app/ui/color_palette.h"
#include "platform/runtime/cancellable.h"
#include "platform/ui/declarative/color_scheme_override.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::appui {

using namespace std::chrono_literals;
using namespace ui::nodes;

namespace {

// Subscribes while the node is shown; the returned function cancels.
template <class T, class F>
std::function<std::function<void()>()> subscription(runtime::Publisher<T> publisher, F receive) {
  return [publisher = std::move(publisher), receive = std::move(receive)]() -> std::function<void()> {
    // The handle must live until the cancel function is called, and std::function needs a copyable
    // target, so a shared pointer holds it.
    auto s = std::make_shared<runtime::Cancellable>(publisher.sink(receive));
    return [s] { s->cancel(); };
  };
}

}  // namespace

ui::Color mainBackgroundGlowColor() {
  return ui::Color(165 / 255.0, 183 / 255.0, 207 / 255.0, 1, ui::ColorSpace::displayP3);
}

ui::Node MainBackgroundView(MainBackgroundSources sources, runtime::Executor& mainQueue) {
  // The executor is captured by reference and must outlive the node.
  return Component([sources = std::move(sources), &mainQueue](ui::BuildContext& ctx) {
    auto sidebarShownPercent = ctx.state<double>(0);
    auto pageCurlPercent = ctx.state<double>(0);
    auto passedThreshold = ctx.state<bool>(false);
    auto allowPageAnimation = ctx.state<bool>(false);
    // A value here overrides the glow's opacity; nullopt hands it over to sidebarShownPercent,
    // which starts at 0. Starting at 1.0 shows the glow before the first conversation arrives.
    auto overrideGlowOpacity = ctx.state<std::optional<double>>(1.0);
    auto forceDarkBackground = ctx.state<bool>(false);
    // The glow follows the appearance the view is shown in, not the forced one.
    const bool dark = ctx.traits().isDark();

    ui::Node content = GeometryReader([=](const ui::GeometryProxy& proxy) {
      std::vector<ui::Node> layers{ColorNode(ColorPalette::backgroundUIColor())};
      if (dark) {
        ui::Node glow = Circle().fill(mainBackgroundGlowColor()).blur(100).accessibilityIdentifier("glow");
        // The two opacities multiply, so an override of 1.0 gives a glow of 0.3.
        layers.push_back(anchoredOverlay(glow, ui::UnitPoint::bottom(), ui::UnitPoint::center())
                             .opacity(0.3)
                             .opacity(overrideGlowOpacity.get().value_or(sidebarShownPercent.get())));
      }
      if (allowPageAnimation.get()) {
        const double width = proxy.size.width;
        std::vector<ui::Node> sweep;
        // The sweep joins or leaves the list instead of being hidden, because its transition runs
        // on insertion and removal.
        if (passedThreshold.get()) {
          // This gradient serves as a mask: clear hides the blue, black lets it through. The
          // negative leading padding widens it by half the width. At a width of 400 it runs from
          // -200 to 400 and turns fully black halfway, at 100, so the blue is at full strength
          // from there to the trailing edge and weaker towards the leading one.
          sweep.push_back(LinearGradient(std::vector<ui::Color>{ui::Color::clear(), ui::Color::black(), ui::Color::black()},
                                         ui::UnitPoint::leading(), ui::UnitPoint::trailing())
                              .accessibilityIdentifier("sweep")
                              .padding(ui::EdgeInsets{0, -width / 2, 0, 0})
                              .transition(ui::TransitionKind::moveTrailing));
        }
        // Two blue overlays on a clear base. The first follows the drag, with an opacity of 0.05
        // at a curl of 1. The second is cut by the sweep, so an empty sweep leaves nothing of it.
        ui::Node shading =
            ColorNode(ui::Color::clear())
                .overlay(ColorNode(ColorPalette::gradientBlue())
                             .accessibilityIdentifier("tint")
                             .opacity(0.05 * pageCurlPercent.get()))
                .overlay(ColorNode(ColorPalette::gradientBlue()).opacity(0.1).mask(VStack({.spacing = 0}, sweep)))
                .transition(ui::TransitionKind::opacity)
                .accessibilityIdentifier("pageCurl");
        layers.push_back(shading);
      }
      return ZStack(layers);
    });

    // Only whether it is empty waits in the throttle, not a copy of the
    // conversation.
    auto emptiness = sources.selectedConversationChanged
                         .map([](const models::Conversation& c) { return c.messages.empty(); })
                         .throttle(200ms, mainQueue, /*latest=*/true);
    return ColorSchemeOverride(forceDarkBackground.get() ? std::optional(ui::UserInterfaceStyle::dark)
                                                         : std::nullopt,
                               content)
        .ignoresSafeArea()
        .onReceive(subscription(emptiness, [overrideGlowOpacity](const bool& empty) {
          std::optional<double> target = empty ? std::optional<double>(1.0) : std::nullopt;
          // The throttle lets equal values through, so moving from one empty conversation to
          // another would otherwise start the spring again for no change.
          if (target == overrideGlowOpacity.get()) return;
          ui::withAnimation(ui::Animation::spring(0.6, 1), [&] { overrideGlowOpacity.set(target); });
        }))
        .onReceive(subscription(sources.draggingPassedNewConversationThreshold, [passedThreshold](bool passed) {
          ui::withAnimation(ui::Animation::spring(0.25, 1), [&] { passedThreshold.set(passed); });
        }))
        .onReceive(subscription(sources.pageCurlPercent.removeDuplicates(), [pageCurlPercent](double percent) {
          // Values other than 0 are set directly so that the tint keeps up with the drag; the
          // return to 0 is animated, so the tint fades instead of vanishing.
          if (percent != 0) {
            pageCurlPercent.set(percent);
          } else {
            ui::withAnimation(ui::Animation::defaultAnimation(), [&] { pageCurlPercent.set(0); });
          }
        }))
        .onReceive(subscription(sources.isSidebarShown, [forceDarkBackground](SidebarLayout layout) {
          // Any other layout clears the override, and the view goes back to the scheme it
          // inherits.
          const bool force = layout == SidebarLayout::lumora || layout == SidebarLayout::companions;
          ui::withAnimation(ui::Animation::spring(0.5, 1), [&] { forceDarkBackground.set(force); });
        }))
        .onReceive(subscription(sources.allowPageAnimation,
                                [allowPageAnimation](bool allowed) { allowPageAnimation.set(allowed); }));
  });
}

}  // namespace zorb::appui
