// LoadingState: the state of one fetch that a screen shows or a manager
// publishes: loaded with a value, loading (with the value already in hand,
// or none on a first load), failed with an error, or empty (nothing to
// show, or nothing fetched yet). Holders switch over it.
//
// Plain value; any thread.
//
//   LoadingState<std::vector<TaskWithSchedule>> state = LoadingState<...>::loading();
//   if (const auto* tasks = state.loadedValue()) show(*tasks);
#pragma once

#include <optional>
#include <utility>
#include <variant>

#include "platform/runtime/result.h"

namespace zorb::shell::tasks {

template <class T>
class LoadingState {
 public:
  struct Loaded {
    T value;
  };
  struct Loading {
    std::optional<T> value;
  };
  struct Failed {
    Error error;
  };
  struct Empty {};

  static LoadingState loaded(T value) { return LoadingState(Loaded{std::move(value)}); }
  static LoadingState loading(std::optional<T> value = std::nullopt) { return LoadingState(Loading{std::move(value)}); }
  static LoadingState failed(Error error) { return LoadingState(Failed{std::move(error)}); }
  static LoadingState empty() { return LoadingState(Empty{}); }

  bool isLoading() const { return std::holds_alternative<Loading>(state_); }
  bool isLoaded() const { return std::holds_alternative<Loaded>(state_); }
  bool isEmpty() const { return std::holds_alternative<Empty>(state_); }
  const T* loadedValue() const {
    const auto* l = std::get_if<Loaded>(&state_);
    return l ? &l->value : nullptr;
  }
  // The loaded value, a loading state's value in hand, else none.
  std::optional<T> valueInHand() const {
    if (const auto* l = std::get_if<Loaded>(&state_)) return l->value;
    if (const auto* l = std::get_if<Loading>(&state_)) return l->value;
    return std::nullopt;
  }
  const std::variant<Loading, Loaded, Failed, Empty>& state() const { return state_; }

 private:
  template <class S>
  explicit LoadingState(S s) : state_(std::move(s)) {}
  std::variant<Loading, Loaded, Failed, Empty> state_;
};

}  // namespace zorb::shell::tasks
