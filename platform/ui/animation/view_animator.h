// ViewAnimator: the animation of view properties (frame, bounds, centre,
// alpha, transform, background colour) made in a block, in two modes.
//
// - immediate (the default, for tests and headless runs): the block's final
//   values apply at once; the animation is recorded (duration, delay,
//   timing with its spring parameters) and its completion runs on the
//   timeline after delay + duration (or the spring's settling time).
// - stepped: the animator snapshots the tree under its root before and after
//   the block, puts the old values back and moves every changed property
//   frame by frame with a display link on the timeline.
//
// Lives on the main loop. The animator is shared and keeps its running
// animations; views are held weakly, so a view that goes away mid-flight
// is simply dropped.
//
//   auto animator = ViewAnimator::make(window->timeline(), *window);
//   animator->animate({.duration = 0.3}, [&] { card->setAlpha(0); }, [&](bool) { card->removeFromSuperview(); });
//   animator->records().back().timing.kind;  // easeInOut
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/animation/display_link.h"
#include "platform/ui/animation/timing.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {

enum class AnimationMode { immediate, stepped };

struct AnimationParameters {
  double duration = 0.25;
  double delay = 0;
  Timing timing = Timing::easeInOut();
  bool allowUserInteraction = false;
  bool beginFromCurrentState = true;
  // Spring animations take their length from the spring unless set.
  bool durationFromSpring = true;

  static AnimationParameters spring(double response, double dampingFraction, double delay = 0);
  static AnimationParameters springDamping(double duration, double dampingRatio, double initialVelocity = 0);
  double effectiveDuration() const;
};

struct AnimationRecord {
  AnimationParameters parameters;
  int changedProperties = 0;
  double startTime = 0;
  bool finished = false;
};

class ViewAnimator : public std::enable_shared_from_this<ViewAnimator> {
 public:
  static std::shared_ptr<ViewAnimator> make(Timeline& timeline, View& root,
                                            AnimationMode mode = AnimationMode::immediate) {
    return std::shared_ptr<ViewAnimator>(new ViewAnimator(timeline, root, mode));
  }

  AnimationMode mode() const { return mode_; }
  void setMode(AnimationMode m) { mode_ = m; }

  // Runs `changes` animated; `completion` gets true when the animation ran
  // to its end, false when it was stopped. Answers the record's index.
  // Changes that moved no animated property, given no completion, end at
  // once: their record is finished and no timer is left.
  std::size_t animate(const AnimationParameters& parameters, const std::function<void()>& changes,
                      std::function<void(bool finished)> completion = {});
  // The alpha and transform a view shows at one end of a transition.
  struct Appearance {
    double alpha = 1;
    AffineTransform transform;
  };
  // Runs `changes`, then asks `parameters` how to animate what they
  // changed: with nothing, the changes stand as made and no record is
  // added (answers nothing). When the changes moved no animated property,
  // there is nothing to wait for: the completion runs on the timeline
  // after the delay alone, not after the animation's length. Views made by `changes` animate only when
  // `insertedFrom` gives the appearance they start from. Only the views
  // the changes touch are visited, so its cost follows what changed, not
  // the size of the tree.
  std::optional<std::size_t> animateAfter(const std::function<void()>& changes,
                                          const std::function<std::optional<AnimationParameters>()>& parameters,
                                          const std::function<std::optional<Appearance>(View&)>& insertedFrom = {},
                                          std::function<void(bool finished)> completion = {});
  // Runs `changes` without animation (inside an animation block too).
  static void performWithoutAnimation(const std::function<void()>& changes) { changes(); }

  // The records of the latest animations, oldest first: at least the last
  // `kRecordsKept`; older ones go, as the animator lives as long as its
  // window.
  static constexpr std::size_t kRecordsKept = 1000;
  const std::vector<AnimationRecord>& records() const { return records_; }
  std::size_t runningCount() const { return running_.size(); }
  // Stops animation `index`: stepped properties stay where they are, its
  // completion runs with false.
  void stop(std::size_t index);
  // Jumps animation `index` to a fraction of its way (stepped mode), for
  // property animators.
  void setFraction(std::size_t index, double fraction);
  void pause(std::size_t index);
  void resume(std::size_t index);

 private:
  struct Snapshot {
    std::weak_ptr<View> view;
    Rect bounds;
    Point center;
    double alpha;
    AffineTransform transform;
    std::optional<Color> background;
  };
  struct Running {
    std::size_t index;
    AnimationParameters parameters;
    std::vector<std::pair<Snapshot, Snapshot>> tracks;
    double start;
    double duration;
    double pausedAt = -1;
    std::function<void(bool)> completion;
    TimerHandle timer;
  };
  class Journal;
  ViewAnimator(Timeline& timeline, View& root, AnimationMode mode)
      : timeline_(timeline), root_(root.sharedSelf()), mode_(mode) {}
  static Snapshot snapshot(View& v);
  void capture(View& v, std::vector<Snapshot>& out) const;
  std::size_t begin(const AnimationParameters& p, const std::vector<Snapshot>& before,
                    const std::vector<Snapshot>& after,
                    const std::function<std::optional<Appearance>(View&)>& insertedFrom,
                    std::function<void(bool)> completion, bool stillEndsAtOnce = false);
  void apply(const Snapshot& from, const Snapshot& to, double k) const;
  void step(double now);
  void finish(Running& r, bool finished);
  Running* find(std::size_t index);

  Timeline& timeline_;
  std::weak_ptr<View> root_;
  AnimationMode mode_;
  std::vector<AnimationRecord> records_;
  std::size_t firstRecord_ = 0;  // the index of records_.front()
  std::vector<std::unique_ptr<Running>> running_;
  std::shared_ptr<DisplayLink> link_;
};

}  // namespace zorb::ui
