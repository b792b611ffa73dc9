#include "platform/window/glib_loop_pump.h"

#include <glib.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <vector>

#include <sys/stat.h>

#include "platform/runtime/check.h"

namespace zorb::window {

namespace asio = boost::asio;

struct GlibLoopPump::Impl : std::enable_shared_from_this<Impl> {
  explicit Impl(runtime::MainLoop& l) : loop(l), io(l.ioContext()), timer(io) {}

  runtime::MainLoop& loop;
  asio::io_context& io;
  GMainContext* context = g_main_context_default();
  asio::steady_timer timer;
  // A file the context waits on, handed to the reactor once and kept there
  // while the context keeps asking for it: a wait made in one round and
  // not yet answered stays for the next.
  struct Watch {
    gint fd = -1;
    // Which file the descriptor was when handed over: a number closed
    // and opened again names another.
    dev_t device = 0;
    ino_t inode = 0;
    std::unique_ptr<asio::posix::stream_descriptor> descriptor;
    bool reading = false;
    bool writing = false;
    bool kept = false;  // asked for in this round
  };
  std::vector<Watch> watches;
  std::vector<GPollFD> fds;
  gint maxPriority = 0;
  // The wake-up of a round whose context was ready carries its number:
  // one of an earlier round is ignored. The timeout's wait outlives the
  // round that made it (awaitTimeout).
  std::uint64_t round = 0;
  std::uint64_t rounds = 0;
  std::uint64_t registrations = 0;
  std::uint64_t timeoutWaits = 0;
  bool waiting = false;
  bool dispatching = false;
  // The wait of `timer` under way, if any: its number, and whether one is.
  std::uint64_t timerWait = 0;
  bool timerSet = false;
  std::function<void()> afterTurn;

  ~Impl() {
    for (Watch& w : watches) {
      if (w.descriptor) w.descriptor->release();
    }
  }

  // A wait answered: the round ends when one is under way (else the next
  // round's look at the files finds what became ready).
  void woken() {
    if (waiting) finish();
  }

  // A file's wait answered. The file may have been read since it became
  // ready: a round begun for another file, or by a look at the round's
  // start, found both ready and dispatched both, and this answer came
  // after (an X server's reply read in the round that drew). Then no file
  // of the round is ready, and the round waits on, the file's wait made
  // again, instead of looking at the context for nothing.
  void fileReady() {
    if (!waiting) return;
    if (g_poll(fds.data(), static_cast<guint>(fds.size()), 0) > 0) {
      finish();
      return;
    }
    for (const GPollFD& fd : fds) {
      auto it = std::find_if(watches.begin(), watches.end(), [&](const Watch& w) { return w.fd == fd.fd; });
      if (it != watches.end() && it->descriptor) await(*it, fd.events);
    }
  }

  // Waits of a watch answer through here; a watch gone (the pump with it)
  // drops the answer.
  auto onReady(gint fd, bool write) {
    return [weak = weak_from_this(), fd, write](const boost::system::error_code& ec) {
      auto self = weak.lock();
      if (!self || ec == asio::error::operation_aborted) return;
      for (Watch& w : self->watches) {
        if (w.fd != fd) continue;
        (write ? w.writing : w.reading) = false;
        break;
      }
      self->fileReady();
    };
  }

  // Makes the waits for `events` of `w`'s file that are not under way.
  void await(Watch& w, gushort events) {
    if ((events & (G_IO_IN | G_IO_PRI | G_IO_HUP | G_IO_ERR)) && !w.reading) {
      w.reading = true;
      w.descriptor->async_wait(asio::posix::descriptor_base::wait_read, onReady(w.fd, false));
    }
    if ((events & G_IO_OUT) && !w.writing) {
      w.writing = true;
      w.descriptor->async_wait(asio::posix::descriptor_base::wait_write, onReady(w.fd, true));
    }
  }

  // Asks the context what it waits for and waits for it on the loop.
  void arm() {
    const std::uint64_t mine = ++round;
    const bool ready = g_main_context_prepare(context, &maxPriority);
    gint timeout = -1;
    fds.resize(std::max<std::size_t>(fds.size(), 8));
    gint n;
    while ((n = g_main_context_query(context, maxPriority, &timeout, fds.data(), static_cast<gint>(fds.size()))) >
           static_cast<gint>(fds.size())) {
      fds.resize(static_cast<std::size_t>(n));
    }
    fds.resize(static_cast<std::size_t>(n));
    waiting = true;
    const bool alwaysReady = watch();
    // A file already ready (what a dispatch left unread, or what came
    // while no wait was under way) ends the round at once, as poll() finds
    // it: the reactor tells only of what becomes ready.
    if (ready || timeout == 0 || alwaysReady || g_poll(fds.data(), static_cast<guint>(fds.size()), 0) > 0) {
      asio::post(io, [weak = weak_from_this(), mine] {
        auto self = weak.lock();
        if (self && self->round == mine) self->woken();
      });
      return;
    }
    awaitTimeout(timeout);
  }

