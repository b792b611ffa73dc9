// The wait for the answer of a unary call that has already started: `co_await`
// gives its `UnaryResult`.
//
// Inside a runtime task, the task resumes on its own executor, and cancelling
// the task cancels the call (the result then has code canceled, unless the
// answer was already there). In any other coroutine it resumes on the thread
// that delivered the answer. Dropping an unawaited call cancels it. Move-only;
// await it once.
//
//   rpc::UnaryResult<Conversation> r = co_await call;
#pragma once

#include <coroutine>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/rpc/cancelable.h"
#include "platform/rpc/unary_result.h"
#include "platform/runtime/task.h"

namespace zorb::rpc {

template <class Resp>
class UnaryCall {
 public:
  struct State {
    std::mutex mutex;
    std::optional<UnaryResult<Resp>> result;
    std::coroutine_handle<> waiter;
    runtime::Executor* executor = nullptr;

    void complete(UnaryResult<Resp> r) {
      std::coroutine_handle<> resume;
      runtime::Executor* where;
      {
        std::lock_guard lock(mutex);
        result = std::move(r);
        resume = std::exchange(waiter, nullptr);
        where = executor;
      }
      if (!resume) return;
      if (where) {
        where->post([resume] { resume.resume(); });
      } else {
        resume.resume();
      }
    }
  };

  UnaryCall(std::shared_ptr<State> state, Cancelable cancel)
      : state_(std::move(state)), cancel_(std::move(cancel)) {}
  UnaryCall(UnaryCall&& other) noexcept
      : state_(std::move(other.state_)),
        cancel_(std::move(other.cancel_)),
        context_(other.context_),
        cancelId_(other.cancelId_),
        awaited_(other.awaited_) {}
  UnaryCall& operator=(UnaryCall&&) = delete;
  UnaryCall(const UnaryCall&) = delete;
  UnaryCall& operator=(const UnaryCall&) = delete;
  ~UnaryCall() {
    if (state_ && !awaited_) cancel_.cancel();
  }

  void cancel() const { cancel_.cancel(); }

  bool await_ready() const {
    std::lock_guard lock(state_->mutex);
    return state_->result.has_value();
  }

  template <class P>
  bool await_suspend(std::coroutine_handle<P> h) {
    awaited_ = true;
    runtime::Executor* executor = nullptr;
    if constexpr (requires { h.promise().context; }) {
      runtime::TaskContext& context = runtime::detail::contextOf(h);
      executor = &context.executor();
      context_ = &context;
      cancelId_ = context.onCancel([c = cancel_] { c.cancel(); });
      if (cancelId_ == 0) cancel_.cancel();  // the task was already cancelled
    }
    std::lock_guard lock(state_->mutex);
    if (state_->result) return false;
    state_->waiter = h;
    state_->executor = executor;
    return true;
  }

  UnaryResult<Resp> await_resume() {
    awaited_ = true;
    if (context_ && cancelId_ != 0) context_->removeOnCancel(cancelId_);
    std::lock_guard lock(state_->mutex);
    return std::move(*state_->result);
  }

 private:
  std::shared_ptr<State> state_;
  Cancelable cancel_;
  runtime::TaskContext* context_ = nullptr;
  std::uint64_t cancelId_ = 0;
  bool awaited_ = false;
};

}  // namespace zorb::rpc
