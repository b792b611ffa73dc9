// State, Binding and ObservableObject: the values a declarative tree reads.
// Changing one marks the readers dirty; the host re-evaluates them on the
// next turn of the main loop, never inside the change.
//
// Lives on the main loop. A State is a handle to a slot kept by the host for
// as long as its component stays in the tree (by position and id); handles
// may be copied into closures. A Binding is a getter and setter pair.
// Observable objects are shared; readers subscribe through the build
// context and are dropped when they leave the tree.
//
//   Node counter() {
//     return Component([](BuildContext& ctx) {
//       auto count = ctx.state<int>(0);
//       return Button("Count " + std::to_string(count.get()), [count] { count.set(count.get() + 1); });
//     });
//   }
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace zorb::ui {

// The change signal shared by states and observable objects.
class ChangeSignal {
 public:
  int subscribe(std::function<void()> fn) {
    int id = next_++;
    subscribers_[id] = std::move(fn);
    return id;
  }
  void unsubscribe(int id) { subscribers_.erase(id); }
  void notify() {
    auto copy = subscribers_;
    for (auto& [id, fn] : copy) {
      if (subscribers_.count(id)) fn();
    }
  }

 private:
  std::map<int, std::function<void()>> subscribers_;
  int next_ = 0;
};

template <typename T>
class Binding {
 public:
  Binding() = default;
  Binding(std::function<T()> get, std::function<void(T)> set)
      : get_(std::move(get)), set_(std::move(set)) {}
  // A binding to a fixed value that ignores writes.
  static Binding constant(T value) {
    return Binding([value] { return value; }, [](T) {});
  }
  T get() const { return get_ ? get_() : T{}; }
  void set(T v) const {
    if (set_) set_(std::move(v));
  }
  explicit operator bool() const { return static_cast<bool>(get_); }
  // Fetches ahead where the value lies, when the binding knows (a state's
  // binding): a pass that reads many bindings asks for a few ahead. A hint
  // only.
  void prefetch() const {
    if (source_) __builtin_prefetch(source_);
  }

 private:
  template <typename>
  friend class State;
  std::function<T()> get_;
  std::function<void(T)> set_;
  const void* source_ = nullptr;
};

// A state slot: its value and who to tell when it changes.
struct StateSlot {
  std::any value;
  ChangeSignal changed;
};

template <typename T>
class State {
 public:
  State() = default;
  explicit State(std::shared_ptr<StateSlot> slot) : slot_(std::move(slot)) {}
  const T& get() const { return *std::any_cast<T>(&slot_->value); }
  // Stores the value and schedules re-evaluation of the readers.
  void set(T v) const {
    slot_->value = std::move(v);
    slot_->changed.notify();
  }
  Binding<T> binding() const {
    auto slot = slot_;
    Binding<T> b([slot] { return *std::any_cast<T>(&slot->value); },
                 [slot](T v) {
                   slot->value = std::move(v);
                   slot->changed.notify();
                 });
    b.source_ = slot_.get();
    return b;
  }

 private:
  std::shared_ptr<StateSlot> slot_;
};

// Base of shared model objects whose changes re-evaluate the components that
// observe them. Call objectWillChange() (or changed()) after mutating.
class ObservableObject {
 public:
  virtual ~ObservableObject() = default;
  void objectWillChange() { signal_.notify(); }
  ChangeSignal& changeSignal() { return signal_; }

 private:
  ChangeSignal signal_;
};

// A published property of an observable object: setting it notifies the owner.
template <typename T>
class Published {
 public:
  Published(ObservableObject& owner, T initial) : owner_(owner), value_(std::move(initial)) {}
  const T& get() const { return value_; }
  void set(T v) {
    value_ = std::move(v);
    owner_.objectWillChange();
  }
  Binding<T> binding() {
    return Binding<T>([this] { return value_; }, [this](T v) { set(std::move(v)); });
  }

 private:
  ObservableObject& owner_;
  T value_;
};

}  // namespace zorb::ui
