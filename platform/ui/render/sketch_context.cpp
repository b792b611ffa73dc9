/*
 * Takes drawing calls without painting: each becomes a hash of what it would paint and a box of
 * the device pixels it can reach, so that frames can be compared cheaply. Views are opened and
 * closed around these calls, and closing one stores its result under its key and folds it into the
 * view around it. In place, the sketch starts from the last frame's entries, takes unchanged
 * subtrees as they stand and keeps the earlier state of what differs. Finishing closes views left
 * open and drops entries no longer drawn before the result is handed out.
 */
#include "platform/ui/render/sketch_context.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace zorb::ui {

namespace {

// Past the geometry: antialiasing and image filtering touch a pixel more.
constexpr int kAntialiasMargin = 2;

// The longer of the two transformed unit axes, so that margins are not too small under uneven
// scaling: 3 across and 2 down gives 3.
double pixelsPerPoint(const AffineTransform& t) { return std::max(std::hypot(t.a, t.b), std::hypot(t.c, t.d)); }

}  // namespace

PixelRect PixelRect::unionWith(const PixelRect& o) const {
  // An empty side is left out, or its corners would stretch the union to wherever they happen to
  // lie.
  if (isEmpty()) return o;
  if (o.isEmpty()) return *this;
  return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelRect PixelRect::intersection(const PixelRect& o) const {
  PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  // Every empty result becomes the same default rectangle, whatever the corners were.
  return r.isEmpty() ? PixelRect{} : r;
}

PixelRect PixelRect::around(const Rect& r, int margin) {
  if (r.isNull() || !std::isfinite(r.minX()) || !std::isfinite(r.maxX()) || !std::isfinite(r.minY()) ||
      !std::isfinite(r.maxY())) {
    return {};
  }
  // Clamped before the cast, since converting a double outside int's range is undefined. Rounding
  // goes outward: 10.2 to 19.5 with a margin of 2 becomes 8 to 22.
  constexpr double kFar = 1 << 24;
  auto lo = [&](double v) { return static_cast<int>(std::floor(std::clamp(v, -kFar, kFar))) - margin; };
  auto hi = [&](double v) { return static_cast<int>(std::ceil(std::clamp(v, -kFar, kFar))) + margin; };
  return {lo(r.minX()), lo(r.minY()), hi(r.maxX()), hi(r.maxY())};
}

// Order counts: the seed takes part in the mixing, so the same values folded in another order give
// another hash.
std::uint64_t SketchContext::combine(std::uint64_t seed, std::uint64_t value) {
  // splitmix64 of the value, folded into the seed.
  std::uint64_t z = value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return seed ^ (z ^ (z >> 31));
}

std::uint64_t SketchContext::hashDouble(double v) {
  if (v == 0) v = 0;  // -0 and 0 draw the same
  return std::bit_cast<std::uint64_t>(v);
}

std::uint64_t SketchContext::hashBytes(const void* data, std::size_t size) {
  // FNV-1a over words, then bytes.
  std::uint64_t h = 1469598103934665603ULL;
  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t w;
    // Copied out because the data need not be aligned for 64-bit reads.
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 1099511628211ULL;
  }
  for (; i < size; ++i) h = (h ^ p[i]) * 1099511628211ULL;
  return combine(h, size);
}

// The transform starts at the device scale, so boxes mapped through it are in pixels. The working
// lists are taken from an earlier sketch on this thread when one left some, which saves growing
// them again.
SketchContext::SketchContext(double scale, TraitCollection traits) : GraphicsContext(traits), scale_(scale) {
  // Each sketch stamps the entries it draws with a number of its own.
  thread_local std::uint64_t sketches = 0;
  stamp_ = ++sketches;
  state_.ctm = AffineTransform::scale(scale, scale);
  std::vector<Stacks>& spare = spareStacks();
  if (!spare.empty()) {
    stack_ = std::move(spare.back().states);
    open_ = std::move(spare.back().open);
    ops_ = std::move(spare.back().ops);
    spare.pop_back();
  }
}

SketchContext::~SketchContext() {
  // Emptied but not freed: the lists go back with their capacity for the next sketch on this
  // thread.
  stack_.clear();
  open_.clear();
  ops_.clear();
  spareStacks().push_back({std::move(stack_), std::move(open_), std::move(ops_)});
}

