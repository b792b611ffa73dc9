// PassthroughSubject<T>: a publisher that hands each sent value to the
// receivers subscribed at that moment, and keeps nothing.
//
// For events ("a message changed", "the scene became active"). It is a
// Publisher<T>, so operators chain on it directly, and copying it into a
// Publisher<T> exposes it read-only.
//
// Threading: `send` and subscribing may be called from any thread; receivers
// run on the sending thread.
// Ownership: subscriptions end when their Cancellable goes away; publishers
// made from the subject keep its receivers alive.
//
// Example:
//   PassthroughSubject<Message> messageChanged;
//   auto sub = messageChanged.sink([](const Message& m) { log(m.id); });
//   messageChanged.send(message);
#pragma once

#include "platform/runtime/publisher.h"
#include "platform/runtime/subject_receivers.h"

namespace zorb::runtime {

template <class T>
class PassthroughSubject : public Publisher<T> {
 public:
  PassthroughSubject() : PassthroughSubject(SubjectReceivers<T>()) {}

  PassthroughSubject(const PassthroughSubject&) = delete;
  PassthroughSubject& operator=(const PassthroughSubject&) = delete;

  // Delivers `value` to every current receiver before returning.
  void send(const T& value) const { receivers_.send(value); }

  std::size_t receiverCount() const { return receivers_.count(); }

 private:
  explicit PassthroughSubject(SubjectReceivers<T> receivers)
      : Publisher<T>(receivers.state(), &SubjectReceivers<T>::subscribe), receivers_(std::move(receivers)) {}

  SubjectReceivers<T> receivers_;
};

}  // namespace zorb::runtime
