// values(publisher): a publisher's values as an AsyncStream, for tasks that
// would rather loop with `co_await next()` than subscribe with a sink.
//
// The stream subscribes at once and keeps the subscription until the stream
// ends; ending it (the consuming task cancelled, the stream dropped)
// unsubscribes. Publishers never finish, so neither does the stream on its
// own.
//
// Threading: values may be sent on any thread; the consuming task receives
// them on its executor.
//
// Example:
//   auto changes = values(store.selectedConversationChanged);
//   while (auto conversation = co_await changes.next()) co_await refresh(*conversation);
#pragma once

#include "platform/runtime/async_stream.h"
#include "platform/runtime/publisher.h"

namespace zorb::runtime {

template <class T>
AsyncStream<T> values(const Publisher<T>& publisher, BufferPolicy policy = {}) {
  auto [stream, feed] = AsyncStream<T>::make(policy);
  Cancellable subscription = publisher.sink([feed = feed](const T& value) { feed.yield(value); });
  feed.onTermination([subscription = std::move(subscription)](StreamTermination) mutable { subscription.cancel(); });
  return std::move(stream);
}

}  // namespace zorb::runtime
