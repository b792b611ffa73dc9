// MessageAnimationWrapper: lets a message's content appear with a delayed
// spring the first time it comes on screen. The content is built with a
// flag, true when it is to be drawn in its final, visible state; every
// change of the content that depends on the flag animates with the spring.
// Without `shouldAnimateAppearance` the content is visible at once.
//
// Declarative node; main loop. The flag turns true once per identity.
//
//   Node bubble = MessageAnimationWrapper(true, 0.5, 0, [](bool shown) {
//     return Text("Hi").scaleEffect(shown ? 1 : 0.8).opacity(shown ? 1 : 0);
//   });
#pragma once

#include <functional>

#include "platform/ui/declarative/node.h"

namespace zorb::conversation::message {

ui::Node MessageAnimationWrapper(bool shouldAnimateAppearance, double animationDuration, double delay,
                                 std::function<ui::Node(bool visible)> content);

}  // namespace zorb::conversation::message
