// merge: one publisher sending every value of several publishers of the same
// type, as each sends it.
//
// `merge(a, b, ...)` takes two or more inputs; `merge(vector<Publisher<T>>)`
// any number. Values keep the order in which the inputs send them.
//
// Threading: values are sent on the thread of the input that sent them.
//
// Example:
//   merge(keyboardWillShow, keyboardWillHide).sink([this](const Frame& f) { relayout(f); }).store(subs_);
#pragma once

#include <vector>

#include "platform/runtime/publisher.h"

namespace zorb::runtime {

template <class T>
Publisher<T> merge(std::vector<Publisher<T>> inputs) {
  return Publisher<T>([inputs = std::move(inputs)](typename Publisher<T>::Receiver down) {
    std::vector<Cancellable> subscriptions;
    subscriptions.reserve(inputs.size());
    for (const auto& input : inputs) subscriptions.push_back(input.subscribeRaw(down));
    return Cancellable([subscriptions = std::move(subscriptions)]() mutable { subscriptions.clear(); });
  });
}

template <class T, class... More>
  requires(sizeof...(More) >= 1 && (std::is_convertible_v<const More&, const Publisher<T>&> && ...))
Publisher<T> merge(const Publisher<T>& first, const More&... more) {
  return merge(std::vector<Publisher<T>>{first, Publisher<T>(more)...});
}

}  // namespace zorb::runtime