std::vector<SketchContext::Stacks>& SketchContext::spareStacks() {
  thread_local std::vector<Stacks> spare;
  return spare;
}

void SketchContext::save() {
  State saved = state_;
  saved.spreads = static_cast<int>(spreads_.size());
  stack_.push_back(saved);
}

void SketchContext::restore() {
  if (stack_.empty()) return;
  state_ = stack_.back();
  stack_.pop_back();
  stateChanged();
}

void SketchContext::concatenate(const AffineTransform& t) {
  // The new transform applies first and the one in force after it, so nested transforms work in
  // the coordinates of those around them.
  state_.ctm = t.concatenating(state_.ctm);
  stateChanged();
}

AffineTransform SketchContext::currentTransform() const {
  // In points, as the other contexts give it (the device scale is theirs).
  return state_.ctm.concatenating(AffineTransform::scale(1 / scale_, 1 / scale_));
}

void SketchContext::setAlpha(double alpha) {
  state_.alpha *= alpha;
  stateChanged();
}

void SketchContext::clip(const Path& path, FillRule rule) {
  stateChanged();
  // The outline itself survives only in this hash. What bounds later drawing is its box, so under
  // a round clip the noted reach can be larger than what is painted.
  state_.clipHash = combine(combine(state_.clipHash, hashPath(path)), static_cast<std::uint64_t>(rule));
  const Rect box = state_.ctm.apply(path.boundingBox());
  state_.clipBox = state_.clipBox ? state_.clipBox->intersection(box) : box;
  // Set inside a blur or a shadow, a clip bounds what is drawn before it
  // spreads; inside a mask or a group alone, what lands in the end.
  if (std::all_of(spreads_.begin(), spreads_.end(), [](const Spread& s) { return s.margin == 0; })) {
    // With no spread open the condition holds as well, so an ordinary clip lands in both boxes.
    state_.settledClip = state_.settledClip ? state_.settledClip->intersection(box) : box;
  }
}

void SketchContext::setShadow(const std::optional<Shadow>& shadow) {
  state_.shadow = shadow;
  stateChanged();
}

// What is drawn in the layer is still noted as it comes, while the layer's record gathers the
// union of its reach for the operation noted at the end.
void SketchContext::beginTransparencyLayer() {
  save();
  layers_.push_back({});
  stateChanged();
}

void SketchContext::endTransparencyLayer(BlendMode mode) {
  if (layers_.empty()) return;
  // The layer is taken off and the state restored before the closing operation is noted: it is
  // hashed with the state from before the layer, and its reach goes to the layers still open, not
  // to itself.
  Layer layer = layers_.back();
  layers_.pop_back();
  restore();
  stateChanged();
  // Every blend mode leaves what lies under the layer where the layer
  // draws nothing: the layer reaches as far as its content.
  const PixelRect reach = layer.reach;
  notePixels(combine(combine(stateHash(), 0x1a7e5), static_cast<std::uint64_t>(mode)), reach);
}

// Points are hashed as given, before the transform. The same path drawn at another place has the
// same hash here and differs only through stateHash.
std::uint64_t SketchContext::hashPath(const Path& p) const {
  std::uint64_t h = 0x9a7f;
  for (const PathElement& e : p.elements()) {
    h = combine(h, static_cast<std::uint64_t>(e.type));
    for (const Point& q : e.points) h = combine(combine(h, hashDouble(q.x)), hashDouble(q.y));
  }
  return h;
}

// Hashes the components the color resolves to, so a color that resolves differently under another
// look changes the hash, and two colors that resolve alike do not.
std::uint64_t SketchContext::hashColor(const Color& c) const {
  const Color r = resolve(c);
  return combine(combine(combine(hashDouble(r.red()), hashDouble(r.green())), hashDouble(r.blue())),
                 hashDouble(r.alpha()));
}

std::uint64_t SketchContext::stateHash() const {
  const AffineTransform& t = state_.ctm;
  std::uint64_t h = 0x57a7e;
  for (double v : {t.a, t.b, t.c, t.d, t.tx, t.ty, state_.alpha}) h = combine(h, hashDouble(v));
  h = combine(h, state_.clipHash);
  if (state_.shadow) {
    const Shadow& s = *state_.shadow;
    h = combine(combine(combine(combine(h, hashDouble(s.offset.width)), hashDouble(s.offset.height)),
                        hashDouble(s.blurRadius)),
                hashColor(s.color));
  }
  // Only the salt of a spread goes in here; its margin and outer clip are added by enteredHash.
  for (const Spread& s : spreads_) h = combine(h, s.salt);
  h = combine(h, layers_.size());
  h = combine(h, static_cast<std::uint64_t>(traits().userInterfaceStyle));
  return h;
}

