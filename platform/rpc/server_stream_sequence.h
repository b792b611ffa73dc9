// A server stream of typed messages whose results are read one by one from a
// coroutine: `co_await stream->next()` gives the next result, or nothing once
// the stream has ended (after its completion, or after `cancel`).
//
// Results are buffered until read (a server stream of this app is one answer,
// so the buffer is bounded by what the server sends for one request). One reader
// at a time; `send` and `cancel` may be called from any thread. The awaiting
// coroutine resumes on the thread that delivered the result, or inline when a
// result is already buffered. Dropping the handle cancels the stream.
//
//   auto s = rpc::serverStreamSequence<Req, Resp>(*client, path, headers);
//   s->send(request);
//   while (auto r = co_await s->next()) { ... }
#pragma once

#include <coroutine>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/rpc/server_stream.h"

namespace zorb::rpc {

template <class Req, class Resp>
class ServerStreamSequence {
  struct Queue {
    std::mutex mutex;
    std::deque<StreamResult<Resp>> items;
    bool ended = false;
    std::coroutine_handle<> waiter;
  };

 public:
  static std::shared_ptr<ServerStreamSequence> open(ProtocolClient& client, std::string_view path,
                                                    Headers headers) {
    auto queue = std::make_shared<Queue>();
    auto stream = ServerStream<Req, Resp>::open(
        client, path, std::move(headers), [queue](StreamResult<Resp> r) {
          std::coroutine_handle<> resume;
          {
            std::lock_guard lock(queue->mutex);
            if (queue->ended) return;
            if (r.completion()) queue->ended = true;
            queue->items.push_back(std::move(r));
            resume = std::exchange(queue->waiter, nullptr);
          }
          if (resume) resume.resume();
        });
    return std::shared_ptr<ServerStreamSequence>(new ServerStreamSequence(std::move(stream), queue));
  }

  ~ServerStreamSequence() { cancel(); }

  std::optional<RpcError> send(const Req& request) const { return stream_.send(request); }

  // Ends the stream: the call is cancelled and a pending or later `next` gives
  // nothing.
  void cancel() {
    stream_.cancel();
    std::coroutine_handle<> resume;
    {
      std::lock_guard lock(queue_->mutex);
      queue_->ended = true;
      queue_->items.clear();
      resume = std::exchange(queue_->waiter, nullptr);
    }
    if (resume) resume.resume();
  }

  class NextAwaiter {
   public:
    explicit NextAwaiter(std::shared_ptr<Queue> q) : queue_(std::move(q)) {}
    bool await_ready() { return false; }
    bool await_suspend(std::coroutine_handle<> h) {
      std::lock_guard lock(queue_->mutex);
      if (!queue_->items.empty() || queue_->ended) return false;
      queue_->waiter = h;
      return true;
    }
    std::optional<StreamResult<Resp>> await_resume() {
      std::lock_guard lock(queue_->mutex);
      if (queue_->items.empty()) return std::nullopt;
      auto r = std::move(queue_->items.front());
      queue_->items.pop_front();
      return r;
    }

   private:
    std::shared_ptr<Queue> queue_;
  };

  NextAwaiter next() { return NextAwaiter(queue_); }

 private:
  ServerStreamSequence(ServerStream<Req, Resp> s, std::shared_ptr<Queue> q)
      : stream_(std::move(s)), queue_(std::move(q)) {}

  ServerStream<Req, Resp> stream_;
  std::shared_ptr<Queue> queue_;
};

}  // namespace zorb::rpc
