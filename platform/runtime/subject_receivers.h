// SubjectReceivers<T>: the subscriber list shared by the subjects.
//
// Keeps the receivers of one subject and sends a value to a snapshot of
// them, outside its lock, so receivers may send, subscribe or unsubscribe
// from inside a delivery. Receivers get values in the order they subscribed.
//
// The list itself is `detail::SubjectState`, compiled once: it keeps each
// receiver as an untyped object and calls it through the typed functions of
// `SubjectReceivers<T>`, which only turn `const void*` back into `const T&`.
// A CurrentValueSubject keeps its current value in the same state, beside
// the list, under a lock of its own.
//
// Threading: every method may be called from any thread.
// Ownership: a SubjectReceivers is a shared handle on its state, held by its
// subject and by the publishers made from it; a subscription's Cancellable
// holds the state weakly.
//
// Example: see PassthroughSubject.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/runtime/cancellable.h"

namespace zorb::runtime {

namespace detail {

// What a subject's state needs to know of its value type: how to call and
// destroy one receiver, and how to destroy the current value (null for a
// subject without one).
struct SubjectOps {
  void (*call)(const void* receiver, const void* value);
  void (*destroyReceiver)(void* receiver);
  void (*destroyValue)(void* value);
};

class SubjectState : public std::enable_shared_from_this<SubjectState> {
 public:
  // A state calling its receivers through `ops` (which must outlive it) and
  // owning `value` (may be null), the subject's current value.
  static std::shared_ptr<SubjectState> make(const SubjectOps& ops, void* value = nullptr);
  ~SubjectState();

  SubjectState(const SubjectState&) = delete;
  SubjectState& operator=(const SubjectState&) = delete;

  // Takes ownership of `receiver` and returns the handle that removes it.
  Cancellable add(void* receiver);
  // Calls every receiver present now with `value`, outside the list's lock.
  void send(const void* value) const;
  std::size_t count() const;

  // The current value, read and written under valueMutex().
  void* value() const { return value_; }
  std::mutex& valueMutex() const { return valueMutex_; }

 private:
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<void> receiver;
  };

  SubjectState(const SubjectOps& ops, void* value);
  void remove(std::uint64_t id);

  const SubjectOps& ops_;
  void* const value_;
  mutable std::mutex valueMutex_;
  mutable std::mutex mutex_;
  std::uint64_t nextId_ = 0;
  std::vector<Entry> entries_;  // in subscription order, so by ascending id
};

}  // namespace detail

template <class T>
class SubjectReceivers {
 public:
  using Receiver = std::function<void(const T&)>;

  SubjectReceivers() : state_(detail::SubjectState::make(opsWithoutValue)) {}

  // A list that also owns `initial`, the current value of a
  // CurrentValueSubject (see currentValue()).
  static SubjectReceivers withValue(T initial) {
    return SubjectReceivers(detail::SubjectState::make(opsWithValue, new T(std::move(initial))));
  }

  // Adds `receive` and returns the handle that removes it.
  Cancellable add(Receiver receive) const { return state_->add(new Receiver(std::move(receive))); }

  void send(const T& value) const { state_->send(&value); }

  std::size_t count() const { return state_->count(); }

  const std::shared_ptr<detail::SubjectState>& state() const { return state_; }

  // Adds `receive` to the list held by `state`: the subscription of a
  // PassthroughSubject.
  static Cancellable subscribe(const std::shared_ptr<detail::SubjectState>& state, Receiver receive) {
    return state->add(new Receiver(std::move(receive)));
  }

  // Adds a copy of `receive` to the list held by `state`, then hands
  // `receive` the value current at that moment: the subscription of a
  // CurrentValueSubject.
  static Cancellable subscribeWithValue(const std::shared_ptr<detail::SubjectState>& state, Receiver receive) {
    Cancellable subscription = state->add(new Receiver(receive));
    const T current = [&] {
      std::lock_guard lock(state->valueMutex());
      return *static_cast<const T*>(state->value());
    }();
    receive(current);
    return subscription;
  }

  // For lists made withValue: the value, read and written under valueMutex().
  T& currentValue() const { return *static_cast<T*>(state_->value()); }
  std::mutex& valueMutex() const { return state_->valueMutex(); }

 private:
  explicit SubjectReceivers(std::shared_ptr<detail::SubjectState> state) : state_(std::move(state)) {}

  static void call(const void* receiver, const void* value) {
    (*static_cast<const Receiver*>(receiver))(*static_cast<const T*>(value));
  }
  static void destroyReceiver(void* receiver) { delete static_cast<Receiver*>(receiver); }
  static void destroyValue(void* value) { delete static_cast<T*>(value); }

  static constexpr detail::SubjectOps opsWithoutValue{&call, &destroyReceiver, nullptr};
  static constexpr detail::SubjectOps opsWithValue{&call, &destroyReceiver, &destroyValue};

  std::shared_ptr<detail::SubjectState> state_;
};

}  // namespace zorb::runtime
