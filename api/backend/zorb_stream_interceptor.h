// ZorbStreamInterceptor: the interceptor the backend installs on every call.
// It passes everything on unchanged and, when a server stream completes (with
// or without an error), writes "--- stream result: Complete! " and the current
// UTC time ("2025-01-31 14:05:09 +0000") at the success level. Unary calls
// are not intercepted.
//
// Threading: handlers run on the RPC client's delivery threads; no state.
// Ownership: the protocol client makes one per call through `factory`.
//
//   config.interceptors.push_back(ZorbStreamInterceptor::factory(log, clock));
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/foundation/log_level.h"
#include "platform/rpc/interceptor.h"

namespace zorb::backend {

using LogLine = std::function<void(std::string_view, foundation::LogLevel)>;
using WallClock = std::function<std::chrono::system_clock::time_point()>;

class ZorbStreamInterceptor : public rpc::Interceptor {
 public:
  ZorbStreamInterceptor(LogLine log, WallClock now) : log_(std::move(log)), now_(std::move(now)) {}

  static rpc::InterceptorFactory factory(LogLine log, WallClock now);

  bool interceptsUnary() const override { return false; }
  void streamIncomingResult(rpc::RawStreamResult r, rpc::Next<rpc::RawStreamResult> next) override;

 private:
  LogLine log_;
  WallClock now_;
};

// "yyyy-MM-dd HH:mm:ss +0000" in UTC.
std::string formatUtcDateTime(std::chrono::system_clock::time_point when);

}  // namespace zorb::backend
