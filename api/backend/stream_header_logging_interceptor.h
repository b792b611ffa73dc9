// StreamHeaderLoggingInterceptor: a diagnostic interceptor that writes the
// headers of each server stream's request ("Server Stream Start:\n", the
// header lines, the separator) at the info level and passes the request on.
// Cookie values are redacted. Not installed by the backend; for debugging.
//
// Threading: any delivery thread; no state.
//
//   config.interceptors.push_back([log] { return std::make_shared<StreamHeaderLoggingInterceptor>(log); });
#pragma once

#include "api/backend/zorb_stream_interceptor.h"

namespace zorb::backend {

class StreamHeaderLoggingInterceptor : public rpc::Interceptor {
 public:
  explicit StreamHeaderLoggingInterceptor(LogLine log) : log_(std::move(log)) {}

  bool interceptsUnary() const override { return false; }
  void streamStart(rpc::OutgoingRequest r, rpc::Next<rpc::RequestOutcome> next) override;

 private:
  LogLine log_;
};

}  // namespace zorb::backend