// Works out the pixels one operation can touch, then passes them on with the operation's hash
// joined to the state's. The order is shape, shadow, spread and clip, since a clip has to cut what
// the earlier steps widened.
void SketchContext::note(std::uint64_t h, const Rect& box) {
  Rect device = state_.ctm.apply(box);
  if (state_.shadow) {
    // The shadow is the shape again at its offset, softened around it.
    const Shadow& s = *state_.shadow;
    const double k = pixelsPerPoint(state_.ctm);
    // A blur radius of 8 at 2 pixels per point widens the shadow by (16 + 1) × 2 = 34 pixels on
    // each side.
    const double spread = (2 * std::abs(s.blurRadius) + 1) * k;
    const Rect shadow = state_.ctm.apply(box.offsetBy(s.offset.width, s.offset.height)).insetBy(-spread, -spread);
    device = device.unionWith(shadow);
  }
  std::optional<Rect> clip = state_.clipBox;
  if (!spreads_.empty()) {
    double margin = 0;
    // Nested spreads add up: margins of 10 and 6 pixels widen the box by 16.
    for (const Spread& s : spreads_) margin += s.margin;
    device = device.insetBy(-margin, -margin);
    // A clip set inside a spread does not bound the spread result, so the one in force outside the
    // outermost spread is used; inner clips that still hold come in through settledClip.
    clip = spreads_.front().outerClip;
  }
  if (clip) device = device.intersection(*clip);
  if (state_.settledClip) device = device.intersection(*state_.settledClip);
  notePixels(combine(stateHash(), h), PixelRect::around(device, kAntialiasMargin));
}

// Reports an operation to every open layer, to the list later materials read from, and to the
// innermost open view. An empty reach stays off the list, as no material can read it, but it still
// changes the view's hash.
void SketchContext::notePixels(std::uint64_t h, PixelRect reach) {
  for (Layer& l : layers_) l.reach = l.reach.unionWith(reach);
  if (!reach.isEmpty()) ops_.emplace_back(reach, h);
  if (open_.empty()) return;
  ViewSketch& v = open_.back().sketch;
  v.hash = combine(v.hash, h);
  v.own = v.own.unionWith(reach);
}

// Each kind of drawing starts its hash from a number of its own, so that a fill and a gradient
// over the same path do not begin alike.
void SketchContext::fill(const Path& path, const Color& color, FillRule rule) {
  note(combine(combine(combine(0xf111, hashPath(path)), hashColor(color)), static_cast<std::uint64_t>(rule)),
       path.boundingBox());
}

void SketchContext::stroke(const Path& path, const Color& color, const StrokeStyle& style) {
  std::uint64_t h = combine(combine(0x57, hashPath(path)), hashColor(color));
  for (double v : {style.lineWidth, style.miterLimit, style.dashPhase}) h = combine(h, hashDouble(v));
  for (double d : style.dashes) h = combine(h, hashDouble(d));
  h = combine(combine(h, static_cast<std::uint64_t>(style.lineCap)), static_cast<std::uint64_t>(style.lineJoin));
  // Miter joins reach past the line's half width.
  const double reach = style.lineWidth / 2 * std::max(1.0, style.lineJoin == LineJoin::miter ? style.miterLimit : 1.0);
  note(h, path.boundingBox().insetBy(-reach, -reach));
}

void SketchContext::fillLinearGradient(const Path& path, const Gradient& gradient, Point start, Point end) {
  std::uint64_t h = combine(0x11, hashPath(path));
  for (const GradientStop& s : gradient.stops) h = combine(combine(h, hashDouble(s.location)), hashColor(s.color));
  for (double v : {start.x, start.y, end.x, end.y}) h = combine(h, hashDouble(v));
  // The path bounds what is painted, so moving the start or end changes the hash but not the
  // reach.
  note(h, path.boundingBox());
}

