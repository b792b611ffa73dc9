// Publisher<T>: a type-erased source of values that subscribers receive as
// they are sent, with the operators the app's views and stores chain on it.
//
// Subjects (PassthroughSubject, CurrentValueSubject) are the sources; every
// operator returns a new Publisher, and nothing flows until `sink`
// subscribes. `sink` returns a Cancellable: dropping it unsubscribes, and no
// value reaches the receiver after `cancel()` returns on the thread that
// delivers (values already posted to a loop are dropped).
//
// Operators: map, filter, removeDuplicates, dropFirst, first,
// receiveOn(executor), delay(interval, executor), throttle(interval,
// executor), debounce(interval, executor), combineLatest (combine_latest.h)
// and merge (merge.h); `values` (publisher_values.h) turns a publisher into an
// AsyncStream for tasks. Operators with time read the executor's
// clock and deliver on that executor, so they run on virtual time in tests.
//
// Threading: subscribing and sending may happen on any thread; values reach
// receivers on the sending thread, unless an operator names an executor.
// Sends from several threads at once reach a receiver in no fixed order.
// Ownership: a Publisher is a cheap shared handle; copies subscribe to the
// same source.
//
// Example:
//   store.messageChanged
//       .filter([id](const Message& m) { return m.id == id; })
//       .throttle(100ms, loop)
//       .sink([this](const Message& m) { show(m); })
//       .store(subscriptions_);
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/runtime/cancellable.h"
#include "platform/runtime/erased_shared.h"
#include "platform/runtime/executor.h"

namespace zorb::runtime {

namespace detail {

class SubjectState;

// For `sink`, compiled once: the flag its delivery guard reads, and the
// handle that clears the flag and then cancels `upstream`.
std::shared_ptr<std::atomic<bool>> makeDeliveryFlag();
Cancellable guardedSubscription(std::shared_ptr<std::atomic<bool>> alive, Cancellable upstream);

}  // namespace detail

template <class T>
class Publisher {
 public:
  using Value = T;
  using Receiver = std::function<void(const T&)>;
  using Subscribe = std::function<Cancellable(Receiver)>;

  // A publisher whose subscriptions are made by `subscribe`.
  explicit Publisher(Subscribe subscribe) : subscribe_(detail::makeShared<const Subscribe>(std::move(subscribe))) {}

  // Subscribes `receive` until the returned handle is cancelled or dropped.
  Cancellable sink(Receiver receive) const {
    auto alive = detail::makeDeliveryFlag();
    Cancellable upstream = subscribeRaw([alive, receive = std::move(receive)](const T& value) {
      if (alive->load()) receive(value);
    });
    return detail::guardedSubscription(std::move(alive), std::move(upstream));
  }

  // Each value passed through `fn`.
  template <class F>
  auto map(F fn) const {
    using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
    return Publisher<U>([up = *this, fn = std::move(fn)](typename Publisher<U>::Receiver down) {
      return up.subscribeRaw([fn, down = std::move(down)](const T& value) { down(fn(value)); });
    });
  }

  // The values for which `keep` returns true.
  template <class F>
  Publisher filter(F keep) const {
    return Publisher([up = *this, keep = std::move(keep)](Receiver down) {
      return up.subscribeRaw([keep, down = std::move(down)](const T& value) {
        if (keep(value)) down(value);
      });
    });
  }

  // Drops a value equal (by `equal`) to the one delivered just before it.
  template <class Eq = std::equal_to<T>>
  Publisher removeDuplicates(Eq equal = {}) const {
    return Publisher([up = *this, equal = std::move(equal)](Receiver down) {
      struct State {
        std::mutex mutex;
        std::optional<T> last;
      };
      auto state = detail::makeShared<State>();
      return up.subscribeRaw([state, equal, down = std::move(down)](const T& value) {
        {
          std::lock_guard lock(state->mutex);
          if (state->last && equal(*state->last, value)) return;
          state->last = value;
        }
        down(value);
      });
    });
  }

  // Skips the first `count` values of each subscription.
  Publisher dropFirst(std::size_t count = 1) const {
    return Publisher([up = *this, count](Receiver down) {
      auto seen = std::make_shared<std::atomic<std::size_t>>(0);
      return up.subscribeRaw([seen, count, down = std::move(down)](const T& value) {
        if (seen->fetch_add(1) >= count) down(value);
      });
    });
  }

  // The first value of each subscription, then nothing.
  Publisher first() const {
    return Publisher([up = *this](Receiver down) {
      auto taken = std::make_shared<std::atomic<bool>>(false);
      return up.subscribeRaw([taken, down = std::move(down)](const T& value) {
        if (!taken->exchange(true)) down(value);
      });
    });
  }

