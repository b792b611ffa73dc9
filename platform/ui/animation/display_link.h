// DisplayLink: calls back once per frame (60 a second by default) on the
// window's timeline while it runs. It holds its target weakly: when the
// target goes, the link stops by itself, so an owner never stays alive
// because its link keeps firing.
//
// Lives on the main loop. The link is shared; `invalidate()` or the
// target's destruction ends it.
//
//   link_ = DisplayLink::make(timeline, weak_from_this(), [](Owner& o, double t) { o.step(t); });
//   link_->start();
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/views/timeline.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

class View;

class DisplayLink : public std::enable_shared_from_this<DisplayLink> {
 public:
  // `fn` gets the target and the frame's timestamp.
  template <typename T>
  static std::shared_ptr<DisplayLink> make(Timeline& timeline, std::weak_ptr<T> target,
                                           std::function<void(T&, double)> fn,
                                           double framesPerSecond = 60) {
    auto link = std::shared_ptr<DisplayLink>(new DisplayLink(timeline, framesPerSecond));
    link->tick_ = [target, fn](double now) {
      auto strong = target.lock();
      if (!strong) return false;
      fn(*strong, now);
      return true;
    };
    return link;
  }

  void start();
  void setPaused(bool paused);
  bool isPaused() const { return paused_; }
  bool isRunning() const { return running_; }
  // From now on frames come only while `view` can be seen (canBeSeen): a
  // frame due while it cannot is not drawn and the link waits, asking
  // nothing of the timeline, until a layout pass of the window it was in
  // (which comes with anything that could bring it into sight) or
  // `lookAgain` finds it seen; a view that left its window is looked at
  // again in the passes of the window it was last seen in, so it goes on
  // when it rejoins. A drawing that no one sees costs nothing.
  // A later call watches another view; a view that has gone holds nothing
  // back. `covered`, when given, tells of a view that canBeSeen finds but
  // that lies hidden all the same (under an opaque screen drawn over it):
  // it counts as not seen. A frame's look at the view is the look before
  // while neither it nor any view above it changed itself since (their
  // own drawing generations, which every change of where and how a view
  // is drawn stamps): a view pulsing under a deep tree is not placed
  // through all of it again each frame.
  // `ticksStayInside`: the callback changes nothing but what lies inside
  // `view` (a ring scaling itself within the view it stands in), which no
  // look at `view` reads: a frame after which no view at all changed
  // besides those takes the last look as it stands, without walking to the
  // root or asking `covered` again.
  void runWhileSeen(std::weak_ptr<View> view, std::function<bool(const View&)> covered = {},
                    bool ticksStayInside = false);
  // Looks at once whether the watched view can be seen (it moved into a
  // window).
  void lookAgain();
  // Whether the link waits for its view to be seen.
  bool isWaitingForSight() const { return waitingForSight_; }
  // Whether any of `view` can be seen: it is in a window, it and its
  // ancestors are shown and not transparent, and its bounds lie partly
  // inside the window and every clipping ancestor.
  static bool canBeSeen(const View& view);
  // Stops for good and drops the callback.
  void invalidate();
  double frameInterval() const { return 1.0 / fps_; }
  double timestamp() const { return timestamp_; }

 private:
  DisplayLink(Timeline& timeline, double fps) : timeline_(timeline), fps_(fps) {}
  void schedule();
  void waitForSight(Window* window);
  bool seen(const View& view);
  // canBeSeen(view), from the last look while the views from `view` to
  // the root are those it walked, each at the own drawing generation it
  // had then.
  bool canBeSeenSinceLastLook(const View& view);
  Timeline& timeline_;
  double fps_;
  std::function<bool(double)> tick_;
  TimerHandle timer_;
  bool paused_ = false;
  bool running_ = false;
  std::weak_ptr<View> seen_;
  std::function<bool(const View&)> covered_;
  bool watchesSight_ = false;
  bool waitingForSight_ = false;
  std::weak_ptr<View> sightWindow_;  // whose layout passes it hears
  std::weak_ptr<View> seenIn_;       // the window the view was last seen in
  ObserverToken sightObserver_;
  // The last look: the views it walked, with their own drawing
  // generations, and what it found.
  std::vector<std::pair<const View*, std::uint64_t>> looked_;
  bool lookedSeen_ = false;
  bool ticksStayInside_ = false;
  // After a tick that stays inside the watched view, seen: the newest
  // drawing generation then. While it is still the newest, the view is
  // seen as it was.
  std::optional<std::uint64_t> seenUntilChange_;
  double timestamp_ = 0;
};

}  // namespace zorb::ui
