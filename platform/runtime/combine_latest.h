// combineLatest: one publisher from several, sending the latest value of
// each input whenever any input sends, once every input has sent once.
//
// `combineLatest(a, b)` and `combineLatest(a, b, c)` (any number of inputs of
// any types) send std::tuple values; `combineLatest(vector<Publisher<T>>)`
// sends std::vector<T> in input order, and sends nothing for an empty vector.
//
// Threading: inputs may send on any thread; the combined value is sent on the
// thread of the input that completed it.
//
// Example:
//   combineLatest(isSignedIn, selectedModel)
//       .map([](const auto& pair) { return std::get<0>(pair) && std::get<1>(pair).isAvailable; })
//       .sink([this](bool enabled) { sendButton.setEnabled(enabled); })
//       .store(subscriptions_);
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/runtime/publisher.h"

namespace zorb::runtime {

template <class... Ts>
Publisher<std::tuple<Ts...>> combineLatest(const Publisher<Ts>&... inputs) {
  static_assert(sizeof...(Ts) >= 2, "combineLatest needs at least two inputs");
  using Out = std::tuple<Ts...>;
  return Publisher<Out>([inputs...](typename Publisher<Out>::Receiver down) {
    struct State {
      std::mutex mutex;
      std::tuple<std::optional<Ts>...> latest;
      typename Publisher<Out>::Receiver down;
    };
    auto state = detail::makeShared<State>();
    state->down = std::move(down);
    std::vector<Cancellable> subscriptions;
    auto subscribeAll = [&]<std::size_t... I>(std::index_sequence<I...>) {
      (subscriptions.push_back(inputs.subscribeRaw([state](const Ts& value) {
         std::optional<Out> out;
         {
           std::lock_guard lock(state->mutex);
           std::get<I>(state->latest) = value;
           if ((std::get<I>(state->latest).has_value() && ...)) out.emplace(*std::get<I>(state->latest)...);
         }
         if (out) state->down(*out);
       })),
       ...);
    };
    subscribeAll(std::index_sequence_for<Ts...>{});
    return Cancellable([subscriptions = std::move(subscriptions)]() mutable { subscriptions.clear(); });
  });
}

template <class T>
Publisher<std::vector<T>> combineLatest(std::vector<Publisher<T>> inputs) {
  using Out = std::vector<T>;
  return Publisher<Out>([inputs = std::move(inputs)](typename Publisher<Out>::Receiver down) {
    struct State {
      std::mutex mutex;
      std::vector<std::optional<T>> latest;
      std::size_t missing = 0;
      typename Publisher<Out>::Receiver down;
    };
    auto state = detail::makeShared<State>();
    state->latest.resize(inputs.size());
    state->missing = inputs.size();
    state->down = std::move(down);
    std::vector<Cancellable> subscriptions;
    subscriptions.reserve(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      subscriptions.push_back(inputs[i].subscribeRaw([state, i](const T& value) {
        std::optional<Out> out;
        {
          std::lock_guard lock(state->mutex);
          if (!state->latest[i]) --state->missing;
          state->latest[i] = value;
          if (state->missing == 0) {
            out.emplace();
            out->reserve(state->latest.size());
            for (auto& v : state->latest) out->push_back(*v);
          }
        }
        if (out) state->down(*out);
      }));
    }
    return Cancellable([subscriptions = std::move(subscriptions)]() mutable { subscriptions.clear(); });
  });
}

}  // namespace zorb::runtime
