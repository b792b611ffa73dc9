/*
 * Runs posted jobs on a fixed set of worker threads that share one queue, mutex and condition
 * variable. Delayed jobs wait on the main loop and enter the same queue when due. Stopping refuses
 * new jobs, joins the workers, and only then destroys what was left queued.
 */
#include "platform/runtime/thread_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace zorb::runtime {

namespace {
thread_local const void* currentPool = nullptr;
}

struct ThreadPool::Shared {
  std::mutex mutex;
  std::condition_variable wakeup;
  std::deque<Job> queue;
  bool stopping = false;
  // Whether `stop` has begun (it runs once).
  bool stopped = false;
  std::vector<std::thread> threads;

  void enqueue(Job job) {
    {
      std::lock_guard lock(mutex);
      // A refused job is destroyed with the parameter, after the lock is released.
      if (stopping) return;
      queue.push_back(std::move(job));
    }
    wakeup.notify_one();
  }

  void work() {
    currentPool = this;
    for (;;) {
      // Declared anew each round, so a finished job and its captures are destroyed before the
      // thread waits again, with the mutex free.
      Job job;
      {
        std::unique_lock lock(mutex);
        wakeup.wait(lock, [&] { return stopping || !queue.empty(); });
        if (stopping) return;
        job = std::move(queue.front());
        queue.pop_front();
      }
      job();
    }
  }
};

ThreadPool::ThreadPool(std::size_t threadCount, MainLoop& mainLoop)
    : mainLoop_(mainLoop), shared_(std::make_shared<Shared>()) {
  // With no thread, posted jobs would never start.
  if (threadCount == 0) threadCount = 1;
  shared_->threads.reserve(threadCount);
  for (std::size_t i = 0; i < threadCount; ++i) {
    shared_->threads.emplace_back([shared = shared_.get()] { shared->work(); });
  }
}

ThreadPool::~ThreadPool() { stop(); }

void ThreadPool::stop() {
  std::deque<Job> dropped;
  {
    std::lock_guard lock(shared_->mutex);
    // A second caller returns here at once, without waiting for the joins.
    if (shared_->stopped) return;
    shared_->stopped = true;
  }
  closeLink();
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    dropped.swap(shared_->queue);
  }
  shared_->wakeup.notify_all();
  for (auto& thread : shared_->threads) thread.join();
  // Destroyed with the mutex free, since the destructor of a captured object may post to this
  // pool, which locks it.
  dropped.clear();
  // No pool thread runs now: the tasks spawned here that have not finished
  // are freed on this thread.
  freeStrandedTasks();
}

void ThreadPool::post(Job job) { shared_->enqueue(std::move(job)); }

void ThreadPool::postAfter(Clock::Duration delay, Job job) { postAfterWithdrawable(delay, std::move(job)); }

DelayedJob ThreadPool::postAfterWithdrawable(Clock::Duration delay, Job job) {
  // Timed on the main loop; a pool gone by then drops the job.
  return mainLoop_.postAfterWithdrawable(delay, [weak = std::weak_ptr<Shared>(shared_), job = std::move(job)]() mutable {
    if (auto shared = weak.lock()) shared->enqueue(std::move(job));
  });
}

bool ThreadPool::isCurrent() const { return currentPool == shared_.get(); }

Clock& ThreadPool::clock() const { return mainLoop_.clock(); }

std::size_t ThreadPool::threadCount() const { return shared_->threads.size(); }

}  // namespace zorb::runtime