void SketchContext::fillRadialGradient(const Path& path, const Gradient& gradient, Point center, double startRadius,
                                       double endRadius) {
  std::uint64_t h = combine(0x12, hashPath(path));
  for (const GradientStop& s : gradient.stops) h = combine(combine(h, hashDouble(s.location)), hashColor(s.color));
  for (double v : {center.x, center.y, startRadius, endRadius}) h = combine(h, hashDouble(v));
  note(h, path.boundingBox());
}

void SketchContext::drawImage(const Image& image, const Rect& rect, const Color& tint) {
  std::uint64_t h = combine(0x1a, hashBytes(image.name().data(), image.name().size()));
  for (double v : {image.size().width, image.size().height, image.scale(), rect.minX(), rect.minY(), rect.width(),
                   rect.height()}) {
    h = combine(h, hashDouble(v));
  }
  h = combine(h, image.isSymbol());
  h = combine(h, static_cast<std::uint64_t>(image.renderingMode()));
  h = combine(h, static_cast<std::uint64_t>(image.symbolWeight()));
  if (image.tintColor()) h = combine(h, hashColor(*image.tintColor()));
  h = combine(h, hashColor(tint));
  // Pixels count by address, not by content: an equal picture held elsewhere reads as a change.
  h = combine(h, reinterpret_cast<std::uintptr_t>(image.pixels()));
  if (image.hasPixels()) {
    // When views are kept from frame to frame, an image goes with the view that draws it, so it
    // leaves with that view's entry; otherwise the frame's one list holds it.
    if (!keeps_) {
      frame_.images.push_back(image);
    } else if (!open_.empty()) {
      open_.back().sketch.images.push_back(image);
    } else {
      frame_.images.push_back(image);
    }
  }
  note(h, rect);
}

void SketchContext::drawGlyphRun(const GlyphRun& run, Point offset, const Color& color) {
  std::uint64_t h = combine(0x61, hashBytes(run.text.data(), run.text.size() * sizeof(char16_t)));
  const Font& f = run.font;
  h = combine(h, hashBytes(f.familyName().data(), f.familyName().size()));
  for (double v : {f.pointSize(), run.origin.x + offset.x, run.origin.y + offset.y, run.width,
                   run.attributes.kern.value_or(0)}) {
    h = combine(h, hashDouble(v));
  }
  h = combine(h, static_cast<std::uint64_t>(f.weight()));
  h = combine(h, f.isItalic());
  h = combine(h, static_cast<std::uint64_t>(f.design()));
  h = combine(h, run.rightToLeft);
  h = combine(h, hashColor(color));
  // Glyphs reach above and below the line and a little past its ends
  // (italics, ligatures, emoji).
  const double size = f.pointSize();
  const Point pen{run.origin.x + offset.x, run.origin.y + offset.y};
  // At size 16 with the pen at (20, 100) and a run 50 wide, the box starts at (4, 76) and is 82 ×
  // 40: one and a half sizes above the pen and one below.
  note(h, Rect{pen.x - size, pen.y - 1.5 * size, run.width + 2 * size, 2.5 * size});
}

// Sums up what a view is handed from outside: state, clip box, spreads and the traits listed
// below. If it equals the value stored last time, the surroundings give no reason to sketch the
// view again. The result is kept because several checks ask for it for one view.
std::uint64_t SketchContext::enteredHash() const {
  // The traits are set on the context from outside (a view that forces a
  // look): they are compared, not heard of.
  if (enteredKnown_ && enteredTraits_ == traits()) return entered_;
  std::uint64_t h = combine(combine(stateHash(), state_.clipBox.has_value()), inherited_);
  if (state_.clipBox) {
    for (double v : {state_.clipBox->minX(), state_.clipBox->minY(), state_.clipBox->maxX(), state_.clipBox->maxY()}) {
      h = combine(h, hashDouble(v));
    }
  }
  for (const Spread& s : spreads_) {
    h = combine(combine(h, hashDouble(s.margin)), s.outerClip.has_value());
    if (s.outerClip) {
      for (double v : {s.outerClip->minX(), s.outerClip->minY(), s.outerClip->maxX(), s.outerClip->maxY()}) {
        h = combine(h, hashDouble(v));
      }
    }
  }
  const TraitCollection& t = traits();
  for (std::uint64_t v : {static_cast<std::uint64_t>(t.userInterfaceStyle),
                          static_cast<std::uint64_t>(t.preferredContentSizeCategory),
                          static_cast<std::uint64_t>(t.layoutDirection), static_cast<std::uint64_t>(t.userInterfaceIdiom),
                          static_cast<std::uint64_t>(t.horizontalSizeClass),
                          static_cast<std::uint64_t>(t.verticalSizeClass),
                          static_cast<std::uint64_t>(t.userInterfaceLevel), hashDouble(t.displayScale)}) {
    h = combine(h, v);
  }
  enteredKnown_ = true;
  entered_ = h;
  enteredTraits_ = t;
  return h;
}

