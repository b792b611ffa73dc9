// AsyncStream<T>: values produced over time by one side and awaited one by
// one by a task on the other.
//
// `AsyncStream<T>::make()` returns the stream and its Continuation. The
// producer (any thread: a network callback, a pool job, another task) calls
// `yield(value)` for each value and `finish()` or `finish(error)` at the end.
// The consumer task loops on `co_await stream.next()`, which gives the next
// value or nullopt at the end; after the end, `error()` tells a failure from
// a clean finish. Values yielded before `finish` are all delivered first.
//
// Cancellation: when the consuming task is cancelled, or the stream is
// cancelled or destroyed, `next()` returns nullopt (with no error), buffered
// values are dropped, later yields are refused, and the producer learns it
// through `onTermination` so it can stop its work (close a socket, cancel an
// RPC). `onTermination` runs once, on the thread that ended the stream, with
// `finished` or `cancelled`.
//
// Buffering: unbounded by default; `BufferPolicy::newest(n)` keeps only the
// newest n values waiting (older ones are dropped), for progress-like data
// where only the latest matters.
//
// If every copy of the Continuation is dropped without `finish`, the stream
// fails with an Error of domain "stream": a producer that vanished must not
// look like one that completed.
//
// Threading: the Continuation may be copied and used from any thread; the
// stream itself belongs to one consuming task at a time.
//
// Example:
//   auto [stream, feed] = AsyncStream<Chunk>::make();
//   feed.onTermination([call](StreamTermination) { call->cancel(); });
//   call->onChunk([feed](Chunk c) { feed.yield(std::move(c)); });
//   call->onDone([feed](Result<void> r) { r ? feed.finish() : feed.finish(r.error()); });
//   while (auto chunk = co_await stream.next()) apply(*chunk);
//   if (stream.error()) showFailure(*stream.error());
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/runtime/task.h"

namespace zorb::runtime {

enum class StreamTermination { finished, cancelled };

enum class YieldResult {
  enqueued,    // the value waits for (or went to) the consumer
  dropped,     // the buffer was full: the oldest waiting value was dropped
  terminated,  // the stream has ended: the value was discarded
};

struct BufferPolicy {
  std::size_t limit = 0;  // 0: unbounded

  static BufferPolicy unbounded() { return {}; }
  // Keeps at most `count` (at least 1) waiting values, dropping the oldest.
  static BufferPolicy newest(std::size_t count) { return {count == 0 ? 1 : count}; }
};

namespace detail {

template <class T>
struct StreamState {
  std::mutex mutex;
  std::deque<T> buffer;
  std::size_t limit = 0;
  bool finished = false;   // the producer called finish
  bool cancelled = false;  // the consumer went away
  std::optional<Error> error;
  std::shared_ptr<Wakeup> waiter;
  UniqueFunction<void(StreamTermination)> onTermination;

  static void wake(std::shared_ptr<Wakeup> waiter) {
    if (waiter) Wakeup::firePosted(waiter, false);
  }

  YieldResult yield(T value) {
    std::shared_ptr<Wakeup> next;
    YieldResult result = YieldResult::enqueued;
    {
      std::lock_guard lock(mutex);
      if (finished || cancelled) return YieldResult::terminated;
      buffer.push_back(std::move(value));
      if (limit != 0 && buffer.size() > limit) {
        buffer.pop_front();
        result = YieldResult::dropped;
      }
      next = std::move(waiter);
    }
    wake(std::move(next));
    return result;
  }

  void finish(std::optional<Error> failure) {
    std::shared_ptr<Wakeup> next;
    UniqueFunction<void(StreamTermination)> notify;
    {
      std::lock_guard lock(mutex);
      if (finished || cancelled) return;
      finished = true;
      error = std::move(failure);
      next = std::move(waiter);
      notify = std::move(onTermination);
    }
    if (notify) notify(StreamTermination::finished);
    wake(std::move(next));
  }

  // The consumer ends the stream; `wakeWaiter` is false when the waiting
  // task is itself being destroyed.
  void cancel(bool wakeWaiter) {
    std::shared_ptr<Wakeup> next;
    UniqueFunction<void(StreamTermination)> notify;
    std::deque<T> dropped;
    {
      std::lock_guard lock(mutex);
      if (cancelled) return;
      cancelled = true;
      dropped.swap(buffer);
      next = std::move(waiter);
      if (!finished) notify = std::move(onTermination);
    }
    if (notify) notify(StreamTermination::cancelled);
    if (wakeWaiter) wake(std::move(next));
  }
};

// Shared by the copies of one Continuation; when the last copy goes away
// without finishing, the stream fails rather than looking complete.
template <class T>
struct StreamProducer {
  explicit StreamProducer(std::shared_ptr<StreamState<T>> s) : state(std::move(s)) {}
  ~StreamProducer() { state->finish(Error("stream", "the producer went away without finishing")); }
  StreamProducer(const StreamProducer&) = delete;
  StreamProducer& operator=(const StreamProducer&) = delete;
  std::shared_ptr<StreamState<T>> state;
};

template <class T>
struct NextAwaiter {
  std::shared_ptr<StreamState<T>> state;
  TaskContext* context = nullptr;
  std::uint64_t cancelId = 0;

