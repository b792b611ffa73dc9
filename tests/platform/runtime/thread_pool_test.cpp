#include "platform/runtime/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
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
  loop.advance(2s);
  EXPECT_EQ(ran.load(), 0);
  EXPECT_EQ(loop.pendingCount(), 0u);
}

}  // namespace
}  // namespace zorb::runtime