// Opens a view; what is noted until the matching endView is counted as its own, apart from what
// its subviews note while they are open. With no view open, the key becomes a root of the frame.
void SketchContext::beginView(const void* key, const void* parent, std::size_t index, std::uint64_t generation,
                              bool reports, std::uint64_t ownGeneration) {
  ++sketched_;
  // Where it stands is part of it even when it draws nothing (what the
  // desktop places over a view follows it).
  ViewSketch sketch{combine(0x7, stateHash()), parent, index, {}, {}};
  if (keeps_) {
    sketch.generation = generation;
    sketch.ownGeneration = ownGeneration;
    sketch.entered = enteredHash();
    sketch.reusable = reports;
    sketch.stamp = stamp_;
    if (open_.empty()) {
      roots_.push_back(key);
    } else {
      addChild(open_.back(), key);
    }
  }
  // The present number of backdrops marks where this subtree's begin; endView copies from there
  // on.
  open_.push_back({key, std::move(sketch), 0, frame_.backdrops.size(), inPlace_ ? entryOf(key) : nullptr});
}

// Remembers the last lookup, since reuses, passesThrough and beginView can ask for the same key in
// turn. A miss is remembered too, which is why adding or erasing an entry must reset foundKey_.
ViewSketch* SketchContext::entryOf(const void* key) {
  if (key != foundKey_) {
    auto it = frame_.views.find(key);
    foundKey_ = key;
    found_ = it == frame_.views.end() ? nullptr : &it->second;
  }
  return found_;
}

// Takes a whole subtree as last sketched. True means it is done: no view was opened, so neither a
// walk through its subviews nor endView may follow. The generation, parent, index and surroundings
// must all match, and an entry this sketch has already stamped is refused.
bool SketchContext::reuses(const void* key, const void* parent, std::size_t index, std::uint64_t generation) {
  if (!inPlace_) return false;
  ViewSketch* entry = entryOf(key);
  if (!entry) return false;
  ViewSketch& was = *entry;
  if (!was.reusable || was.stamp == stamp_ || was.generation != generation || was.parent != parent ||
      was.index != index || was.entered != enteredHash()) {
    return false;
  }
  was.stamp = stamp_;
  // Its materials read what lies under them now: what the subtree drew
  // before each (as it was) and what is drawn before the subtree now.
  for (const BackdropSketch& b : was.backdrops) {
    BackdropSketch now = b;
    now.input = readsHash(b.reads, b.input);
    frame_.backdrops.push_back(now);
  }
  for (Layer& l : layers_) l.reach = l.reach.unionWith(was.subtree);
  // To materials drawn later, the subtree is now one operation reaching over its whole box.
  if (!was.subtree.isEmpty()) ops_.emplace_back(was.subtree, combine(0x7a4e, was.digest));
  if (open_.empty()) {
    roots_.push_back(key);
  } else {
    OpenView& parent = open_.back();
    addChild(parent, key);
    parent.sketch.subtree = parent.sketch.subtree.unionWith(was.subtree);
    parent.subviews = combine(parent.subviews, was.digest);
  }
  return true;
}

// For a view whose own drawing is unchanged though its subtree's may not be. Unlike reuses, true
// here leaves the view open with its old hash, so its subviews and an endView must follow.
bool SketchContext::passesThrough(const void* key, const void* parent, std::size_t index, std::uint64_t generation,
                                  std::uint64_t ownGeneration) {
  if (!inPlace_) return false;
  ViewSketch* entry = entryOf(key);
  if (!entry) return false;
  const ViewSketch& was = *entry;
  // Drew something itself: what it draws is among the operations a
  // material drawn after it reads, noted only by sketching it.
  if (!was.own.isEmpty() || !was.images.empty() || was.stamp == stamp_ || was.ownGeneration != ownGeneration || was.parent != parent ||
      was.index != index) {
    return false;
  }
  const std::uint64_t entered = enteredHash();
  if (was.entered != entered) return false;
  ViewSketch sketch{was.hash, parent, index, {}, {}};
  sketch.generation = generation;
  sketch.ownGeneration = ownGeneration;
  sketch.entered = entered;
  sketch.reusable = true;
  sketch.stamp = stamp_;
  if (open_.empty()) {
    roots_.push_back(key);
  } else {
    addChild(open_.back(), key);
  }
  open_.push_back({key, std::move(sketch), 0, frame_.backdrops.size(), entry});
  return true;
}

