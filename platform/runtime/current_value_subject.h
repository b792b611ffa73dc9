// CurrentValueSubject<T>: a publisher that holds a current value, hands it
// to each new receiver at once, and then every value sent after it.
// CurrentValuePublisher<T>: its read side, for owners that publish state
// others may read and follow but not change.
//
// For state ("the selected conversation", "the sign-in status"): `value()`
// reads it, `send()` replaces and publishes it. Both are Publisher<T>s, so
// operators chain on them directly. An owner keeps the subject and hands out
// `const CurrentValuePublisher<T>&` (or a copy, which reads the same value).
//
// Threading: `value`, `send` and subscribing may be called from any thread;
// receivers run on the sending (or subscribing) thread.
// Ownership: as PassthroughSubject; a CurrentValuePublisher is a cheap
// shared handle on the subject's value and receivers.
//
// Example:
//   CurrentValueSubject<bool> isGenerating(false);
//   const CurrentValuePublisher<bool>& readable = isGenerating;
//   auto sub = readable.removeDuplicates().sink([&](bool on) { spinner.setVisible(on); });
//   isGenerating.send(true);
#pragma once

#include <memory>
#include <mutex>

#include "platform/runtime/publisher.h"
#include "platform/runtime/subject_receivers.h"

namespace zorb::runtime {

template <class T>
class CurrentValuePublisher : public Publisher<T> {
 public:
  T value() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->value;
  }

  std::size_t receiverCount() const { return shared_->receivers->count(); }

 protected:
  struct Shared {
    explicit Shared(T initial) : value(std::move(initial)) {}
    mutable std::mutex mutex;
    T value;
    std::shared_ptr<SubjectReceivers<T>> receivers = std::make_shared<SubjectReceivers<T>>();
  };

  explicit CurrentValuePublisher(std::shared_ptr<Shared> shared)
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

template <class T>
class CurrentValueSubject : public CurrentValuePublisher<T> {
  using Shared = typename CurrentValuePublisher<T>::Shared;

 public:
  explicit CurrentValueSubject(T initial) : CurrentValuePublisher<T>(std::make_shared<Shared>(std::move(initial))) {}

  CurrentValueSubject(const CurrentValueSubject&) = delete;
  CurrentValueSubject& operator=(const CurrentValueSubject&) = delete;

  // Stores `value`, then delivers it to every current receiver.
  void send(T value) const {
    T copy = value;
    {
      std::lock_guard lock(this->shared_->mutex);
      this->shared_->value = std::move(value);
    }
    this->shared_->receivers->send(copy);
  }
};

}  // namespace zorb::runtime