  // Wakes the round waiting when the context's next timeout (`timeout`
  // ms from now, none when negative) passes. The wait of an earlier round
  // stays while it ends near the new deadline: up to a millisecond after
  // it (GLib rounds a timeout up to whole milliseconds, so each round finds
  // a deadline of the same timeout up to a millisecond apart), or before it
  // by at most a thousandth of the wait (GLib gives a timeout days away as
  // the most a gint holds, a deadline that moves on with each round), when
  // the round it ends finds nothing to do. Setting the timer again would
  // cost the reactor two changes of its timer queue and a handler for the
  // wait cancelled, each round (each frame of an animation).
  void awaitTimeout(gint timeout) {
    if (timeout < 0) {
      if (timerSet) timer.cancel();
      timerSet = false;
      return;
    }
    using std::chrono::milliseconds;
    const auto deadline = std::chrono::steady_clock::now() + milliseconds(timeout);
    const auto early = std::max(milliseconds(1), milliseconds(timeout / 1000));
    if (timerSet && timer.expiry() >= deadline - early && timer.expiry() < deadline + milliseconds(1)) return;
    timer.expires_at(deadline);
    timerSet = true;
    ++timeoutWaits;
    timer.async_wait([weak = weak_from_this(), mine = ++timerWait](const boost::system::error_code& ec) {
      auto self = weak.lock();
      if (!self || ec == asio::error::operation_aborted || self->timerWait != mine) return;
      self->timerSet = false;
      self->woken();
    });
  }

  // Brings the watches to this round's files: a file new to the context
  // (or a number that now names another file) is handed to the reactor, a
  // file no longer asked for is taken from it, and a wait not under way is
  // made. True when a file cannot be waited on (a regular file, always
  // ready).
  bool watch() {
    for (Watch& w : watches) w.kept = false;
    bool alwaysReady = false;
    for (const GPollFD& fd : fds) {
      auto it = std::find_if(watches.begin(), watches.end(), [&](const Watch& w) { return w.fd == fd.fd; });
      struct stat st {};
      const bool known = fstat(fd.fd, &st) == 0;
      if (it != watches.end() && (!known || it->device != st.st_dev || it->inode != st.st_ino)) {
        drop(*it);
        it->descriptor.reset();
      }
      if (it == watches.end()) it = watches.insert(watches.end(), Watch{.fd = fd.fd});
      Watch& w = *it;
      w.kept = true;
      if (!w.descriptor) {
        auto d = std::make_unique<asio::posix::stream_descriptor>(io);
        boost::system::error_code ec;
        d->assign(fd.fd, ec);
        ++registrations;
        if (ec) {
          alwaysReady = true;
          continue;
        }
        w.descriptor = std::move(d);
        w.device = st.st_dev;
        w.inode = st.st_ino;
        w.reading = w.writing = false;
      }
      await(w, fd.events);
    }
    for (Watch& w : watches) {
      if (!w.kept) drop(w);
    }
    std::erase_if(watches, [](const Watch& w) { return !w.kept; });
    return alwaysReady;
  }

  // Takes a file from the reactor, leaving it open (it is the context's).
  static void drop(Watch& w) {
    if (w.descriptor) w.descriptor->release();
  }

  // The timer's wait stays for the next round (arm).
  void stopWaiting() { waiting = false; }

  // Something the context waits for came (or its timeout passed): it checks
  // and dispatches, then the next round begins.
  void finish() {
    stopWaiting();
    ++rounds;
    g_poll(fds.data(), static_cast<guint>(fds.size()), 0);
    dispatching = true;
    if (g_main_context_check(context, maxPriority, fds.data(), static_cast<gint>(fds.size()))) {
      g_main_context_dispatch(context);
    }
    dispatching = false;
    arm();
  }

  // A loop turn ran jobs, which may have added sources: the round waiting
  // ends there, within the turn, and the next begins with them. A round
  // under way (a job run from inside a dispatch) is never cut short. Not
  // by the context's wake-up file, nor by a handler posted to the loop:
  // either would cost the turn (an animation's frame) another pass of the
  // reactor, for what the turn tells at once.
  void lookAgain() {
    if (waiting && !dispatching) finish();
  }
};

GlibLoopPump::GlibLoopPump(runtime::MainLoop& loop) : impl_(std::make_shared<Impl>(loop)) {
  loop.assertCurrent();
  const bool acquired = g_main_context_acquire(impl_->context);
  ZORB_DCHECK_MSG(acquired, "GLib's main context belongs to another thread");
  (void)acquired;
  std::weak_ptr<Impl> weak = impl_;
  loop.setTurnObserver([weak] {
    if (auto self = weak.lock()) {
      if (self->afterTurn) self->afterTurn();
      self->lookAgain();
    }
  });
  impl_->arm();
}

GlibLoopPump::~GlibLoopPump() {
  impl_->loop.setTurnObserver(nullptr);
  impl_->stopWaiting();
  impl_->timer.cancel();
  g_main_context_release(impl_->context);
}

std::uint64_t GlibLoopPump::rounds() const { return impl_->rounds; }

std::uint64_t GlibLoopPump::registrations() const { return impl_->registrations; }

std::uint64_t GlibLoopPump::timeoutWaits() const { return impl_->timeoutWaits; }

void GlibLoopPump::setAfterTurn(std::function<void()> fn) { impl_->afterTurn = std::move(fn); }

}  // namespace zorb::window
