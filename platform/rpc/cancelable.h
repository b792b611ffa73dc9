// The cancel handle of a unary call.
//
// Copies share one call; `cancel()` may be called from any thread, any number of
// times: the first call cancels, later ones do nothing. A default-constructed
// handle cancels nothing. Dropping the handle does not cancel the call.
//
//   rpc::Cancelable c = client.unary(path, level, bytes, headers, done);
//   c.cancel();   // `done` then receives Code::canceled, unless already answered
#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace zorb::rpc {

class Cancelable {
 public:
  Cancelable() = default;
  explicit Cancelable(std::function<void()> onCancel)
      : state_(std::make_shared<State>(std::move(onCancel))) {}

  void cancel() const {
    if (state_ && !state_->fired.exchange(true)) {
      auto fn = std::move(state_->onCancel);
      if (fn) fn();
    }
  }

 private:
  struct State {
    explicit State(std::function<void()> fn) : onCancel(std::move(fn)) {}
    std::function<void()> onCancel;
    std::atomic<bool> fired{false};
  };
  std::shared_ptr<State> state_;
};

}  // namespace zorb::rpc
