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

// What one read of `fd` gives (at most 16 bytes).
std::string readSome(int fd) {
  char buf[16];
  const auto n = read(fd, buf, sizeof buf);
  return std::string(buf, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
}

// A pipe whose reading end GLib can watch, closed at the end.
struct WatchedPipe {
  int fds[2] = {-1, -1};
  GIOChannel* channel = nullptr;
  WatchedPipe() {
    if (pipe(fds) == 0) channel = g_io_channel_unix_new(fds[0]);
  }
  ~WatchedPipe() {
    if (channel) g_io_channel_unref(channel);
    for (int fd : fds) {
      if (fd >= 0) close(fd);
    }
  }
};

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

TEST(GlibLoopPump, ARoundWokenByALoopTurnKeepsTheTimerOfTheTimeoutStillWaitedFor) {
  // A GLib timeout standing (a second away, and days away, which GLib gives
  // as the most a gint holds) while loop turns wake a round every 2 ms:
  // the rounds keep the one timer its deadline set, and it still fires.
  static const struct {
    const char* name;
    guint ms;
  } cases[] = {{"a second away", 1000}, {"days away", 4'000'000'000u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runtime::MainLoop loop;
    GlibLoopPump pump(loop);
    bool fired = false;
    std::function<void()> timeout = [&] { fired = true; };
    const guint source = g_timeout_add(c.ms, callOnce, &timeout);
    std::uint64_t roundsAtStart = 0;
    std::uint64_t waitsAtStart = 0;
    loop.asyncAfter(20ms, [&] {
      roundsAtStart = pump.rounds();
      waitsAtStart = pump.timeoutWaits();
    });
    auto turns = loop.scheduleTimer(2ms, true, [] {});
    std::uint64_t rounds = 0;
    std::uint64_t waits = 0;
    loop.asyncAfter(220ms, [&] {
      rounds = pump.rounds() - roundsAtStart;
      waits = pump.timeoutWaits() - waitsAtStart;
      loop.stop();
    });
    runWithLimit(loop);
    EXPECT_GE(rounds, 40u);
    EXPECT_LE(waits, 1u) << "in " << rounds << " rounds";
    if (c.ms == 1000) {
      turns = {};
      loop.asyncAfter(1500ms, [&] { loop.stop(); });
      runWithLimit(loop);
      EXPECT_TRUE(fired);
    } else {
      g_source_remove(source);
    }
  }
}

// A loop, its pump and a pipe for GLib to watch.
class GlibLoopPumpPipe : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(p.channel, nullptr); }
  runtime::MainLoop loop;
  GlibLoopPump pump{loop};
  WatchedPipe p;
  std::string got;
};

TEST_F(GlibLoopPumpPipe, GlibFileWatchesWakeTheLoop) {
  std::function<void()> readable = [&] {
    got = readSome(p.fds[0]);
    loop.stop();
  };
  g_io_add_watch(
      p.channel, G_IO_IN,
      [](GIOChannel*, GIOCondition, gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      &readable);
  std::thread writer([&] { EXPECT_EQ(write(p.fds[1], "ping", 4), 4); });
  runWithLimit(loop);
  writer.join();
  EXPECT_EQ(got, "ping");
}

gboolean callWatch(GIOChannel*, GIOCondition, gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_CONTINUE;
}

TEST_F(GlibLoopPumpPipe, AFileWatchedOverManyRoundsIsHandedToTheReactorOnceAndStillWakesTheLoop) {
  std::function<void()> readable = [&] {
    got += readSome(p.fds[0]);
    if (got == "ping") loop.stop();
  };
  const guint watch = g_io_add_watch(p.channel, G_IO_IN, callWatch, &readable);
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
      EXPECT_EQ(write(p.fds[1], "ping", 4), 4);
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
}

TEST_F(GlibLoopPumpPipe, AFileReadInARoundWokenForAnotherStartsNoRoundOfItsOwn) {
  std::function<void()> readable = [&] { got += readSome(p.fds[0]); };
  // A source that may recurse, as GDK's X events' is: its dispatch leaves
  // its file with the context (one that may not wakes the context when it
  // gives the file back, which is a round of its own).
  GSource* watch = g_io_create_watch(p.channel, G_IO_IN);
  g_source_set_can_recurse(watch, TRUE);
  g_source_set_callback(watch, G_SOURCE_FUNC(callWatch), &readable, nullptr);
  g_source_attach(watch, nullptr);
  std::uint64_t roundsBefore = 0;
  std::uint64_t roundsAfter = 0;
  // The job's write makes the pipe ready, and its turn wakes the context:
  // one round finds both and reads the pipe; the pipe's own wait, answered
  // after, finds nothing left to read.
  loop.asyncAfter(50ms, [&] {
    roundsBefore = pump.rounds();
    EXPECT_EQ(write(p.fds[1], "ping", 4), 4);
  });
  loop.asyncAfter(150ms, [&] {
    roundsAfter = pump.rounds();
    loop.stop();
  });
  runWithLimit(loop);
  EXPECT_EQ(got, "ping");
  EXPECT_EQ(roundsAfter - roundsBefore, 1u);
  g_source_destroy(watch);
  g_source_unref(watch);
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
    got = readSome(second[0]);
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
