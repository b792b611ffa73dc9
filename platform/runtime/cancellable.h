// Cancellable: an RAII handle that ends something when it goes away.
//
// Returned by subscriptions (`Publisher::sink`), timers
// (`MainLoop::scheduleTimer`) and anything else that keeps running until
// told to stop. Destroying the handle, assigning over it or calling
// `cancel()` runs its cancel action once; `release()` lets the work go on for
// good. `CancellableSet` keeps several handles for the lifetime of an owner,
// like a view model's set of subscriptions.
//
// Threading: a handle is used by one thread at a time; its cancel action
// must be safe to run on whichever thread drops the handle.
//
// Example:
//   CancellableSet subscriptions;
//   store.messageChanged.sink([this](const Message& m) { redraw(m); }).store(subscriptions);
//   // destroying `subscriptions` unsubscribes.
#pragma once

#include <vector>

#include "platform/runtime/unique_function.h"

namespace zorb::runtime {

class Cancellable;
using CancellableSet = std::vector<Cancellable>;

class [[nodiscard]] Cancellable {
 public:
  Cancellable() = default;
  explicit Cancellable(UniqueFunction<void()> onCancel) : onCancel_(std::move(onCancel)) {}
  ~Cancellable() { cancel(); }

  Cancellable(Cancellable&& other) noexcept : onCancel_(std::move(other.onCancel_)) {}
  Cancellable& operator=(Cancellable&& other) noexcept {
    if (this != &other) {
      cancel();
      onCancel_ = std::move(other.onCancel_);
    }
    return *this;
  }
  Cancellable(const Cancellable&) = delete;
  Cancellable& operator=(const Cancellable&) = delete;

  // Runs the cancel action; later calls do nothing.
  void cancel() {
    if (auto action = std::move(onCancel_)) action();
  }

  // True until cancelled or released.
  bool isActive() const noexcept { return static_cast<bool>(onCancel_); }

  // Drops the handle without cancelling: the work runs for good.
  void release() noexcept { onCancel_ = nullptr; }

  // Moves the handle into `set`, which then decides its lifetime.
  void store(CancellableSet& set) && { set.push_back(std::move(*this)); }

 private:
  UniqueFunction<void()> onCancel_;
};

}  // namespace zorb::runtime
