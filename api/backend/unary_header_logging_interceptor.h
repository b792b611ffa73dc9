// UnaryHeaderLoggingInterceptor: a diagnostic interceptor that writes the URL
// and headers of each unary request and the headers of each unary response at
// the info level, and passes both on unchanged. Cookie values are redacted.
// Not installed by the backend; for debugging.
//
// Threading: any delivery thread; no state.
//
//   config.interceptors.push_back([log] { return std::make_shared<UnaryHeaderLoggingInterceptor>(log); });
#pragma once

#include "api/backend/zorb_stream_interceptor.h"

namespace zorb::backend {

class UnaryHeaderLoggingInterceptor : public rpc::Interceptor {
 public:
  explicit UnaryHeaderLoggingInterceptor(LogLine log) : log_(std::move(log)) {}

  bool interceptsStreams() const override { return false; }
  void unaryRequest(rpc::OutgoingRequest r, rpc::Next<rpc::RequestOutcome> next) override;
  void unaryResponse(rpc::RawUnaryResult r, rpc::Next<rpc::RawUnaryResult> next) override;

 private:
  LogLine log_;
};

}  // namespace zorb::backend
