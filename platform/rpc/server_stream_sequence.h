// A server stream of typed messages whose results a task reads one by one:
// `co_await stream->next()` gives the next result, or nothing once the stream
// has ended.
//
// Built on the runtime's AsyncStream: the completion is the last result, after
// which `next` gives nothing; cancelling the reading task, calling `cancel`, or
// dropping the handle ends the sequence without an error and cancels the call.
// Results wait in the sequence until read. One reading task at a time; `send`
// and `cancel` may be called from any thread.
//
//   auto s = rpc::serverStreamSequence<Req, Resp>(*client, path, headers);
//   if (auto err = s->send(request)) co_return fail(*err);
//   while (auto r = co_await s->next()) { ... }
#pragma once

#include <memory>
#include <optional>

#include "platform/rpc/server_stream.h"
#include "platform/runtime/async_stream.h"

namespace zorb::rpc {

template <class Req, class Resp>
class ServerStreamSequence {
 public:
  static std::shared_ptr<ServerStreamSequence> open(ProtocolClient& client, std::string_view path,
                                                    Headers headers) {
    auto [results, feed] = runtime::AsyncStream<StreamResult<Resp>>::make();
    auto stream = ServerStream<Req, Resp>::open(
        client, path, std::move(headers), [feed = feed](StreamResult<Resp> r) mutable {
          const bool last = r.completion() != nullptr;
          feed.yield(std::move(r));
          if (last) feed.finish();
        });
    feed.onTermination([raw = std::weak_ptr<RawServerStream>(stream.raw())](
                           runtime::StreamTermination why) {
      if (why == runtime::StreamTermination::cancelled) {
        if (auto s = raw.lock()) s->cancel();
      }
    });
    return std::shared_ptr<ServerStreamSequence>(
        new ServerStreamSequence(std::move(stream), std::move(results)));
  }

  ~ServerStreamSequence() { stream_.cancel(); }

  std::optional<RpcError> send(const Req& request) const { return stream_.send(request); }

  // Ends the sequence and cancels the call.
  void cancel() {
    results_.cancel();
    stream_.cancel();
  }

  // `co_await next()`: the next result, or nullopt at the end.
  auto next() { return results_.next(); }

 private:
  ServerStreamSequence(ServerStream<Req, Resp> s, runtime::AsyncStream<StreamResult<Resp>> r)
      : stream_(std::move(s)), results_(std::move(r)) {}

  ServerStream<Req, Resp> stream_;
  runtime::AsyncStream<StreamResult<Resp>> results_;
};

}  // namespace zorb::rpc
