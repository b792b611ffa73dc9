/*
 * Builds the content from a flag held in component state: the first build gets false, and
 * appearing sets the flag inside a spring, so the rebuild animates to the visible form.
 */
#include "app/conversation/message/message_animation_wrapper.h"

#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::message {

using namespace ui::nodes;
using ui::Node;

ui::Node MessageAnimationWrapper(bool shouldAnimateAppearance, double animationDuration, double delay,
                                 std::function<ui::Node(bool visible)> content) {
  return Component([shouldAnimateAppearance, animationDuration, delay,
                    content = std::move(content)](ui::BuildContext& ctx) {
    auto showMessageAnimation = ctx.state<bool>(false);
    const bool visible = !shouldAnimateAppearance || showMessageAnimation.get();
    ui::Node node = content(visible);
    if (!shouldAnimateAppearance) return node;
    return node.onAppear([showMessageAnimation, animationDuration, delay] {
      ui::Animation spring = ui::Animation::spring(animationDuration, 1.0);
      spring.delay = delay;
      // If the node appears again with its state kept, the flag is already true and the spring
      // does not run twice.
      if (showMessageAnimation.get()) return;
      ui::withAnimation(spring, [&] { showMessageAnimation.set(true); });
    });
  });
}

}  // namespace zorb::conversation::message
