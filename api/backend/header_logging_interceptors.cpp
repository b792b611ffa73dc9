/*
 * Logs the headers of outgoing streams, outgoing unary requests and incoming unary responses, and
 * hands each message on unchanged. Every hook writes its entry in a single log call and then calls
 * `next` once. That order matters, because `next` receives the message by move and its headers
 * can't be relied on afterwards.
 */
#include "api/backend/header_lines.h"
#include "api/backend/stream_header_logging_interceptor.h"
#include "api/backend/unary_header_logging_interceptor.h"

namespace zorb::backend {

void StreamHeaderLoggingInterceptor::streamStart(rpc::OutgoingRequest r,
                                                 rpc::Next<rpc::RequestOutcome> next) {
  log_("Server Stream Start:\n" + headerLines(r.headers) + kHeaderLogSeparator, foundation::LogLevel::info);
  next(std::move(r));
}

void UnaryHeaderLoggingInterceptor::unaryRequest(rpc::OutgoingRequest r,
                                                 rpc::Next<rpc::RequestOutcome> next) {
  log_("Outgoing Request:\nURL: " + r.url + "\nHeaders:\n" + headerLines(r.headers) + kHeaderLogSeparator,
       foundation::LogLevel::info);
  next(std::move(r));
}

void UnaryHeaderLoggingInterceptor::unaryResponse(rpc::RawUnaryResult r,
                                                  rpc::Next<rpc::RawUnaryResult> next) {
  log_("Incoming Response:\nHeaders:\n" + headerLines(r.headers) + kHeaderLogSeparator,
       foundation::LogLevel::info);
  next(std::move(r));
}

}  // namespace zorb::backend
