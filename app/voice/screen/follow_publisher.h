// followPublisher: the subscription of a declarative node to a publisher, for
// `Node::onReceive`: it subscribes when the node comes into the tree
// (a current-value subject delivers its present value at once) and cancels
// when the node leaves.
//
// Main loop.
//
//   node.onReceive(followPublisher<bool>(voice.isConnected, [state](bool v) { state.set(v); }));
#pragma once

#include <functional>
#include <memory>

#include "platform/runtime/cancellable.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/declarative/state.h"

namespace zorb::voice {

template <typename T>
std::function<std::function<void()>()> followPublisher(runtime::Publisher<T> publisher,
                                                       std::function<void(const T&)> receive) {
  return [publisher, receive] {
    auto subscription = std::make_shared<runtime::Cancellable>(publisher.sink([receive](const T& v) { receive(v); }));
    return std::function<void()>([subscription] { subscription->cancel(); });
  };
}

// Copies each value of `publisher` into `state`, skipping equal writes.
template <typename T>
std::function<std::function<void()>()> mirrorInto(runtime::Publisher<T> publisher, ui::State<T> state) {
  return followPublisher<T>(std::move(publisher), [state](const T& v) {
    if (!(state.get() == v)) state.set(v);
  });
}

}  // namespace zorb::voice
