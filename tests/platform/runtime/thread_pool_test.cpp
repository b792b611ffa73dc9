/*
 * Checks that a thread pool runs jobs off the loop's thread, sends replies back to the loop, takes
 * its delays from the loop's clock and drops unstarted jobs when it stops. Tests that call run
 * need a job to stop the loop, while those on a virtual clock step it by hand. Latches, a mutex
 * and weak pointers make the timing between threads and the freeing of jobs visible.
 */
#include "platform/runtime/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>

namespace zorb::runtime {
namespace {

using namespace std::chrono_literals;

TEST(ThreadPoolTest, WorkRunsOffTheLoopAndRepliesOnIt) {
  MainLoop loop;
  ThreadPool pool(2, loop);
  std::thread::id workThread;
  bool workOnPool = false;
  int reply = 0;
  pool.postWithReply(
      [&] {
        workThread = std::this_thread::get_id();
        workOnPool = pool.isCurrent() && !loop.isCurrent();
        return 41;
      },
      [&](int value) {
        EXPECT_TRUE(loop.isCurrent());
        reply = value + 1;
        // run returns only because the reply stops the loop. The reply runs on this thread inside
        // run, so reply needs no lock: 41 + 1 = 42.
        loop.stop();
      });
  loop.run();
  EXPECT_EQ(reply, 42);
  EXPECT_TRUE(workOnPool);
  EXPECT_NE(workThread, std::this_thread::get_id());
  EXPECT_FALSE(pool.isCurrent());
}

TEST(ThreadPoolTest, JobsFromSeveralThreadsAllReachTheLoop) {
  MainLoop loop;
  ThreadPool pool(4, loop);
  constexpr int kJobs = 400;
  int delivered = 0;
  for (int i = 0; i < kJobs; ++i) {
    pool.post([&] {
      loop.async([&] {
        // A plain int is enough although four threads post: the increments happen in the loop's
        // jobs, on one thread.
        if (++delivered == kJobs) loop.stop();
      });
    });
  }
  loop.run();
  EXPECT_EQ(delivered, kJobs);
}

TEST(ThreadPoolTest, DelayedJobsFollowTheLoopsVirtualClock) {
  VirtualClock clock;
  MainLoop loop(clock);
  ThreadPool pool(1, loop);
  std::mutex mutex;
  std::condition_variable done;
  bool ran = false;
  pool.postAfter(1s, [&] {
    std::lock_guard lock(mutex);
    ran = true;
    done.notify_all();
  });
  loop.advance(999ms);
  {
    std::lock_guard lock(mutex);
    EXPECT_FALSE(ran);
  }
  // Reaching 1 s makes the job due, but it runs on the pool's thread, so the test then waits in
  // real time, for 5 s at most.
  loop.advance(1ms);
  std::unique_lock lock(mutex);
  EXPECT_TRUE(done.wait_for(lock, 5s, [&] { return ran; }));
}

TEST(ThreadPoolTest, DelayedJobOutlivingThePoolIsDropped) {
  VirtualClock clock;
  MainLoop loop(clock);
  std::atomic<int> ran{0};
  {
    ThreadPool pool(1, loop);
    pool.postAfter(1s, [&] { ++ran; });
  }
  // Passes the due time with the pool already gone; the job must neither run nor stay pending in
  // the loop.
  loop.advance(2s);
  EXPECT_EQ(ran.load(), 0);
  EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST(ThreadPoolTest, StopWaitsForTheRunningJobAndDropsTheRestUnrun) {
  MainLoop loop;
  ThreadPool pool(1, loop);
  std::latch started(1), release(1);
  std::atomic<bool> finished{false}, queuedRan{false}, lateRan{false};
  // Holds the pool's one thread, so that the next job is certain to be still queued when stop
  // begins.
  pool.post([&] {
    started.count_down();
    release.wait();
    finished = true;
  });
  started.wait();
  auto queued = std::make_shared<int>(0);
  pool.post([&, queued] { queuedRan = true; });
  std::weak_ptr<int> queuedHeld = queued;
  // The queued job now holds the last reference, so the weak pointer expires exactly when that job
  // is freed.
  queued.reset();
  // The running job is let go once the pool refuses jobs through its link:
  // stop has begun.
  std::thread releaser([&] {
    // The limit ends the polling even if the pool never refuses a job, so a failure cannot hang
    // the test.
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (pool.link()->post([] {}) && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
    release.count_down();
  });
  // Blocks until the running job ends, which is why the release has to come from another thread.
  pool.stop();
  releaser.join();
  EXPECT_TRUE(finished) << "stop returned before the running job ended";
  EXPECT_FALSE(queuedRan);
  EXPECT_TRUE(queuedHeld.expired()) << "the queued job was dropped and freed";
  auto late = std::make_shared<int>(0);
  std::weak_ptr<int> lateHeld = late;
  pool.post([&, late] { lateRan = true; });
  late.reset();
  EXPECT_TRUE(lateHeld.expired()) << "a post to the stopped pool is dropped at once";
  pool.stop();  // a second stop does nothing
  EXPECT_FALSE(lateRan);
}

}  // namespace
}  // namespace zorb::runtime
