// The wait for the answer of a unary call that has already started: `co_await`
// gives its `UnaryResult`.
//
// Inside a runtime task, the task resumes on its own executor, and cancelling
// the task cancels the call (the result then has code canceled, unless the
// answer was already there). An answer that arrives once the task's executor
// is gone is dropped. In any other coroutine it resumes on the thread that
// delivered the answer. Dropping the call before its answer was taken (unawaited,
// or with the awaiting task destroyed while it waits) cancels it. Move-only;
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
    // Who waits: a runtime task (through its wake-up) or another coroutine.
    std::shared_ptr<runtime::detail::Wakeup> wakeup;
    std::coroutine_handle<> waiter;

    void complete(UnaryResult<Resp> r) {
      std::shared_ptr<runtime::detail::Wakeup> wake;
      std::coroutine_handle<> resume;
      {
        std::lock_guard lock(mutex);
        result = std::move(r);
        wake = std::move(wakeup);
        resume = std::exchange(waiter, nullptr);
      }
      if (wake) {
        runtime::detail::Wakeup::firePosted(wake, false);
      } else if (resume) {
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
        taken_(other.taken_) {}
  UnaryCall& operator=(UnaryCall&&) = delete;
  UnaryCall(const UnaryCall&) = delete;
  UnaryCall& operator=(const UnaryCall&) = delete;
  ~UnaryCall() {
    if (!state_ || taken_) return;
    // Destroyed before its answer was taken: nobody waits any more.
    {
      std::lock_guard lock(state_->mutex);
      state_->wakeup.reset();
      state_->waiter = nullptr;
    }
    cancel_.cancel();
  }

  void cancel() const { cancel_.cancel(); }

  bool await_ready() const {
    std::lock_guard lock(state_->mutex);
    return state_->result.has_value();
  }

  template <class P>
  bool await_suspend(std::coroutine_handle<P> h) {
    std::shared_ptr<runtime::detail::Wakeup> wakeup;
    if constexpr (requires { h.promise().context; }) {
      auto context = runtime::detail::sharedContextOf(h);
      wakeup = std::make_shared<runtime::detail::Wakeup>();
      wakeup->handle = h;
      wakeup->context = context;
      context_ = context.get();
      cancelId_ = context->onCancel([c = cancel_] { c.cancel(); });
      if (cancelId_ == 0) cancel_.cancel();  // the task was already cancelled
    }
    std::lock_guard lock(state_->mutex);
    if (state_->result) return false;
    if (wakeup) {
      state_->wakeup = std::move(wakeup);
    } else {
      state_->waiter = h;
    }
    return true;
  }

  UnaryResult<Resp> await_resume() {
    taken_ = true;
    if (context_ && cancelId_ != 0) context_->removeOnCancel(cancelId_);
    std::lock_guard lock(state_->mutex);
    return std::move(*state_->result);
  }

 private:
  std::shared_ptr<State> state_;
  Cancelable cancel_;
  runtime::TaskContext* context_ = nullptr;
  std::uint64_t cancelId_ = 0;
  bool taken_ = false;  // the answer went to the awaiting coroutine
};

}  // namespace zorb::rpc
