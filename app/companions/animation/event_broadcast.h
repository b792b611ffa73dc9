// EventBroadcast<T>: an unbounded event stream that every listener reads in
// full from the moment it subscribes.
//
// `subscribe()` returns a fresh AsyncStream for one listener task; `send`
// hands the value to every live subscription and never blocks; `finish`
// ends them all. A subscription whose consumer went away is forgotten.
//
// Threading: every method may be called from any thread.
//   EventBroadcast<int> events;
//   auto stream = events.subscribe();
//   events.send(1);  // `co_await stream.next()` gives 1
#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include "platform/runtime/async_stream.h"

namespace zorb::companions {

template <class T>
class EventBroadcast {
 public:
  EventBroadcast() = default;
  EventBroadcast(const EventBroadcast&) = delete;
  EventBroadcast& operator=(const EventBroadcast&) = delete;
  ~EventBroadcast() { finish(); }

  runtime::AsyncStream<T> subscribe() {
    auto [stream, feed] = runtime::AsyncStream<T>::make();
    std::lock_guard lock(mutex_);
    if (finished_) {
      feed.finish();
    } else {
      feeds_.push_back(std::move(feed));
    }
    return std::move(stream);
  }

  void send(const T& value) {
    std::lock_guard lock(mutex_);
    std::erase_if(feeds_, [](const auto& feed) { return feed.isTerminated(); });
    for (auto& feed : feeds_) feed.yield(value);
  }

  void finish() {
    std::lock_guard lock(mutex_);
    finished_ = true;
    for (auto& feed : feeds_) feed.finish();
    feeds_.clear();
  }

 private:
  std::mutex mutex_;
  bool finished_ = false;
  std::vector<typename runtime::AsyncStream<T>::Continuation> feeds_;
};

}  // namespace zorb::companions
