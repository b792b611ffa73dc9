#include "platform/window/glib_loop_pump.h"

#include <glib.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <vector>

#include "platform/runtime/check.h"

namespace zorb::window {

namespace asio = boost::asio;

struct GlibLoopPump::Impl : std::enable_shared_from_this<Impl> {
  explicit Impl(runtime::MainLoop& l) : loop(l), io(l.ioContext()), timer(io) {}

  runtime::MainLoop& loop;
  asio::io_context& io;
  GMainContext* context = g_main_context_default();
  asio::steady_timer timer;
  // The descriptors of this round's wait; released (never closed) after it.
  std::vector<std::unique_ptr<asio::posix::stream_descriptor>> watched;
  std::vector<GPollFD> fds;
  gint maxPriority = 0;
  // Completions of an earlier round carry an older number and are ignored.
  std::uint64_t round = 0;
  std::uint64_t rounds = 0;
  bool waiting = false;
  bool dispatching = false;
  std::function<void()> afterTurn;

  // Asks the context what it waits for and waits for it on the loop.
  void arm() {
    ++round;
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
    std::weak_ptr<Impl> weak = weak_from_this();
    const std::uint64_t mine = round;
    auto woken = [weak, mine](const boost::system::error_code& ec) {
      auto self = weak.lock();
      if (!self || ec == asio::error::operation_aborted || mine != self->round || !self->waiting) return;
      self->finish();
    };
    if (ready || timeout == 0) {
      asio::post(io, [woken] { woken({}); });
      return;
    }
    // One descriptor per file, with the events of every entry naming it:
    // the reactor takes each file once.
    std::vector<std::pair<gint, gushort>> files;
    for (const GPollFD& fd : fds) {
      auto it = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.first == fd.fd; });
      if (it == files.end()) {
        files.emplace_back(fd.fd, fd.events);
      } else {
        it->second |= fd.events;
      }
    }
    for (const auto& [fd, events] : files) {
      auto d = std::make_unique<asio::posix::stream_descriptor>(io);
      boost::system::error_code ec;
      d->assign(fd, ec);
      if (ec) {
        // A file the reactor cannot wait on (a regular file) is always
        // ready, as poll() finds it.
        asio::post(io, [woken] { woken({}); });
        continue;
      }
      if (events & (G_IO_IN | G_IO_PRI | G_IO_HUP | G_IO_ERR)) d->async_wait(asio::posix::descriptor_base::wait_read, woken);
      if (events & G_IO_OUT) d->async_wait(asio::posix::descriptor_base::wait_write, woken);
      watched.push_back(std::move(d));
    }
    if (timeout > 0) {
      timer.expires_after(std::chrono::milliseconds(timeout));
      timer.async_wait(woken);
    }
  }

  void stopWaiting() {
    waiting = false;
    for (auto& d : watched) d->release();
    watched.clear();
    timer.cancel();
  }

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

  // A loop turn ran jobs, which may have added sources: the round starts
  // again with them. The context's own wake-up is used, so that a round
  // under way (a job run from inside a dispatch) is never cut short.
  void lookAgain() {
    if (waiting && !dispatching) g_main_context_wakeup(context);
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
  g_main_context_release(impl_->context);
}

std::uint64_t GlibLoopPump::rounds() const { return impl_->rounds; }

void GlibLoopPump::setAfterTurn(std::function<void()> fn) { impl_->afterTurn = std::move(fn); }

}  // namespace zorb::window