  bool await_ready() noexcept { return false; }

  template <class P>
  bool await_suspend(std::coroutine_handle<P> h) {
    context = &contextOf(h);
    cancelId = context->onCancel([weak = std::weak_ptr<StreamState<T>>(state)] {
      if (auto s = weak.lock()) s->cancel(true);
    });
    if (cancelId == 0) {
      state->cancel(false);
      return false;
    }
    std::lock_guard lock(state->mutex);
    if (!state->buffer.empty() || state->finished || state->cancelled) return false;
    state->waiter = std::make_shared<Wakeup>();
    state->waiter->handle = h;
    state->waiter->context = sharedContextOf(h);
    return true;
  }

  std::optional<T> await_resume() {
    if (cancelId != 0) context->removeOnCancel(cancelId);
    std::lock_guard lock(state->mutex);
    if (state->cancelled || state->buffer.empty()) return std::nullopt;
    std::optional<T> value(std::move(state->buffer.front()));
    state->buffer.pop_front();
    return value;
  }
};

}  // namespace detail

template <class T>
class AsyncStream {
 public:
  class Continuation {
   public:
    // Hands `value` to the consumer; refused once the stream has ended.
    YieldResult yield(T value) const { return state().yield(std::move(value)); }
    // Ends the stream after the values already yielded. Later calls do nothing.
    void finish() const { state().finish(std::nullopt); }
    void finish(Error error) const { state().finish(std::move(error)); }

    // Sets what to run when the stream ends; runs it at once if it already has.
    // Callbacks should not hold a Continuation of their own stream: it
    // would keep the stream from failing when every other copy is gone.
    void onTermination(UniqueFunction<void(StreamTermination)> fn) const {
      auto& s = state();
      std::optional<StreamTermination> ended;
      {
        std::lock_guard lock(s.mutex);
        if (s.cancelled && !s.finished) {
          ended = StreamTermination::cancelled;
        } else if (s.finished) {
          ended = StreamTermination::finished;
        } else {
          s.onTermination = std::move(fn);
        }
      }
      if (ended) fn(*ended);
    }

    bool isTerminated() const {
      std::lock_guard lock(state().mutex);
      return state().finished || state().cancelled;
    }

   private:
    friend class AsyncStream;
    explicit Continuation(std::shared_ptr<detail::StreamState<T>> state)
        : producer_(std::make_shared<detail::StreamProducer<T>>(std::move(state))) {}
    detail::StreamState<T>& state() const { return *producer_->state; }
    std::shared_ptr<detail::StreamProducer<T>> producer_;
  };

  static std::pair<AsyncStream, Continuation> make(BufferPolicy policy = {}) {
    auto state = std::make_shared<detail::StreamState<T>>();
    state->limit = policy.limit;
    return {AsyncStream(state), Continuation(state)};
  }

  AsyncStream(AsyncStream&&) noexcept = default;
  AsyncStream& operator=(AsyncStream&& other) noexcept {
    if (this != &other) {
      end();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~AsyncStream() { end(); }

  // `co_await stream.next()`: the next value, or nullopt once the stream has
  // finished, failed or been cancelled. One task may wait at a time.
  detail::NextAwaiter<T> next() { return detail::NextAwaiter<T>{state_}; }

  // The failure the producer finished with, once next() has returned nullopt.
  std::optional<Error> error() const {
    std::lock_guard lock(state_->mutex);
    if (state_->cancelled) return std::nullopt;
    return state_->error;
  }

  // Ends the stream from the consumer's side and tells the producer.
  void cancel() { state_->cancel(true); }

 private:
  explicit AsyncStream(std::shared_ptr<detail::StreamState<T>> state) : state_(std::move(state)) {}

  // Dropped by its consumer: a task still waiting in next() is being
  // destroyed with it, so it is not woken.
  void end() {
    if (state_) state_->cancel(false);
  }

  std::shared_ptr<detail::StreamState<T>> state_;
};

}  // namespace zorb::runtime
