// The wait for the answer of a unary call that has already started: `co_await`
// gives its `RawUnaryResult` (the typed calls decode it into the response type).
//
// Inside a runtime task, the task resumes on its own executor, and cancelling
// the task cancels the call (the result then has code canceled, unless the
// answer was already there). An answer that arrives once the task's executor
// is gone is dropped. In any other coroutine it resumes on the thread that
// delivered the answer. Dropping the call before its answer was taken (unawaited,
// or with the awaiting task destroyed while it waits) cancels it. Move-only;
// await it once.
//
// Not a template, so that each response type of the typed calls adds only its
// decoding, not another copy of this machinery.
//
//   rpc::UnaryCall call = rpc::UnaryCall::start(client, path, level, bytes, headers);
//   rpc::RawUnaryResult r = co_await call;
#pragma once

#include <coroutine>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rpc/cancelable.h"
#include "platform/rpc/protocol_client.h"
#include "platform/rpc/unary_result.h"
#include "platform/runtime/task.h"

namespace zorb::rpc {

class UnaryCall {
 public:
  // Starts the call at once: `client.unaryChecked(...)` with a check,
  // `client.unary(...)` without; the answer waits in the call.
  static UnaryCall start(ProtocolClient& client, std::string_view path, Idempotency idempotency,
                         std::string requestBytes, Headers headers,
                         ProtocolClient::ReplyCheck check = nullptr);
  // A call that failed before it could start: awaiting it gives `error` at once.
  static UnaryCall failed(RpcError error);

  UnaryCall(UnaryCall&& other) noexcept;
  UnaryCall& operator=(UnaryCall&&) = delete;
  UnaryCall(const UnaryCall&) = delete;
  UnaryCall& operator=(const UnaryCall&) = delete;
  ~UnaryCall();

  void cancel() const { cancel_.cancel(); }

  bool await_ready() const;

  template <class P>
  bool await_suspend(std::coroutine_handle<P> h) {
    if constexpr (requires { h.promise().context; }) {
      return suspend(h, runtime::detail::sharedContextOf(h));
    } else {
      return suspend(h, nullptr);
    }
  }

  RawUnaryResult await_resume();

 private:
  struct State;
  UnaryCall(std::shared_ptr<State> state, Cancelable cancel);
  // Registers the waiter: a task (with its context) or another coroutine.
  // False when the answer is already there.
  bool suspend(std::coroutine_handle<> h, std::shared_ptr<runtime::TaskContext> context);

  std::shared_ptr<State> state_;
  Cancelable cancel_;
  runtime::TaskContext* context_ = nullptr;
  std::uint64_t cancelId_ = 0;
  bool taken_ = false;  // the answer went to the awaiting coroutine
};

}  // namespace zorb::rpc
