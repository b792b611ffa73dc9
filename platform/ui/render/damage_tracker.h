// DamageTracker: which device pixels of a window's frame may have changed
// since the frame drawn last, so that only they are drawn again (or, when
// none did, nothing is).
//
// Lives on the main loop (it reads views). Each `update` sketches the
// shown windows (SketchContext) and compares the sketch with the last one.
// Views report their changes (ViewAppearance::drawingGeneration): a
// subtree nothing in which changed, drawn in the same state as before, is
// taken from the last sketch without being sketched, and a view above a
// change that draws nothing itself and did not change itself (a wrapper)
// is only walked through to it (ViewAppearance::ownDrawingGeneration), so
// a frame costs what changed in it, not the whole tree nor the views it
// lies in. Comparing the sketches:
// a view whose own drawing changed damages where it reached before and
// where it reaches now; one that came or went, where it reaches; one that
// moved among its superview's subviews, its whole subtree, before and
// after. A material that blurs what lies under it gives a different
// picture when anything it reads changed: damage that touches what it
// reads takes in all of that, so that it reads what a full frame would.
// The frame's size, scale or look changing damages the whole frame.
// A view that changes alone, frame after frame (a pulsing ring), is drawn
// over the pixels kept of what lies under it (drawDamaged): only it and
// what is drawn after it are drawn again.
//
//   DamageTracker damage;
//   DamageTracker::Damage d = damage.update(stack.visibleWindows(), {.scale = 2}, {780, 1688});
//   if (d.full) ... else for (const PixelRect& r : d.rects) ...
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ui/render/layered_png.h"
#include "platform/ui/render/sketch_context.h"
#include "platform/ui/render/view_renderer.h"

namespace zorb::ui {

class CairoContext;

class DamageTracker {
 public:
  struct Damage {
    // Everything (the first frame, a new size, scale or look).
    bool full = false;
    // Disjoint enough rectangles within the frame; empty with `full`
    // false when nothing changed.
    std::vector<PixelRect> rects;
    // A view that draws nothing moved, came or went (what the desktop
    // places over views may have to follow), whether or not pixels changed.
    bool placesChanged = false;
    // How many views the update sketched (those taken from the sketch
    // before, whose subtree nothing changed in, and those passed through
    // on the way to a change do not count).
    std::size_t viewsSketched = 0;
    bool isEmpty() const { return !full && rects.empty(); }
  };

  // Sketches `windows` (back to front) for a frame of `pixels` device
  // pixels at `options.scale`, and says what changed since the last
  // update; the sketch becomes the last one.
  Damage update(const std::vector<const View*>& windows, const RenderOptions& options, PixelRect pixels);
  // Whether an update now would find nothing changed, told without
  // sketching: the same windows in the same frame and look as the last
  // update, none with a layout pass to make or an alert or menu shown
  // over it, and each at the drawing generation (sketchGeneration) the
  // last update took it at, all of it reporting its changes. Asks the
  // polled views first. A turn of the loop that changed no view (a timer
  // of the app's that draws nothing) need not be sketched.
  bool findsNothing(const std::vector<const View*>& windows, const RenderOptions& options, PixelRect pixels) const;
  // The first look of findsNothing, which needs no frame: whether each of
  // `windows` is at the drawing generation the last update took it at, all
  // of it reporting its changes. False tells at once that an update would
  // find a change (each frame of an animation).
  bool windowsAsSketched(const std::vector<const View*>& windows) const;
  // Forgets the last sketch: the next update damages everything.
  void reset();
  // The last sketch (for drawing only the views the damage reaches).
  const FrameSketch& last() const { return last_; }

  // The damage between two sketches of frames of `pixels`, merged into a
  // few rectangles; `placesChanged` as Damage's. With `whole` (the whole
  // sketch `after` is part of, which tells where each view stands), a
  // material that no change drawn before it reached the pixels it reads
  // of keeps its input from `before`: `inputs` takes each of `after`'s
  // materials' inputs, so kept.
  static std::vector<PixelRect> compare(const FrameSketch& before, const FrameSketch& after, PixelRect pixels,
                                        bool& placesChanged, const FrameSketch* whole = nullptr,
                                        std::vector<std::uint64_t>* inputs = nullptr);

