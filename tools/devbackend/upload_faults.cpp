#include "tools/devbackend/upload_faults.h"

#include <utility>

#include "tools/devbackend/call_plan.h"

namespace zorb::devbackend {

void UploadFaults::refuseNext(int count, std::string text) {
  std::lock_guard lock(mutex_);
  refusals_ = count > 0 ? count : 0;
  refusalText_ = std::move(text);
}

void UploadFaults::stallNext(int count) {
  std::lock_guard lock(mutex_);
  stalls_ = count > 0 ? count : 0;
}

void UploadFaults::holdNext(int count) {
  std::lock_guard lock(mutex_);
  holds_ = count > 0 ? count : 0;
  holding_ = std::make_shared<std::atomic<bool>>(true);
}

void UploadFaults::release() {
  std::lock_guard lock(mutex_);
  if (holding_) holding_->store(false);
}

std::function<bool()> UploadFaults::takeHold() {
  std::lock_guard lock(mutex_);
  if (holds_ <= 0 || !holding_) return {};
  --holds_;
  return [holding = holding_] { return holding->load(); };
}

std::optional<CallPlan> UploadFaults::take() {
  std::lock_guard lock(mutex_);
  if (refusals_ > 0) {
    --refusals_;
    ++taken_;
    return CallPlan::failure(grpc::StatusCode::INVALID_ARGUMENT, refusalText_);
  }
  if (stalls_ > 0) {
    --stalls_;
    ++taken_;
    CallPlan plan;
    plan.fault = Fault{.kind = Fault::Kind::stall, .after = 0};
    return plan;
  }
  return std::nullopt;
}

int UploadFaults::taken() const {
  std::lock_guard lock(mutex_);
  return taken_;
}

}  // namespace zorb::devbackend
