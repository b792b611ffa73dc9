/*
 * Hides and reveals views through opacity alone, so hidden content stays in the tree and keeps its
 * place in the layout.
 */
#include "app/ui/show_after_delay.h"

#include "platform/ui/declarative/node_impl.h"

namespace zorb::appui {

using namespace ui::nodes;

ui::Animation showAfterDelayAnimation(double delay) {
  ui::Animation a = ui::Animation::spring(0.75, 1);
  a.delay = delay;
  return a;
}

ui::Node ShowAfterDelay(ui::Node content, double delay) {
  return Component([content = std::move(content), delay](ui::BuildContext& ctx) {
    auto shown = ctx.state<bool>(false);
    // The flag turns on as soon as the view appears and only the animation waits. Nothing here
    // turns it off again, so the fade runs once for as long as the state lives.
    return content.opacity(shown.get() ? 1 : 0).onAppear([shown, delay] {
      ui::withAnimation(showAfterDelayAnimation(delay), [&] { shown.set(true); });
    });
  });
}

ui::Node ProgressViewShowAfterDelay(double delay) { return ShowAfterDelay(ProgressView(), delay); }

ui::Node loadingOverlay(ui::Node content, bool isLoading, bool invertedTint) {
  ui::Color tint = invertedTint ? ui::Color::system(ui::SystemColor::systemBackground)
                                : ui::Color::system(ui::SystemColor::label);
  ui::Animation spring = ui::Animation::spring(0.3, 1);
  // The content's opacity is set before the overlay is added; the other way round, the spinner
  // would fade out along with the content.
  return content.opacity(isLoading ? 0 : 1)
      .overlay(ProgressView().tint(tint).scaleEffect(0.9).opacity(isLoading ? 1 : 0))
      .animation(spring);
}

}  // namespace zorb::appui