 private:
  friend void drawDamaged(const std::vector<const View*>& windows, CairoContext& frame, const RenderOptions& options,
                          const DamageTracker& tracker, const std::vector<PixelRect>& rects, bool whole);
  // What the frame holds under a view, in `box` (device pixels): the
  // pixels of everything drawn before it there. While no other view that
  // reaches the box changes, nor what a material under it there reads, nor
  // the view's place, a frame that changes
  // only such views is drawn from these pixels on: the view and what is
  // drawn after it, not what lies under it (a badge's ring pulsing over a
  // bar costs the ring and the dot over it).
  // Where a view stands and how it draws itself, as far as a frame that
  // changed it alone can tell without sketching: its look generation, its
  // bounds, centre, transform and alpha.
  struct Pose {
    std::uint64_t look = 0;
    std::array<double, 13> place{};
    bool operator==(const Pose&) const = default;
  };
  // A frame drawn over an underlay: the box's pixels it left, and the pose
  // of the underlay's view in it.
  struct Replay {
    Pose pose;
    std::vector<std::uint32_t> pixels;
  };
  struct Underlay {
    const void* view = nullptr;
    // The views above it, from its window down, and its place in its
    // superview's drawing order.
    std::vector<const void*> above;
    std::size_t index = 0;
    PixelRect box;
    std::vector<std::uint32_t> pixels;
    // The materials drawn before it whose blur reaches the box, as they
    // were: the pixels hold what they gave.
    std::vector<BackdropSketch> materials;
    // The frames drawn over it while its view alone changed (a ring pulsing
    // through the same few frames again and again): a frame whose only
    // change is the view, back in the pose of one of them, is that frame's
    // pixels again, without sketching or drawing.
    std::vector<Replay> replays;
    std::size_t replayBytes = 0;
  };
  // Of a view that stands alone in its underlay: its pose, when a frame
  // can tell it (the view draws no subviews, no mask, and reports its
  // changes).
  static std::optional<Pose> poseOf(const View& v);
  // Whether the windows stand as the last update sketched them: the same
  // windows in the same frame and look, none with a layout pass to make or
  // an alert or menu shown over it.
  bool standsAsLast(const std::vector<const View*>& windows, const RenderOptions& options, PixelRect pixels) const;
  // The frame kept of an underlay that the views as they are now show
  // again, when nothing but its view changed since the last update.
  const Replay* replayFor(const std::vector<const View*>& windows, const RenderOptions& options, PixelRect pixels,
                          const Underlay*& over) const;
  // Keeps the box's pixels of a frame just drawn over `u`.
  void keepReplay(Underlay& u, CairoContext& frame) const;
  // Drops the underlays the last update's changes reach, or whose view
  // stands elsewhere.
  void keepUnderlays();
  // Draws `rects` of `frame` over the underlays, when every view that
  // changed has one holding its reach and the rectangles lie in them.
  bool drawOverUnderlays(const std::vector<const View*>& windows, CairoContext& frame, const RenderOptions& options,
                         const std::vector<PixelRect>& rects) const;
  // The underlays a frame drawing `rects` can keep, of the views that
  // changed alone in their reach: each the rectangle that holds its reach.
  std::vector<DamagedRegion::Take> underlaysToTake(const std::vector<const View*>& windows, PixelRect pixels,
                                                   const std::vector<PixelRect>& rects) const;

  FrameSketch last_;
  // The views the last update found changed, with where each reached
  // (itself and its subviews) before and after.
  std::vector<std::pair<const void*, PixelRect>> changed_;
  mutable std::vector<Underlay> underlays_;
  // The frame the last update found shown again (drawDamaged copies it),
  // and the box such frames were copied into since the last sketch, which
  // does not describe them: the next sketched update damages it.
  mutable const Replay* replaying_ = nullptr;
  mutable PixelRect replayingBox_;
  PixelRect replayed_;
  // The newest drawing generation when the last update looked at the
  // views: a drawing after changes since then does not show what it found.
  std::uint64_t markedAt_ = 0;
  bool hasLast_ = false;
  PixelRect pixels_;
  double scale_ = 0;
  TraitCollection traits_;
};

// Draws `rects` (device pixels) of `frame` again, which holds the last
// frame drawn of `windows`: clipped to them, `options.background` and then
// the views whose drawing reaches them by `tracker`'s last sketch (which
// must be of `windows` as they are now). With `whole`, every view.
void drawDamaged(const std::vector<const View*>& windows, CairoContext& frame, const RenderOptions& options,
                 const DamageTracker& tracker, const std::vector<PixelRect>& rects, bool whole);

}  // namespace zorb::ui
