// GlibLoopPump: serves GLib's default main context (GTK's events, redraws
// and timeouts) from inside a MainLoop's run(), on the loop's own thread,
// so that the app's jobs and GTK share one thread and one wait.
//
// Each round asks the context what it waits for (its file descriptors and
// its next timeout), waits for those on the loop's I/O context beside the
// loop's own jobs, timers and sockets, then lets the context dispatch what
// became ready. A file stays with the loop's reactor from the round that
// first asks for it to the round that no longer does: a round costs no
// registration of the files that stayed, and the timer of the context's
// next timeout stays set while that timeout stands. Nothing is polled:
// with nothing due the thread sleeps in the loop's single wait. At the end
// of each turn of the loop the context checks, dispatches and is asked
// again, within that turn, so that a source a job added (a redraw, a GLib
// timeout) is seen at once: a turn that draws a frame is one pass of the
// reactor.
//
// Lives on the loop's thread: made there, before or while it runs; holds
// the context (acquired) for its life; the loop must outlive it. One pump
// per loop: it takes the loop's turn observer.
//
//   runtime::MainLoop loop;
//   GlibLoopPump pump(loop);
//   gtk_widget_show(window);  // GTK's events now arrive while the loop runs
//   loop.run();
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/runtime/main_loop.h"

namespace zorb::window {

class GlibLoopPump {
 public:
  // Aborts in builds with checks on when another thread owns the context.
  explicit GlibLoopPump(runtime::MainLoop& loop);
  ~GlibLoopPump();
  GlibLoopPump(const GlibLoopPump&) = delete;
  GlibLoopPump& operator=(const GlibLoopPump&) = delete;

  // Rounds in which the context looked at its sources; it grows only when
  // something of GLib's woke the loop or a loop turn ran jobs.
  std::uint64_t rounds() const;
  // Files handed to the loop's reactor: each file the context waits on is
  // handed over once while the context keeps waiting on it, however many
  // rounds it stays for.
  std::uint64_t registrations() const;
  // Waits set on the loop's timer for the context's next timeout: one for
  // each deadline it comes to, however many rounds a timeout stands for.
  std::uint64_t timeoutWaits() const;

  // Calls `fn` after each turn of the loop, before the context is asked
  // again (a window redraws what the turn's jobs changed). One at a time;
  // null removes it.
  void setAfterTurn(std::function<void()> fn);

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace zorb::window
