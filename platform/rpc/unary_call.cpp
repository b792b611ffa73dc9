#include "platform/rpc/unary_call.h"

#include <mutex>
#include <optional>
#include <utility>

namespace zorb::rpc {

struct UnaryCall::State {
  std::mutex mutex;
  std::optional<RawUnaryResult> result;
  // Who waits: a runtime task (through its wake-up) or another coroutine.
  std::shared_ptr<runtime::detail::Wakeup> wakeup;
  std::coroutine_handle<> waiter;

  void complete(RawUnaryResult r) {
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

UnaryCall UnaryCall::start(ProtocolClient& client, std::string_view path, Idempotency idempotency,
                           std::string requestBytes, Headers headers,
                           ProtocolClient::ReplyCheck check) {
  auto state = std::make_shared<State>();
  auto done = [state](RawUnaryResult r) { state->complete(std::move(r)); };
  Cancelable c = check ? client.unaryChecked(path, idempotency, std::move(requestBytes),
                                             std::move(headers), std::move(check), std::move(done))
                       : client.unary(path, idempotency, std::move(requestBytes),
                                      std::move(headers), std::move(done));
  return UnaryCall(std::move(state), std::move(c));
}

UnaryCall UnaryCall::failed(RpcError error) {
  auto state = std::make_shared<State>();
  state->result = RawUnaryResult::failure(std::move(error));
  return UnaryCall(std::move(state), Cancelable());
}

UnaryCall::UnaryCall(std::shared_ptr<State> state, Cancelable cancel)
    : state_(std::move(state)), cancel_(std::move(cancel)) {}

UnaryCall::UnaryCall(UnaryCall&& other) noexcept
    : state_(std::move(other.state_)),
      cancel_(std::move(other.cancel_)),
      context_(other.context_),
      cancelId_(other.cancelId_),
      taken_(other.taken_) {}

UnaryCall::~UnaryCall() {
  if (!state_ || taken_) return;
  // Destroyed before its answer was taken: nobody waits any more.
  {
    std::lock_guard lock(state_->mutex);
    state_->wakeup.reset();
    state_->waiter = nullptr;
  }
  cancel_.cancel();
}

bool UnaryCall::await_ready() const {
  std::lock_guard lock(state_->mutex);
  return state_->result.has_value();
}

bool UnaryCall::suspend(std::coroutine_handle<> h, std::shared_ptr<runtime::TaskContext> context) {
  std::shared_ptr<runtime::detail::Wakeup> wakeup;
  if (context) {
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

RawUnaryResult UnaryCall::await_resume() {
  taken_ = true;
  if (context_ && cancelId_ != 0) context_->removeOnCancel(cancelId_);
  std::lock_guard lock(state_->mutex);
  return std::move(*state_->result);
}

}  // namespace zorb::rpc
