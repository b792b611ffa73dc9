// SketchContext: a graphics context that draws nothing and notes, for each
// view the renderer draws, what it would have drawn: a hash of its own
// drawing operations (each with the transform, clip, alpha, shadow and
// effects in force) and the device pixels they can reach. Two sketches of
// the same windows tell which pixels may differ between two frames
// (DamageTracker), without drawing either.
//
// Lives on the main loop, as the renderer that draws into it. The renderer
// tells it where each view's drawing starts and ends (beginView/endView),
// where an offscreen drawing, or a shadow cast by what a view draws,
// spreads its subtree's pixels (beginSpread/endSpread), and where a
// material reads back what lies under it (backdrop). A frame's sketch can
// also bring the sketch of the frame before up to date in place, taking
// each subtree nothing in which changed as it was (updateInPlace, reuses).
//
//   SketchContext sketch(/*scale=*/2, traits);
//   ViewRenderer::sketch(windows, sketch, options);
//   FrameSketch frame = sketch.take();
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/ui/drawing/graphics_context.h"

namespace zorb::ui {

// A rectangle of device pixels, [x0, x1) × [y0, y1); empty when x1 <= x0
// or y1 <= y0.
// The sides of a backdrop's box along which its blur has faded out (its
// strength mask is clear there): what lies past them is not read.
struct ClearSides {
  bool left = false, top = false, right = false, bottom = false;
};

struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
  long long area() const { return isEmpty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
  bool intersects(const PixelRect& o) const {
    return !isEmpty() && !o.isEmpty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
  // The smallest rectangle holding both (an empty one adds nothing).
  PixelRect unionWith(const PixelRect& o) const;
  PixelRect intersection(const PixelRect& o) const;
  // The pixels any part of `r` (device units) touches, and `margin` more.
  static PixelRect around(const Rect& r, int margin = 0);
  bool operator==(const PixelRect&) const = default;
};

// A material's blur of what lies under it: it writes `box` from the
// pixels of `reads` (the box and the blur's reach around it).
struct BackdropSketch {
  const void* view = nullptr;
  PixelRect box;
  PixelRect reads;
  // What it reads: every operation drawn before it that reaches `reads`,
  // and its own parameters. The same input blurs to the same pixels.
  std::uint64_t input = 0;
  // Its own parameters alone (its outline, radius, state and look).
  std::uint64_t own = 0;
  // Drawn inside an offscreen bitmap or a shadow (beginSpread), whose
  // blur reads the bitmap's pixels, not the frame's.
  bool inBitmap = false;
};

// What one view draws itself (its subviews are views of their own).
struct ViewSketch {
  // Its own operations, in order, with their state and effects.
  std::uint64_t hash = 0;
  // Where it stands: its superview's key (none for a window) and its
  // place in the superview's drawing order.
  const void* parent = nullptr;
  std::size_t index = 0;
  // Where the own operations, and those of the whole subtree, reach.
  PixelRect own;
  PixelRect subtree;

  // Kept by a sketch that keeps for the next (SketchContext::keepForNext):
  // the view's drawing generation and its own, a value of the state it was drawn in,
  // whether its whole subtree reports its changes (and so may be taken as
  // it was while its generation stays), its subviews drawn in order, the
  // images it drew itself, and the sketch that last drew it.
  std::uint64_t generation = 0;
  std::uint64_t ownGeneration = 0;
  std::uint64_t entered = 0;
  bool reusable = false;
  std::vector<const void*> children;
  std::vector<Image> images;
  std::uint64_t stamp = 0;
  // All the subtree draws, as one value: what a material over it reads of
  // it when the subtree is taken as it was.
  std::uint64_t digest = 0;
  // The materials in the subtree, as its last sketch had them: taken as
  // it was, the subtree still gives each one's input anew, from what is
  // drawn before it now.
  std::vector<BackdropSketch> backdrops;
};

struct FrameSketch {
  // By view (or any other key the renderer drew under); never dereferenced.
  std::unordered_map<const void*, ViewSketch> views;
  std::vector<BackdropSketch> backdrops;
  // The images drawn, held so that their pixels' addresses (part of the
  // hash) are not reused while this sketch is compared against. (A sketch
  // brought up to date in place holds them in its views' entries.)
  std::vector<Image> images;
  // The keys drawn outside any other (windows and what goes over them).
  std::vector<const void*> roots;
};

// What a sketch brought up to date in place changed: the entries before
// and after of the views sketched again, come or gone, and of all the
// subviews of a view whose subviews changed; and the materials before and
// after.
struct SketchChanges {
  FrameSketch before;
  FrameSketch after;
};

class SketchContext final : public GraphicsContext {
 public:
  // `scale`: device pixels per point of the frame the sketch stands for.
  explicit SketchContext(double scale, TraitCollection traits = {});
  ~SketchContext() override;
  SketchContext(const SketchContext&) = delete;
  SketchContext& operator=(const SketchContext&) = delete;

  void save() override;
  void restore() override;
  void concatenate(const AffineTransform& t) override;
  AffineTransform currentTransform() const override;
  void setAlpha(double alpha) override;
  void clip(const Path& path, FillRule rule = FillRule::nonZero) override;
  void setShadow(const std::optional<Shadow>& shadow) override;
  void beginTransparencyLayer() override;
  void endTransparencyLayer(BlendMode mode) override;
  void fill(const Path& path, const Color& color, FillRule rule = FillRule::nonZero) override;
  void stroke(const Path& path, const Color& color, const StrokeStyle& style) override;
  void fillLinearGradient(const Path& path, const Gradient& gradient, Point start, Point end) override;
  void fillRadialGradient(const Path& path, const Gradient& gradient, Point center, double startRadius,
                          double endRadius) override;
  void drawImage(const Image& image, const Rect& rect, const Color& tint) override;
  void drawGlyphRun(const GlyphRun& run, Point offset, const Color& color) override;

  // What `key` draws from here to the matching endView is its own (views
  // nest; a subview's drawing is not its superview's). It is drawn as the
  // `index`th of `parent`'s. `generation`: its drawing generation, and
  // `ownGeneration` its own; `reports`: whether it reports every change of
  // its own drawing.
  void beginView(const void* key, const void* parent, std::size_t index, std::uint64_t generation = 0,
                 bool reports = false, std::uint64_t ownGeneration = 0);
  void endView();

  // Keeps in each view's entry what the next frame's sketch needs to take
  // an unchanged subtree as it was (set before anything is drawn).
  void keepForNext() { keeps_ = true; }
  // Brings `last` (a sketch that kept for the next, of the frame before)
  // up to date in place instead of starting empty: a subtree that
  // `reuses` takes stays as it was; take() then gives the whole sketch,
  // and takeChanges() what changed. Set before anything is drawn.
  void updateInPlace(FrameSketch last);
  // Whether `key`'s subtree, now at `generation` and drawn as the
  // `index`th of `parent`'s in the current state, stands in the sketch
  // being brought up to date as it would be sketched now: its generation,
  // place and state are those it was sketched at, and all of it reports
  // its changes. Then it is taken as it stands, and nothing of it is
  // drawn (a material drawn after it reads it as one operation, where its
  // subtree reaches, of its digest; a material in it reads what was drawn
  // before it now, over what it read when it was sketched); false: it is
  // to be sketched.
  bool reuses(const void* key, const void* parent, std::size_t index, std::uint64_t generation);
  // Whether `key`, which draws nothing itself and reports every change of
  // its own, can be passed through on the way to a change below it: it
  // drew nothing when it was last sketched, at `ownGeneration`, as the
  // `index`th of `parent`'s in the current state. Then it is begun with
  // its own drawing as it was (none) and `generation`, and only its
  // subviews are to be drawn before the matching endView (the renderer
  // places them as the view does); it does not count as sketched.
  bool passesThrough(const void* key, const void* parent, std::size_t index, std::uint64_t generation,
                     std::uint64_t ownGeneration);
  // The views sketched (begun) so far; those taken as they were, or passed
  // through, do not count.
  std::size_t sketchedViews() const { return sketched_; }
  // Until the matching endSpread, every operation reaches `margin` points
  // further (a blur of the subtree, a shadow it casts) and carries `salt`
  // (the effect's parameters), so a change of the effect changes all of
  // its subtree's operations. Clips made inside do not narrow the reach.
  void beginSpread(double margin, std::uint64_t salt);
  void endSpread();
  // A material blurs what lies under `outline` (current coordinates) with
  // `radius` points; `salt` holds what else shapes its result. Along the
  // `clear` sides its blur has faded out: it reads nothing past them.
  void backdrop(const Path& outline, double radius, std::uint64_t salt, ClearSides clear = {});
  // Mixes a value into the current view's hash.
  void mix(std::uint64_t value);
  // What views begun from now on inherit from the views around them
  // beyond the graphics state (the tint colour): part of the state they
  // are drawn in, so a subtree drawn under another is sketched anew.
  std::uint64_t inherited() const { return inherited_; }
  void setInherited(std::uint64_t value) {
    inherited_ = value;
    stateChanged();
  }
  // A value of `c` as drawn in the sketch's look.
  std::uint64_t colorValue(const Color& c) const { return hashColor(c); }

  // Makes room for `views` views (a frame's sketch is about as large as
  // the one before it).
  void reserve(std::size_t views) { frame_.views.reserve(views); }

  FrameSketch take();
  // Of a sketch made in place: what changed (call before take()).
  SketchChanges takeChanges();

  static std::uint64_t hashBytes(const void* data, std::size_t size);
  static std::uint64_t combine(std::uint64_t seed, std::uint64_t value);
  static std::uint64_t hashDouble(double v);

 private:
  std::uint64_t inherited_ = 0;
  struct State {
    AffineTransform ctm;
    double alpha = 1;
    std::uint64_t clipHash = 0;
    std::optional<Rect> clipBox;  // device pixels; none: unclipped
    // The clips set while no open spread reached past what it drew: they
    // bound the pixels that land, spreads or not.
    std::optional<Rect> settledClip;
    std::optional<Shadow> shadow;
    int spreads = 0;  // spread levels open when this state was saved
  };
  struct Spread {
    double margin;  // device pixels
    std::optional<Rect> outerClip;
    std::uint64_t salt;
  };
  struct OpenView {
    const void* key;
    ViewSketch sketch;
    // The digests of its subviews so far, in drawing order.
    std::uint64_t subviews = 0;
    // Where its subtree's materials begin in the frame's.
    std::size_t backdropsFrom = 0;
    // Of a sketch made in place: its entry in the sketch before, when it
    // had one (entries stay where they are until the sketch finishes).
    ViewSketch* entry = nullptr;
    // Its subviews so far. While they are the first of those its entry
    // lists, in that order, `sketch.children` stays empty (a frame's walk
    // makes no list for a view whose subviews stayed); once one differs,
    // it holds them all.
    std::size_t childCount = 0;
    bool childrenDiffer = false;
  };
  struct Layer {
    PixelRect reach;
  };

  // Adds an operation of hash `h` reaching `box` (current coordinates,
  // before any shadow) to the current view.
  void note(std::uint64_t h, const Rect& box);
  void notePixels(std::uint64_t h, PixelRect reach);
  std::uint64_t stateHash() const;
  // `seed` and every operation so far that reaches `reads`, as one value.
  std::uint64_t readsHash(const PixelRect& reads, std::uint64_t seed) const;
  std::uint64_t hashPath(const Path& p) const;
  std::uint64_t hashColor(const Color& c) const;
  // The stacks a sketch walks with, kept (empty, with their room) from
  // the sketches before on this thread: a frame's walk and the small
  // sketches of its bitmaps grow none of them anew each time.
  struct Stacks {
    std::vector<State> states;
    std::vector<OpenView> open;
    std::vector<std::pair<PixelRect, std::uint64_t>> ops;
  };
  static std::vector<Stacks>& spareStacks();
  // Ends the views still open and, of a sketch made in place, drops what
  // it no longer draws.
  void finish();
  // A value of all the state a view begun now is drawn in; kept until the
  // state changes (the subviews of one view are all entered in its state).
  std::uint64_t enteredHash() const;
  void stateChanged() { enteredKnown_ = false; }
  mutable bool enteredKnown_ = false;
  mutable std::uint64_t entered_ = 0;
  mutable TraitCollection enteredTraits_;
  // Of a sketch made in place: `key`'s entry, or null. The last one asked
  // for is kept, as a view is asked for whether it is reused, passed
  // through and begun in turn.
  ViewSketch* entryOf(const void* key);
  const void* foundKey_ = nullptr;
  ViewSketch* found_ = nullptr;
  // Notes `key` as the next of `parent`'s subviews.
  void addChild(OpenView& parent, const void* key);
  // Of a sketch made in place: the entry `key` had before, noted once.
  void noteOld(const void* key, const ViewSketch* old);
  // Of a sketch made in place: removes the views drawn before under the
  // keys of `gone` (and their subviews) that this sketch did not draw.
  void dropUndrawn(std::vector<const void*> gone);

  double scale_;
  State state_;
  std::vector<State> stack_;
  std::vector<Spread> spreads_;
  std::vector<OpenView> open_;
  std::vector<Layer> layers_;
  FrameSketch frame_;
  // Every operation so far, in drawing order: its reach and hash.
  std::vector<std::pair<PixelRect, std::uint64_t>> ops_;
  bool keeps_ = false;
  bool inPlace_ = false;
  bool finished_ = false;
  std::uint64_t stamp_ = 0;
  std::size_t sketched_ = 0;
  std::vector<const void*> roots_;
  // Of a sketch made in place: the entries before of the views it changed
  // (none: the view was not drawn), in the order first changed.
  std::vector<std::pair<const void*, std::optional<ViewSketch>>> old_;
  std::unordered_map<const void*, std::size_t> oldIndex_;
  // The views whose subviews changed (came, went or moved).
  std::vector<const void*> reshuffled_;
  std::vector<const void*> oldRoots_;
  std::vector<BackdropSketch> oldBackdrops_;
};

}  // namespace zorb::ui
