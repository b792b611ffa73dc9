// The awaitable form of a typed unary call: `co_await` gives its `UnaryResult`.
//
// The call starts when the object is made; awaiting it suspends until the answer
// is there (or returns at once when it already is). The coroutine resumes on the
// client's delivery thread. Dropping an unawaited call cancels it. Move-only;
// await it once.
//
//   rpc::UnaryResult<Conversation> r = co_await rpc::unaryAsync<Conversation>(
//       *client, path, rpc::Idempotency::IDEMPOTENCY_UNKNOWN, request, headers);
#pragma once

#include <coroutine>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/rpc/cancelable.h"
#include "platform/rpc/unary_result.h"

namespace zorb::rpc {

template <class Resp>
class UnaryCall {
 public:
  struct State {
    std::mutex mutex;
    std::optional<UnaryResult<Resp>> result;
    std::coroutine_handle<> waiter;

    void complete(UnaryResult<Resp> r) {
      std::coroutine_handle<> resume;
      {
        std::lock_guard lock(mutex);
        result = std::move(r);
        resume = std::exchange(waiter, nullptr);
      }
      if (resume) resume.resume();
    }
  };

  UnaryCall(std::shared_ptr<State> state, Cancelable cancel)
      : state_(std::move(state)), cancel_(std::move(cancel)) {}
  UnaryCall(UnaryCall&&) noexcept = default;
  UnaryCall& operator=(UnaryCall&&) noexcept = default;
  UnaryCall(const UnaryCall&) = delete;
  UnaryCall& operator=(const UnaryCall&) = delete;
  ~UnaryCall() {
    if (state_ && !awaited_) cancel_.cancel();
  }

  // Cancels the call; the awaited result then has code canceled unless the
  // answer was already there.
  void cancel() const { cancel_.cancel(); }

  bool await_ready() const {
    std::lock_guard lock(state_->mutex);
    return state_->result.has_value();
  }
  bool await_suspend(std::coroutine_handle<> h) {
    awaited_ = true;
    std::lock_guard lock(state_->mutex);
    if (state_->result) return false;
    state_->waiter = h;
    return true;
  }
  UnaryResult<Resp> await_resume() {
    awaited_ = true;
    std::lock_guard lock(state_->mutex);
    return std::move(*state_->result);
  }

 private:
  std::shared_ptr<State> state_;
  Cancelable cancel_;
  bool awaited_ = false;
};

}  // namespace zorb::rpc
