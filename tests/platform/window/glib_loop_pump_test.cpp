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

gboolean callWatch(GIOChannel*, GIOCondition, gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_CONTINUE;
}

TEST(GlibLoopPump, AFileWatchedOverManyRoundsIsHandedToTheReactorOnceAndStillWakesTheLoop) {
  runtime::MainLoop loop;
  GlibLoopPump pump(loop);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  GIOChannel* channel = g_io_channel_unix_new(fds[0]);
  std::string got;
  std::function<void()> readable = [&] {
    char buf[16];
    const auto n = read(fds[0], buf, sizeof buf);
    got.append(buf, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (got == "ping") loop.stop();
  };
  const guint watch = g_io_add_watch(channel, G_IO_IN, callWatch, &readable);
  // Rounds of a GLib timeout with the watch standing, then the write.
  std::uint64_t registeredAtStart = 0;
  std::uint64_t roundsAtStart = 0;
  int ticks = 0;
  std::function<void()> tick = [&] {
    if (++ticks == 1) {
      registeredAtStart = pump.registrations();
      roundsAtStart = pump.rounds();
    }
    if (ticks == 20) {
      EXPECT_EQ(write(fds[1], "ping", 4), 4);
    }
  };
  const guint timeout = g_timeout_add(
      2,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_CONTINUE;
      },
      &tick);
  runWithLimit(loop);
  EXPECT_EQ(got, "ping");
  EXPECT_GE(pump.rounds() - roundsAtStart, 19u);
  EXPECT_EQ(pump.registrations(), registeredAtStart);
  g_source_remove(timeout);
  g_source_remove(watch);
  g_io_channel_unref(channel);
  close(fds[0]);
  close(fds[1]);
}

TEST(GlibLoopPump, ADescriptorNumberClosedAndOpenedAgainIsHandedToTheReactorAsTheNewFile) {
  // Within one dispatch, the watch of one pipe is removed and the pipe
  // closed, and a new pipe is watched under the same number: the next
  // round hands the new file over (the reactor lost the old one when it
  // closed), and the new file wakes the loop.
  runtime::MainLoop loop;
  GlibLoopPump pump(loop);
  int first[2];
  ASSERT_EQ(pipe(first), 0);
  GIOChannel* firstChannel = g_io_channel_unix_new(first[0]);
  std::function<void()> never = [] { ADD_FAILURE() << "the closed pipe was read"; };
  const guint firstWatch = g_io_add_watch(firstChannel, G_IO_IN, callWatch, &never);
  int second[2] = {-1, -1};
  GIOChannel* secondChannel = nullptr;
  std::string got;
  std::function<void()> readable = [&] {
    char buf[16];
    const auto n = read(second[0], buf, sizeof buf);
    got.assign(buf, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    loop.stop();
  };
  std::uint64_t registeredBefore = 0;
  std::function<void()> swap = [&] {
    registeredBefore = pump.registrations();
    const int number = first[0];
    g_source_remove(firstWatch);
    g_io_channel_unref(firstChannel);
    close(first[0]);
    close(first[1]);
    ASSERT_EQ(pipe(second), 0);
    if (second[0] != number) {
      ASSERT_EQ(dup2(second[0], number), number);
      close(second[0]);
      second[0] = number;
    }
    secondChannel = g_io_channel_unix_new(second[0]);
    g_io_add_watch(secondChannel, G_IO_IN, callWatch, &readable);
  };
  std::thread writer;
  std::function<void()> write = [&] {
    EXPECT_EQ(pump.registrations(), registeredBefore + 1);
    writer = std::thread([&] { EXPECT_EQ(::write(second[1], "pong", 4), 4); });
  };
  g_timeout_add(20, callOnce, &swap);
  g_timeout_add(60, callOnce, &write);
  runWithLimit(loop);
  if (writer.joinable()) writer.join();
  EXPECT_EQ(got, "pong");
  if (secondChannel) {
    g_source_remove_by_user_data(&readable);
    g_io_channel_unref(secondChannel);
    close(second[0]);
    close(second[1]);
  }
}

}  // namespace
}  // namespace zorb::window
