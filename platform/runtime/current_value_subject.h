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

#include <mutex>

#include "platform/runtime/publisher.h"
#include "platform/runtime/subject_receivers.h"

namespace zorb::runtime {

template <class T>
class CurrentValuePublisher : public Publisher<T> {
 public:
  T value() const {
    std::lock_guard lock(receivers_.valueMutex());
    return receivers_.currentValue();
  }

  std::size_t receiverCount() const { return receivers_.count(); }

 protected:
  // The receivers and the current value live in one untyped state
  // (subject_receivers.h); a subscription adds the receiver, then hands it
  // the value current at that moment.
  explicit CurrentValuePublisher(SubjectReceivers<T> receivers)
      : Publisher<T>(receivers.state(), &SubjectReceivers<T>::subscribeWithValue), receivers_(std::move(receivers)) {}

  SubjectReceivers<T> receivers_;
};

template <class T>
class CurrentValueSubject : public CurrentValuePublisher<T> {
 public:
  explicit CurrentValueSubject(T initial)
      : CurrentValuePublisher<T>(SubjectReceivers<T>::withValue(std::move(initial))) {}

  CurrentValueSubject(const CurrentValueSubject&) = delete;
  CurrentValueSubject& operator=(const CurrentValueSubject&) = delete;

  // Stores `value`, then delivers it to every current receiver. The stored
  // value is assigned in place (reusing its storage) and receivers get this
  // call's own copy, so a large value is copied once per send, not twice.
  void send(T value) const {
    {
      std::lock_guard lock(this->receivers_.valueMutex());
      this->receivers_.currentValue() = value;
    }
    this->receivers_.send(value);
  }
};

}  // namespace zorb::runtime
