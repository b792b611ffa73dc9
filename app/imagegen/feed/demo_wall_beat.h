// DemoWallBeat: the one frame clock of the camera-roll strip's photo-grid
// gate. Its glow and the demo wall's playing tiles draw on the beats of one
// display link, 30 a second, so that the card draws 30 frames a second in
// all: with a link each, the glow and the three staggered clips asked for
// frames at four phases of their own and the window drew some 42 a second.
// A clip keeps its own start time and shows the frame due at the beat's
// time; a frame rate other than the beat's shows the frame due at each beat.
//
// OnDemoWallBeat is the node that draws on the beat: like a TimelineView,
// its content is built again with the timeline's time, here on each beat
// while its `animating` says later beats could draw anything else. The link
// rests while none of its followers animates, and runs only while the view
// it watches can be seen (the card; a follower with a beat of its own
// watches itself).
//
// Main loop only. The beat is shared by its followers and its owner.
//
//   auto beat = std::make_shared<DemoWallBeat>();
//   Node glow = OnDemoWallBeat(beat, [](double now) { return ...; }, [](double) { return true; });
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/declarative/node.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {
class DisplayLink;
}

namespace zorb::imagegen {

class DemoWallBeat : public std::enable_shared_from_this<DemoWallBeat> {
 public:
  static constexpr double kFramesPerSecond = 30;

  // One that draws on the beat: `onBeat` runs on each beat while
  // `animating` is set. It stops following when it goes.
  struct Follower {
    std::function<void()> onBeat;
    bool animating = false;
    std::weak_ptr<DemoWallBeat> beat;
    ~Follower();
  };

  DemoWallBeat() = default;
  ~DemoWallBeat();
  DemoWallBeat(const DemoWallBeat&) = delete;
  DemoWallBeat& operator=(const DemoWallBeat&) = delete;

  // The owner's call: starts the link on `timeline` (the first call) and
  // from then on runs it only while `view` can be seen and lies under no
  // opaque screen. A later call with another view watches that one; with
  // the same, it looks again whether it is seen.
  void watch(ui::Timeline& timeline, ui::View& view);
  // A follower's call: the same while no owner watches, for the first
  // follower to ask while it stays (a beat of its own watches its view).
  void watchFor(const Follower& follower, ui::Timeline& timeline, ui::View& view);

  std::shared_ptr<Follower> follow(std::function<void()> onBeat);
  // Says whether `follower` animates; the link rests while none does.
  void setAnimating(Follower& follower, bool animating);

  // Whether the link asks for beats now (running, not resting).
  bool isBeating() const;
  // The beats that have come, in all.
  std::uint64_t beats() const { return beats_; }

 private:
  void tick();
  void rest();
  void watchView(ui::Timeline& timeline, ui::View& view);

  std::shared_ptr<ui::DisplayLink> link_;
  std::weak_ptr<ui::View> watched_;
  bool owned_ = false;
  const Follower* watcher_ = nullptr;
  std::vector<std::weak_ptr<Follower>> followers_;
  std::uint64_t beats_ = 0;
};

// Content built again with the timeline's time on each beat of `beat`
// while `animating(now)` (asked after each evaluation) says it moves; with
// no beat given, on a beat of its own. Out of a window it is built once,
// at time 0. `sight`, when given, is told before each evaluation whether
// the node's view can be seen (in its window, inside its clips and under
// no opaque screen; true while it has no view yet).
ui::Node OnDemoWallBeat(std::shared_ptr<DemoWallBeat> beat, std::function<ui::Node(double now)> content,
                        std::function<bool(double now)> animating, std::function<void(bool seen)> sight = nullptr);

}  // namespace zorb::imagegen
