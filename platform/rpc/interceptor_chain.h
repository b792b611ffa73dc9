// Runs one event of a call through its interceptors.
//
// Holds the interceptors made for one call. Each `run*` passes the value through
// the handlers in order (outgoing) or in reverse (incoming) and hands the result
// to `done`; when a handler drops its continuation, `dropped` runs instead.
// Request events stop at the first handler that passes an error.
// Safe to use from any thread; the chain itself is immutable.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rpc/interceptor.h"

namespace zorb::rpc {

class InterceptorChain {
 public:
  InterceptorChain() = default;
  // Makes one interceptor per factory, keeping those that take part in streams
  // (`forStreams`) or in unary calls.
  InterceptorChain(const std::vector<InterceptorFactory>& factories, bool forStreams);

  bool empty() const { return list_->empty(); }

  template <class T>
  using Handler = void (Interceptor::*)(T, Next<T>);
  using RequestHandler = void (Interceptor::*)(OutgoingRequest, Next<RequestOutcome>);

  template <class T>
  void run(Handler<T> handler, bool outgoing, T value, std::function<void(T)> done,
           std::function<void()> dropped) const {
    step<T>(list_, handler, outgoing, 0, std::move(value), std::move(done), std::move(dropped));
  }

  void runRequest(RequestHandler handler, OutgoingRequest request,
                  std::function<void(RequestOutcome)> done, std::function<void()> dropped) const;

 private:
  using List = std::vector<std::shared_ptr<Interceptor>>;

  template <class T>
  static void step(std::shared_ptr<const List> list, Handler<T> handler, bool outgoing,
                   std::size_t i, T value, std::function<void(T)> done,
                   std::function<void()> dropped) {
    if (i == list->size()) {
      done(std::move(value));
      return;
    }
    Interceptor& it = *(*list)[outgoing ? i : list->size() - 1 - i];
    Next<T> next(
        [list, handler, outgoing, i, done, dropped](T v) mutable {
          step<T>(std::move(list), handler, outgoing, i + 1, std::move(v), std::move(done),
                  std::move(dropped));
        },
        dropped);
    (it.*handler)(std::move(value), std::move(next));
  }

  static void stepRequest(std::shared_ptr<const List> list, RequestHandler handler, std::size_t i,
                          OutgoingRequest request, std::function<void(RequestOutcome)> done,
                          std::function<void()> dropped);

  std::shared_ptr<const List> list_ = std::make_shared<const List>();
};

// The gRPC framing of one message: a flag byte (0, uncompressed), the length as
// four big-endian bytes, then the message.
std::string frameMessage(const std::string& message);
// The message inside a frame; nullopt when the frame is malformed or compressed.
std::optional<std::string> unframeMessage(const std::string& frame);

}  // namespace zorb::rpc
