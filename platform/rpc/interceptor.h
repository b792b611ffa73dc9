// Interceptors: objects placed between the caller and the transport that see
// each call's outgoing request and messages and its incoming results, and pass
// each of them on, possibly changed.
//
// Every handler receives the event's value and a continuation (`Next`) that it
// must call exactly once with the value to pass on; it may call it later and
// from another thread. A second call of a continuation is ignored; a
// continuation dropped without being called fails the call with code internal.
// Outgoing events run through the interceptors in installation order, incoming
// events in reverse order. Every handler passes its value on unchanged unless
// overridden.
//
// The protocol client makes a fresh set of interceptors for each call from the
// factories it was configured with; an interceptor takes part in streams when
// `interceptsStreams()` and in unary calls when `interceptsUnary()`.
//
//   class CompletionLogger : public rpc::Interceptor {
//     bool interceptsUnary() const override { return false; }
//     void streamIncomingResult(rpc::RawStreamResult r, Next<rpc::RawStreamResult> next) override {
//       if (r.completion()) log("complete");
//       next(std::move(r));
//     }
//   };
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/rpc/headers.h"
#include "platform/rpc/rpc_error.h"
#include "platform/rpc/stream_result.h"
#include "platform/rpc/unary_result.h"

namespace zorb::rpc {

// The continuation of an interceptor handler.
template <class T>
class Next {
 public:
  Next(std::function<void(T)> onValue, std::function<void()> onDropped)
      : state_(std::make_shared<State>(std::move(onValue), std::move(onDropped))) {}

  void operator()(T value) const {
    if (state_->called.exchange(true)) return;
    auto fn = std::move(state_->onValue);
    fn(std::move(value));
  }

 private:
  struct State {
    State(std::function<void(T)> v, std::function<void()> d)
        : onValue(std::move(v)), onDropped(std::move(d)) {}
    ~State() {
      if (!called.load() && onDropped) onDropped();
    }
    std::function<void(T)> onValue;
    std::function<void()> onDropped;
    std::atomic<bool> called{false};
  };
  std::shared_ptr<State> state_;
};

// An outgoing request: its address (host and path), its headers and, for unary
// calls, its body (the serialized message, or the framed message for the raw
// event).
struct OutgoingRequest {
  std::string url;
  Headers headers;
  std::string body;
};

// What a request handler passes on: the request, or an error that fails the call
// without sending it.
using RequestOutcome = std::variant<OutgoingRequest, RpcError>;

struct CallMetrics {
  std::string path;
  Code code = Code::ok;
  std::chrono::steady_clock::duration duration{};
};

class Interceptor {
 public:
  virtual ~Interceptor() = default;

  virtual bool interceptsStreams() const { return true; }
  virtual bool interceptsUnary() const { return true; }

  // Any call, once it has finished and its last result was delivered.
  virtual void responseMetrics(CallMetrics m, Next<CallMetrics> next) { next(std::move(m)); }

  // Streams: the start (no body), each outgoing message, each outgoing framed
  // message, each incoming result with framed message bytes, each incoming
  // result with the message bytes.
  virtual void streamStart(OutgoingRequest r, Next<RequestOutcome> next) { next(std::move(r)); }
  virtual void streamOutgoingMessage(std::string m, Next<std::string> next) { next(std::move(m)); }
  virtual void streamOutgoingRawFrame(std::string f, Next<std::string> next) { next(std::move(f)); }
  virtual void streamIncomingRawResult(RawStreamResult r, Next<RawStreamResult> next) {
    next(std::move(r));
  }
  virtual void streamIncomingResult(RawStreamResult r, Next<RawStreamResult> next) {
    next(std::move(r));
  }

  // Unary calls: the request with its message, the request with the framed
  // message, the response with the framed message, the response with the
  // message.
  virtual void unaryRequest(OutgoingRequest r, Next<RequestOutcome> next) { next(std::move(r)); }
  virtual void unaryRawRequest(OutgoingRequest r, Next<OutgoingRequest> next) { next(std::move(r)); }
  virtual void unaryRawResponse(RawUnaryResult r, Next<RawUnaryResult> next) { next(std::move(r)); }
  virtual void unaryResponse(RawUnaryResult r, Next<RawUnaryResult> next) { next(std::move(r)); }
};

using InterceptorFactory = std::function<std::shared_ptr<Interceptor>()>;

}  // namespace zorb::rpc