  // Delivers every value on `executor`, in order, one job per value.
  Publisher receiveOn(Executor& executor) const {
    return Publisher([up = *this, &executor](Receiver down) {
      auto target = detail::makeShared<Receiver>(std::move(down));
      return up.subscribeRaw([weak = std::weak_ptr<Receiver>(target), &executor, target](const T& value) {
        executor.post([weak, value] {
          if (auto receiver = weak.lock()) (*receiver)(value);
        });
      });
    });
  }

  // Delivers every value `interval` later on `executor`.
  Publisher delay(Clock::Duration interval, Executor& executor) const {
    return Publisher([up = *this, interval, &executor](Receiver down) {
      auto target = detail::makeShared<Receiver>(std::move(down));
      return up.subscribeRaw([weak = std::weak_ptr<Receiver>(target), interval, &executor, target](const T& value) {
        executor.postAfter(interval, [weak, value] {
          if (auto receiver = weak.lock()) (*receiver)(value);
        });
      });
    });
  }

  // At most one value per `interval`, delivered on `executor`: a value after
  // a quiet interval goes out on the executor's next turn; values arriving
  // sooner wait for the end of the interval, when the newest of them
  // (`latest`) or the first of them goes out.
  Publisher throttle(Clock::Duration interval, Executor& executor, bool latest = true) const {
    return Publisher([up = *this, interval, &executor, latest](Receiver down) {
      struct State {
        std::mutex mutex;
        std::optional<T> pending;
        bool scheduled = false;
        std::optional<Clock::TimePoint> lastSent;
        Receiver down;
      };
      auto state = detail::makeShared<State>();
      state->down = std::move(down);
      return up.subscribeRaw([state, interval, &executor, latest](const T& value) {
        Clock::Duration delay{};
        {
          std::lock_guard lock(state->mutex);
          if (latest || !state->pending) state->pending = value;
          if (state->scheduled) return;
          state->scheduled = true;
          const auto now = executor.clock().now();
          if (state->lastSent && now - *state->lastSent < interval) delay = *state->lastSent + interval - now;
        }
        executor.postAfter(delay, [weak = std::weak_ptr<State>(state), &executor] {
          auto s = weak.lock();
          if (!s) return;
          std::optional<T> out;
          {
            std::lock_guard lock(s->mutex);
            out = std::move(s->pending);
            s->pending.reset();
            s->scheduled = false;
            s->lastSent = executor.clock().now();
          }
          if (out) s->down(*out);
        });
      });
    });
  }

  // The newest value once `interval` has passed without another, delivered
  // on `executor`. One job waits at a time: each value takes back the wait
  // of the one before it, so a burst of values leaves no job that runs only
  // to find a newer one pending; cancelling takes back the wait too.
  Publisher debounce(Clock::Duration interval, Executor& executor) const {
    return Publisher([up = *this, interval, &executor](Receiver down) {
      struct State {
        std::mutex mutex;
        std::optional<T> pending;
        std::uint64_t generation = 0;
        DelayedJob wait;
        Receiver down;
        ~State() { wait.withdraw(); }
      };
      auto state = detail::makeShared<State>();
      state->down = std::move(down);
      return up.subscribeRaw([state, interval, &executor](const T& value) {
        std::uint64_t generation;
        DelayedJob superseded;
        {
          std::lock_guard lock(state->mutex);
          state->pending = value;
          generation = ++state->generation;
          superseded = std::move(state->wait);
        }
        // Outside the lock: the executor takes its own.
        superseded.withdraw();
        DelayedJob wait = executor.postAfterWithdrawable(interval, [weak = std::weak_ptr<State>(state), generation] {
          auto s = weak.lock();
          if (!s) return;
          std::optional<T> out;
          {
            std::lock_guard lock(s->mutex);
            // A value sent from another thread meanwhile waits on.
            if (generation != s->generation) return;
            out = std::move(s->pending);
            s->pending.reset();
          }
          if (out) s->down(*out);
        });
        {
          std::lock_guard lock(state->mutex);
          // A value sent meanwhile from another thread has a wait of its own.
          if (generation == state->generation) state->wait = std::move(wait);
        }
        wait.withdraw();
      });
    });
  }

  // For operators: subscribes without the delivery guard of `sink`.
  Cancellable subscribeRaw(Receiver receive) const {
    if (subscribeToSubject_) return subscribeToSubject_(subject_, std::move(receive));
    return (*subscribe_)(std::move(receive));
  }

 protected:
  // For subjects: subscriptions are made by `subscribe` on the subject's
  // untyped state (subject_receivers.h), with no typed subscribe function
  // object to compile for each value type.
  using SubscribeToSubject = Cancellable (*)(const std::shared_ptr<detail::SubjectState>& state, Receiver receive);
  Publisher(std::shared_ptr<detail::SubjectState> state, SubscribeToSubject subscribe)
      : subject_(std::move(state)), subscribeToSubject_(subscribe) {}

 private:
  std::shared_ptr<const Subscribe> subscribe_;
  std::shared_ptr<detail::SubjectState> subject_;
  SubscribeToSubject subscribeToSubject_ = nullptr;
};

}  // namespace zorb::runtime