// Closes the innermost view and files its result in one of four ways: joined to an entry already
// drawn in this sketch, added to a fresh frame, added as new in place, or put over last frame's
// entry.
void SketchContext::endView() {
  if (open_.empty()) return;
  OpenView v = std::move(open_.back());
  open_.pop_back();
  v.sketch.subtree = v.sketch.subtree.unionWith(v.sketch.own);
  if (keeps_) {
    const PixelRect& o = v.sketch.own;
    // Covers the view's own hash and box and, through subviews, the digests below it, so a change
    // deep down shows in every digest above.
    v.sketch.digest = combine(combine(combine(v.subviews, v.sketch.hash), combine(o.x0, o.y0)), combine(o.x1, o.y1));
    v.sketch.backdrops.assign(frame_.backdrops.begin() + static_cast<std::ptrdiff_t>(v.backdropsFrom),
                              frame_.backdrops.end());
  }
  if (!open_.empty()) {
    OpenView& parent = open_.back();
    parent.sketch.subtree = parent.sketch.subtree.unionWith(v.sketch.subtree);
    // One subview that does not report its changes keeps every view above it from being reused
    // whole.
    parent.sketch.reusable = parent.sketch.reusable && v.sketch.reusable;
    parent.subviews = combine(parent.subviews, v.sketch.digest);
  }
  ViewSketch* entry = v.entry;
  if (!inPlace_) {
    auto it = frame_.views.find(v.key);
    entry = it == frame_.views.end() ? nullptr : &it->second;
  }
  // A view drawn twice (a mask drawn for its view) keeps both.
  if (entry && (!inPlace_ || entry->stamp == stamp_)) {
    // In a fresh frame, an entry found here means a second drawing; in place, only one with this
    // sketch's stamp does, as others are from the last frame. The joined entry stands for two
    // drawings, so it cannot be reused as one.
    entry->hash = combine(entry->hash, v.sketch.hash);
    entry->own = entry->own.unionWith(v.sketch.own);
    entry->subtree = entry->subtree.unionWith(v.sketch.subtree);
    entry->reusable = false;
    return;
  }
  if (!inPlace_) {
    frame_.views.emplace(v.key, std::move(v.sketch));
    return;
  }
  if (!entry) {
    // Noted with no earlier state, which marks the view as new.
    noteOld(v.key, nullptr);
    frame_.views.emplace(v.key, std::move(v.sketch));
    // A key asked for before it had an entry has one now.
    foundKey_ = nullptr;
    return;
  }
  // Sketched again as it was (the view above a change drawn again, its own
  // drawing and place the same): nothing of it is a change to compare.
  const ViewSketch& was = *entry;
  // Fewer subviews than before, the first ones the same: they differ.
  if (!v.childrenDiffer && v.childCount != was.children.size()) {
    // The children were only counted so far, so the list is written now: with A, B, C before and
    // A, B now, it becomes A, B.
    v.sketch.children.assign(was.children.begin(), was.children.begin() + static_cast<std::ptrdiff_t>(v.childCount));
    v.childrenDiffer = true;
  }
  const bool same = was.hash == v.sketch.hash && was.own == v.sketch.own && was.parent == v.sketch.parent &&
                    was.index == v.sketch.index && !v.childrenDiffer;
  if (!same) {
    // Must come before the entry is overwritten, since this copies its old state.
    noteOld(v.key, entry);
    if (v.childrenDiffer) reshuffled_.push_back(v.key);
  }
  // The same subviews: the entry keeps its list of them.
  if (!v.childrenDiffer) v.sketch.children = std::move(entry->children);
  *entry = std::move(v.sketch);
}

