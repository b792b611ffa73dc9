#include "platform/window/glib_loop_pump.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace zorb::window {
namespace {

using namespace std::chrono_literals;

// Runs `loop` until a job stops it, failing the test when nothing has
// stopped it within a generous limit (a missed wake-up hangs otherwise).
void runWithLimit(runtime::MainLoop& loop) {
  bool limitHit = false;
  auto limit = loop.scheduleTimer(10s, false, [&] {
    limitHit = true;
    loop.stop();
  });
  loop.run();
  EXPECT_FALSE(limitHit) << "the loop was never stopped";
}

gboolean callOnce(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

TEST(GlibLoopPump, WorkPostedFromAnotherThreadRunsOnTheLoop) {
  runtime::MainLoop loop;
  GlibLoopPump pump(loop);
  const auto loopThread = std::this_thread::get_id();
  bool jobOnLoop = false;
  bool idleOnLoop = false;
  int arrived = 0;
  std::function<void()> idle = [&] {
    idleOnLoop = std::this_thread::get_id() == loopThread;
    if (++arrived == 2) loop.stop();
  };
  std::thread other([&] {
    loop.post([&] {
      jobOnLoop = std::this_thread::get_id() == loopThread;
      if (++arrived == 2) loop.stop();
    });
    // GLib's own hand-over between threads: it wakes the context's wait.
    g_idle_add(callOnce, &idle);
  });
  runWithLimit(loop);
  other.join();
  EXPECT_TRUE(jobOnLoop);
  EXPECT_TRUE(idleOnLoop);
}

TEST(GlibLoopPump, GlibTimeoutsAndLoopTimersFireInTheOrderTheyAreDue) {
  runtime::MainLoop loop;
  GlibLoopPump pump(loop);
  std::vector<std::string> fired;
  std::function<void()> glibFirst = [&] { fired.push_back("glib 50ms"); };
  std::function<void()> glibSecond = [&] { fired.push_back("glib 150ms"); };
  g_timeout_add(50, callOnce, &glibFirst);
  g_timeout_add(150, callOnce, &glibSecond);
  loop.asyncAfter(100ms, [&] { fired.push_back("loop 100ms"); });
  loop.asyncAfter(200ms, [&] {
    fired.push_back("loop 200ms");
    loop.stop();
  });
  runWithLimit(loop);
  EXPECT_EQ(fired, (std::vector<std::string>{"glib 50ms", "loop 100ms", "glib 150ms", "loop 200ms"}));
}

TEST(GlibLoopPump, ASourceAddedByALoopJobIsServedWithoutOtherWakeUps) {
  // The pump sleeps with no GLib timeout pending; a job then adds one,
  // which must fire on time rather than wait for some unrelated event.
  runtime::MainLoop loop;
  GlibLoopPump pump(loop);
  std::function<void()> timeout = [&] { loop.stop(); };
  loop.asyncAfter(20ms, [&] { g_timeout_add(10, callOnce, &timeout); });
  runWithLimit(loop);
}

TEST(GlibLoopPump, AnIdleLoopDoesNotSpinTheContext) {
  runtime::MainLoop loop;
  GlibLoopPump pump(loop);
  std::uint64_t roundsAtStart = 0;
  std::uint64_t roundsAtEnd = 0;
  // Two timers 300 ms apart with nothing between them: the context may look
  // once after each loop turn, never in between.
  loop.asyncAfter(50ms, [&] { roundsAtStart = pump.rounds(); });
  loop.asyncAfter(350ms, [&] {
    roundsAtEnd = pump.rounds();
    loop.stop();
  });
  runWithLimit(loop);
  EXPECT_LE(roundsAtEnd - roundsAtStart, 2u);
}

TEST(GlibLoopPump, GlibFileWatchesWakeTheLoop) {
  runtime::MainLoop loop;
  GlibLoopPump pump(loop);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  GIOChannel* channel = g_io_channel_unix_new(fds[0]);
  std::string got;
  std::function<void()> readable = [&] {
    char buf[16];
    const auto n = read(fds[0], buf, sizeof buf);
    got.assign(buf, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    loop.stop();
  };
  g_io_add_watch(
      channel, G_IO_IN,
      [](GIOChannel*, GIOCondition, gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      &readable);
  std::thread writer([&] { EXPECT_EQ(write(fds[1], "ping", 4), 4); });
  runWithLimit(loop);
  writer.join();
  g_io_channel_unref(channel);
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(got, "ping");
}

}  // namespace
}  // namespace zorb::window
