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