// Avoids writing a list of subviews while they come in the same order as last time, which is the
// usual case for an unchanged parent.
void SketchContext::addChild(OpenView& parent, const void* key) {
  ++parent.childCount;
  if (parent.childrenDiffer) {
    parent.sketch.children.push_back(key);
    return;
  }
  // Brought up to date in place, a view's subviews that come as its entry
  // before lists them are only counted: that list stands for them.
  const std::size_t at = parent.childCount - 1;
  if (parent.entry && inPlace_) {
    const std::vector<const void*>& was = parent.entry->children;
    if (at < was.size() && was[at] == key) return;
    // At the first difference, the part that matched is copied and the rest is listed one by one.
    // With A, B, C before and A, C now, A is only counted; at C the list becomes A and then C.
    parent.sketch.children.assign(was.begin(), was.begin() + static_cast<std::ptrdiff_t>(std::min(at, was.size())));
  }
  parent.childrenDiffer = true;
  parent.sketch.children.push_back(key);
}

void SketchContext::noteOld(const void* key, const ViewSketch* old) {
  // Only the first call for a key counts, so what is kept is the state from before this sketch.
  if (!oldIndex_.try_emplace(key, old_.size()).second) return;
  old_.emplace_back(key, old ? std::optional<ViewSketch>(*old) : std::nullopt);
}

// Uses its argument as a work list, going down through the stored children. A view drawn elsewhere
// by this sketch is kept, and its children are not followed from here.
void SketchContext::dropUndrawn(std::vector<const void*> gone) {
  while (!gone.empty()) {
    const void* key = gone.back();
    gone.pop_back();
    auto it = frame_.views.find(key);
    // Drawn by this sketch elsewhere (it moved to another superview).
    if (it == frame_.views.end() || it->second.stamp == stamp_) continue;
    // Both the old state and the children have to be read before the entry is erased.
    noteOld(key, &it->second);
    gone.insert(gone.end(), it->second.children.begin(), it->second.children.end());
    frame_.views.erase(it);
    foundKey_ = nullptr;
  }
}

// Has to come before the first view is sketched, because it replaces the whole frame. The entries
// stay as they are to be matched by key, while backdrops, images and roots are gathered again from
// nothing.
void SketchContext::updateInPlace(FrameSketch last) {
  frame_ = std::move(last);
  foundKey_ = nullptr;
  oldBackdrops_ = std::move(frame_.backdrops);
  frame_.backdrops.clear();
  frame_.images.clear();
  oldRoots_ = std::move(frame_.roots);
  frame_.roots.clear();
  keeps_ = true;
  inPlace_ = true;
}

void SketchContext::beginSpread(double margin, std::uint64_t salt) {
  const std::optional<Rect> outer = spreads_.empty() ? state_.clipBox : spreads_.front().outerClip;
  // The margin comes in points and is kept in pixels, so 10 at 3 pixels per point is 30; a
  // negative one counts as zero. Nested spreads carry on the outermost one's clip.
  spreads_.push_back({std::max(0.0, margin) * pixelsPerPoint(state_.ctm), outer, salt});
  stateChanged();
}

void SketchContext::endSpread() {
  if (!spreads_.empty()) spreads_.pop_back();
  stateChanged();
}

void SketchContext::backdrop(const Path& outline, double radius, std::uint64_t salt, ClearSides clear) {
  // As the blur reads it: the outline's box in device pixels, and three
  // standard deviations (half the radius each) around it.
  const Rect box = state_.ctm.apply(outline.boundingBox());
  const double sigma = radius / 2 * pixelsPerPoint(state_.ctm);
  // A radius of 20 at 2 pixels per point gives a sigma of 20 pixels, so the material reads 60 + 2
  // = 62 pixels around its box.
  const int pad = static_cast<int>(std::ceil(sigma * 3)) + kAntialiasMargin;
  PixelRect written = PixelRect::around(box, kAntialiasMargin);
  if (state_.clipBox && spreads_.empty()) written = written.intersection(PixelRect::around(*state_.clipBox, kAntialiasMargin));
  PixelRect reads = PixelRect::around(box, pad);
  // The box's own sides where the blur has faded out, when the box is
  // upright (as the blur finds them in device pixels).
  const AffineTransform& m = state_.ctm;
  // Rotated or mirrored, the box's left would no longer be the left side in device pixels, so the
  // full padding stays.
  if (m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0) {
    const PixelRect tight = PixelRect::around(box, kAntialiasMargin);
    if (clear.left) reads.x0 = tight.x0;
    if (clear.top) reads.y0 = tight.y0;
    if (clear.right) reads.x1 = tight.x1;
    if (clear.bottom) reads.y1 = tight.y1;
  }
  const std::uint64_t own =
      combine(combine(combine(stateHash(), 0xbd), hashPath(outline)), combine(hashDouble(radius), salt));
  const std::uint64_t params = combine(own, static_cast<std::uint64_t>(traits().userInterfaceStyle));
  // Taken before the material is noted itself, so that it covers only what was drawn earlier.
  const std::uint64_t input = readsHash(reads, params);
  frame_.backdrops.push_back({open_.empty() ? nullptr : open_.back().key, written, reads, input, params, !spreads_.empty()});
  notePixels(own, written);
}

