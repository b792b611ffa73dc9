// WrapperHostingControllerView: puts declarative content in a host of its
// own inside the tree, measured at the width the surrounding layout offers
// (0 when it offers none) and 5,000 points of height, and measured again
// after every touch inside it has ended, so a height change caused by a
// touch (a card expanding its rows) reaches the surrounding layout, without
// animation. The content's own gestures keep working; the host's
// background is clear.
//
// Declarative node; built and run on the main loop.
//
//   Node cards = WrapperHostingControllerView([=] { return VStack(cardViews); });
#pragma once

#include <functional>

#include "platform/ui/declarative/node.h"

namespace zorb::cards {

ui::Node WrapperHostingControllerView(std::function<ui::Node()> content);

}  // namespace zorb::cards
