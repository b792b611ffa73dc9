// AsyncMutex: mutual exclusion for tasks. A task that finds the mutex held
// suspends (it does not block its thread) and resumes once the holder lets
// go, in the order the tasks asked.
//
// For operations that await remote calls and must not overlap with another
// run of themselves (creating an account, refreshing a token): plain mutexes
// cannot be held across a co_await, and an actor interleaves at each one.
//
// `co_await mutex.lock()` gives the held lock, or Error::cancelled() when the
// task was cancelled before its turn came (a turn that arrives after the
// cancellation is passed on to the next waiter). The lock lets go when it is
// destroyed or `unlock()`ed; it may outlive the AsyncMutex object.
//
// Threading: any thread; waiters resume on their own executors.
//
// Example:
//   Task<Result<Credentials>> fetch() {
//     auto held = co_await mutex_.lock();
//     if (!held) co_return held.error();
//     co_return co_await fetchOnce();   // one run at a time
//   }
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/runtime/completion.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::runtime {

class AsyncMutex {
  struct Waiter {
    std::optional<Completion<bool>> wake;
    bool granted = false;  // the mutex was handed to this waiter
    bool gone = false;     // the waiter stopped waiting (cancelled)
  };

  struct State {
    std::mutex mutex;
    bool locked = false;
    std::deque<std::shared_ptr<Waiter>> waiters;

    // Hands the mutex to the first waiter still waiting, or frees it.
    void release() {
      std::shared_ptr<Waiter> next;
      {
        std::lock_guard lock(mutex);
        while (!waiters.empty()) {
          auto w = std::move(waiters.front());
          waiters.pop_front();
          if (w->gone) continue;
          w->granted = true;
          next = std::move(w);
          break;
        }
        if (!next) locked = false;
      }
      if (next) (*next->wake)(true);
    }
  };

 public:
  class [[nodiscard]] Lock {
   public:
    Lock(Lock&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
    Lock& operator=(Lock&& other) noexcept {
      if (this != &other) {
        unlock();
        state_ = std::exchange(other.state_, nullptr);
      }
      return *this;
    }
    ~Lock() { unlock(); }

    // Lets go of the mutex; a second call does nothing.
    void unlock() {
      if (auto s = std::exchange(state_, nullptr)) s->release();
    }

   private:
    friend class AsyncMutex;
    explicit Lock(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  AsyncMutex() = default;
  AsyncMutex(const AsyncMutex&) = delete;
  AsyncMutex& operator=(const AsyncMutex&) = delete;

  // The lock when the mutex is free now; nothing otherwise.
  std::optional<Lock> tryLock() {
    std::lock_guard lock(state_->mutex);
    if (state_->locked) return std::nullopt;
    state_->locked = true;
    return Lock(state_);
  }

  // Waits for the mutex; see the header comment.
  Task<Result<Lock>> lock() {
    auto state = state_;
    if (auto now = tryLock()) co_return std::move(*now);
    auto waiter = std::make_shared<Waiter>();
    // Lives in this frame: when the task is destroyed while it waits (its
    // executor went away), the waiter leaves the queue, and a turn already
    // handed to it goes on to the next waiter rather than being lost.
    WaitGuard guard{state, waiter};
    auto wait = awaitCompletion<bool>(
        [state, waiter](Completion<bool> wake) {
          std::unique_lock lock(state->mutex);
          if (!state->locked) {  // freed before this waiter was queued
            state->locked = true;
            waiter->granted = true;
            lock.unlock();
            wake(true);
            return;
          }
          waiter->wake.emplace(std::move(wake));
          state->waiters.push_back(waiter);
        },
        [state, waiter] {
          std::lock_guard lock(state->mutex);
          waiter->gone = true;
        });
    std::optional<bool> woke = co_await wait;
    const bool granted = guard.finish();
    if (granted && woke) co_return Lock(state);
    if (granted) state->release();  // the turn came after the cancellation
    co_return Error::cancelled();
  }

 private:
  // Ends one waiter's wait exactly once, from the awaiting task or from the
  // destruction of its frame.
  struct WaitGuard {
    std::shared_ptr<State> state;
    std::shared_ptr<Waiter> waiter;
    bool finished = false;

    WaitGuard(std::shared_ptr<State> s, std::shared_ptr<Waiter> w)
        : state(std::move(s)), waiter(std::move(w)) {}
    WaitGuard(const WaitGuard&) = delete;
    WaitGuard& operator=(const WaitGuard&) = delete;

    // Marks the waiter gone and says whether the mutex had been handed to it.
    bool finish() {
      finished = true;
      std::lock_guard lock(state->mutex);
      waiter->gone = true;
      std::erase(state->waiters, waiter);
      return waiter->granted;
    }
    ~WaitGuard() {
      if (!finished && finish()) state->release();
    }
  };

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace zorb::runtime