// Folds in, in drawing order, each operation whose box meets the area, with the box as well as the
// hash. When none does, the seed comes back unchanged.
std::uint64_t SketchContext::readsHash(const PixelRect& reads, std::uint64_t seed) const {
  std::uint64_t h = seed;
  for (const auto& [reach, op] : ops_) {
    if (reach.intersects(reads)) h = combine(combine(h, op), combine(combine(reach.x0, reach.y0), combine(reach.x1, reach.y1)));
  }
  return h;
}

// Changes the hash of the innermost open view alone: no pixels are added, and materials do not see
// it.
void SketchContext::mix(std::uint64_t value) {
  if (!open_.empty()) open_.back().sketch.hash = combine(open_.back().sketch.hash, value);
}

// Runs once, however often results are asked for, since both take and takeChanges begin with it.
void SketchContext::finish() {
  if (finished_) return;
  finished_ = true;
  while (!open_.empty()) endView();
  if (inPlace_) {
    // What was drawn before and is not now: the windows no longer drawn,
    // and the subviews that left the views sketched again.
    std::vector<const void*> gone;
    for (const void* key : oldRoots_) {
      if (std::find(roots_.begin(), roots_.end(), key) == roots_.end()) gone.push_back(key);
    }
    for (const void* key : reshuffled_) {
      const std::optional<ViewSketch>& was = old_[oldIndex_.at(key)].second;
      // Both lookups find their key: endView notes the old state before listing a key here, and no
      // entry is erased until dropUndrawn below.
      const std::vector<const void*>& now = frame_.views.at(key).children;
      if (!was) continue;
      for (const void* child : was->children) {
        if (std::find(now.begin(), now.end(), child) == now.end()) gone.push_back(child);
      }
    }
    dropUndrawn(std::move(gone));
  }
  if (keeps_) frame_.roots = roots_;
}

// Moves the frame out, so takeChanges, which still reads it, has to be called first when both are
// wanted.
FrameSketch SketchContext::take() {
  finish();
  return std::move(frame_);
}

SketchChanges SketchContext::takeChanges() {
  finish();
  SketchChanges changes;
  // A view with no old state on record did not change, so its present entry serves for before as
  // well. A new view appears only in after, and a dropped one only in before.
  auto add = [&](const void* key) {
    if (!changes.after.views.contains(key)) {
      if (auto it = frame_.views.find(key); it != frame_.views.end()) changes.after.views.emplace(key, it->second);
    }
    if (!changes.before.views.contains(key)) {
      if (auto at = oldIndex_.find(key); at != oldIndex_.end()) {
        if (const auto& was = old_[at->second].second) changes.before.views.emplace(key, *was);
      } else if (auto it = frame_.views.find(key); it != frame_.views.end()) {
        changes.before.views.emplace(key, it->second);
      }
    }
  };
  changes.before.backdrops = oldBackdrops_;
  changes.after.backdrops = frame_.backdrops;
  for (const auto& entry : old_) add(entry.first);
  // All the subviews, before and after, of a view whose subviews changed:
  // those whose order changed against the others are found among them.
  for (const void* key : reshuffled_) {
    if (auto it = frame_.views.find(key); it != frame_.views.end()) {
      for (const void* child : std::vector<const void*>(it->second.children)) add(child);
    }
    if (const auto& was = old_[oldIndex_.at(key)].second) {
      for (const void* child : was->children) add(child);
    }
  }
  return changes;
}

}  // namespace zorb::ui
