// CurrentValueSubject<T>: a publisher that holds a current value, hands it
// to each new receiver at once, and then every value sent after it.
//
// For state ("the selected conversation", "the sign-in status"): `value()`
// reads it, `send()` replaces and publishes it. It is a Publisher<T>, so
// operators chain on it directly.
//
// Threading: `value`, `send` and subscribing may be called from any thread;
// receivers run on the sending (or subscribing) thread.
// Ownership: as PassthroughSubject.
//
// Example:
//   CurrentValueSubject<bool> isGenerating(false);
//   auto sub = isGenerating.removeDuplicates().sink([&](bool on) { spinner.setVisible(on); });
//   isGenerating.send(true);
#pragma once

#include <memory>
#include <mutex>

#include "platform/runtime/publisher.h"
#include "platform/runtime/subject_receivers.h"

namespace zorb::runtime {

template <class T>
class CurrentValueSubject : public Publisher<T> {
 public:
  explicit CurrentValueSubject(T initial) : CurrentValueSubject(std::make_shared<Shared>(std::move(initial))) {}

  CurrentValueSubject(const CurrentValueSubject&) = delete;
  CurrentValueSubject& operator=(const CurrentValueSubject&) = delete;

  T value() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->value;
  }

  // Stores `value`, then delivers it to every current receiver.
  void send(T value) const {
    T copy = value;
    {
      std::lock_guard lock(shared_->mutex);
      shared_->value = std::move(value);
    }
    shared_->receivers->send(copy);
  }

  std::size_t receiverCount() const { return shared_->receivers->count(); }

 private:
  struct Shared {
    explicit Shared(T initial) : value(std::move(initial)) {}
    mutable std::mutex mutex;
    T value;
    std::shared_ptr<SubjectReceivers<T>> receivers = std::make_shared<SubjectReceivers<T>>();
  };

  explicit CurrentValueSubject(std::shared_ptr<Shared> shared)
      : Publisher<T>([shared](typename Publisher<T>::Receiver receive) {
          Cancellable subscription = shared->receivers->add(receive);
          const T current = [&] {
            std::lock_guard lock(shared->mutex);
            return shared->value;
          }();
          receive(current);
          return subscription;
        }),
        shared_(std::move(shared)) {}

  std::shared_ptr<Shared> shared_;
};

}  // namespace zorb::runtime
