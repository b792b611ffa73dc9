/*
 * Masks content with a column of three parts, opaque, gradient and clear, whose alpha decides what
 * stays visible. Up to four publishers write into three view states, and each build computes the
 * band height from those states before it lays out the mask.
 */
#include "app/ui/scroll_mask_view.h"

#include <memory>

#include "app/ui/view_utilities.h"
#include "platform/runtime/cancellable.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::appui {

using namespace ui::nodes;

double scrollMaskBandHeight(bool adjustForKeyboard, double bottomOffset, double safeAreaBottom,
                            bool keyboardPresented, double extra) {
  // With an offset of 54 and an extra of 300, a shown keyboard gives 354. If the keyboard is
  // hidden or the extra is zero, the safe area counts instead: 54 and 34 give 88.
  if (adjustForKeyboard) {
    return keyboardPresented && extra != 0 ? bottomOffset + extra : bottomOffset + safeAreaBottom;
  }
  // The keyboard flag plays no part here. A nonzero extra alone drops the safe area, so 54 and 34
  // give 54 rather than 88.
  return extra != 0 ? bottomOffset : bottomOffset + safeAreaBottom;
}

namespace {

// Subscribes `publisher` for as long as the node stays, storing each value.
template <class T, class F>
std::function<std::function<void()>()> follow(const std::optional<runtime::Publisher<T>>& publisher, F store) {
  // The outer function subscribes and returns the function that ends the subscription.
  // std::function needs copyable captures, so the subscription sits behind a shared pointer that
  // the returned function keeps alive.
  return [publisher, store] {
    // An absent publisher still yields a callable stop function, so the caller needs no special
    // case.
    if (!publisher) return std::function<void()>([] {});
    auto sub = std::make_shared<runtime::Cancellable>(publisher->sink(store));
    return std::function<void()>([sub] { sub->cancel(); });
  };
}

}  // namespace

ui::Node ScrollMaskView(bool adjustForKeyboard, double bottomOffset, double gradientHeight,
                        std::function<ui::Node()> content) {
  return Component([adjustForKeyboard, bottomOffset, gradientHeight, content](ui::BuildContext& ctx) {
    auto safeArea = ctx.state<ui::EdgeInsets>({});
    auto presented = ctx.state<bool>(false);
    auto extra = ctx.state<double>(0);
    auto sources = ctx.environmentObject<ScrollMaskSources>();
    const double offset = scaledMetric(ctx, bottomOffset);
    const double fade = scaledMetric(ctx, gradientHeight);
    const double band = scrollMaskBandHeight(adjustForKeyboard, offset, safeArea.get().bottom, presented.get(),
                                             extra.get());
    // The opaque part has no set height and takes whatever the fade and the band leave. The band
    // already includes the bottom inset, so the mask has to ignore the safe area; otherwise that
    // inset would count twice.
    ui::Node mask = VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 0},
                           {ColorNode(ui::Color::black()).accessibilityIdentifier("scrollMask.visible"),
                            LinearGradient({ui::Color::black(), ui::Color::clear()}, ui::UnitPoint::top(),
                                           ui::UnitPoint::bottom())
                                .frame(std::nullopt, fade)
                                .accessibilityIdentifier("scrollMask.fade"),
                            ColorNode(ui::Color::clear()).frame(std::nullopt, band).accessibilityIdentifier("scrollMask.band")})
                        .ignoresSafeArea();
    ui::Node shown = content().mask(mask);
    // Without sources nothing is subscribed, and the band stays at the scaled offset plus a zero
    // inset.
    if (!sources) return shown;
    return shown
        .onReceive(follow(sources->safeAreaInsets, [safeArea](const std::optional<ui::EdgeInsets>& e) {
          if (!(safeArea.get() == e.value_or(ui::EdgeInsets{}))) safeArea.set(e.value_or(ui::EdgeInsets{}));
        }))
        .onReceive(follow(sources->keyboardPresentedByOtherKeyboard, [presented](const bool& v) {
          // Both keyboard publishers write this one flag, so the latest value from either decides.
          // Comparing first avoids setting a state to the value it already holds.
          if (presented.get() != v) presented.set(v);
        }))
        .onReceive(follow(sources->keyboardPresentedByObservedKeyboard, [presented](const bool& v) {
          if (presented.get() != v) presented.set(v);
        }))
        .onReceive(follow(sources->keyboardAdditionalBottomInset, [extra](const double& v) {
          if (extra.get() != v) extra.set(v);
        }));
  });
}

}  // namespace zorb::appui
