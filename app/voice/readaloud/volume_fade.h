// VolumeFade: the fade-out of a read-aloud pause: ten steps 10 ms apart,
// each lowering the volume by a tenth, then the core's own end of the pause.
// A second pause during a fade joins it: every caller's `done` runs once the
// fade has ended.
//
// Threading: lives on the core's loop. Ownership: member of its core; the
// callbacks it is given belong to that core and are dropped with it.
//
//   fade_.start([this](float v) { player_->setVolume(v); }, [this] { finishPause(); }, std::move(done));
#pragma once

#include <functional>
#include <vector>

#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"

namespace zorb::voice {

class VolumeFade {
 public:
  explicit VolumeFade(runtime::MainLoop& loop) : loop_(loop) {}

  bool isFading() const { return fading_; }
  // Starts the fade, or joins the one in progress (only `done` is kept then).
  void start(std::function<void(float volume)> setVolume, std::function<void()> atEnd, std::function<void()> done);
  // Stops a fade without ending the pause; waiting callers are dropped.
  void cancel();

 private:
  runtime::MainLoop& loop_;
  bool fading_ = false;
  int step_ = 0;
  runtime::Cancellable timer_;
  std::vector<std::function<void()>> waiting_;
};

}  // namespace zorb::voice
