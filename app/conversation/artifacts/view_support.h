// Small helpers the artifact views share: a subscription for
// `Node::onReceive` from any publisher, and springs written as response and
// damping.
//
// Main loop only.
#pragma once

#include <memory>

#include "platform/runtime/cancellable.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::artifacts {

// Subscribes `receive` to `publisher` while the node is in the tree.
template <class T, class F>
ui::Node receiving(ui::Node node, const runtime::Publisher<T>& source, F receive) {
  runtime::Publisher<T> publisher = source;
  return node.onReceive([publisher, receive]() mutable -> std::function<void()> {
    auto sub = std::make_shared<runtime::Cancellable>(publisher.sink(receive));
    return [sub] { sub->cancel(); };
  });
}

inline ui::Animation spring(double response) { return ui::Animation::spring(response, 1); }

}  // namespace zorb::conversation::artifacts
