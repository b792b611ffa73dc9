#include "platform/ui/render/damage_tracker.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>
#include <unordered_map>

#include "platform/ui/drawing/cairo_context.h"
#include "platform/ui/render/layered_png.h"
#include "platform/ui/render/system_overlays.h"

namespace zorb::ui {

namespace {

// Rectangles closer than this many pixels of wasted area are drawn as one.
constexpr long long kMergeSlack = 64 * 64;
// More rectangles than this are merged into fewer, larger ones.
constexpr std::size_t kMostRects = 8;
// Damage covering more of the frame than this draws the whole frame.
constexpr double kMostOfTheFrame = 0.6;
// A frame keeps the pixels under at most this many views that changed
// alone.
constexpr std::size_t kMostUnderlays = 4;
// The frames kept of one underlay to show again: a ring's pulse, at most,
// each of a box about a ring's size. A larger box (one a material's blur
// widened) would cost more to copy and show than the ring costs to draw.
constexpr std::size_t kMostReplays = 96;
constexpr std::size_t kMostReplayBytes = 4 << 20;
constexpr long long kMostReplayPixels = 128 * 128;

// Copies `pixels` (of `box`, device pixels) into `target`.
void pasteBox(cairo_surface_t* target, const PixelRect& box, const std::vector<std::uint32_t>& pixels) {
  cairo_surface_flush(target);
  const int stride = cairo_image_surface_get_stride(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  const auto width = static_cast<std::size_t>(box.x1 - box.x0);
  for (int y = box.y0; y < box.y1; ++y) {
    std::memcpy(data + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(box.x0) * 4,
                &pixels[static_cast<std::size_t>(y - box.y0) * width], width * 4);
  }
  cairo_surface_mark_dirty_rectangle(target, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
}

// Merges overlapping and nearly touching rectangles, then the pairs that
// grow least, until few are left.
std::vector<PixelRect> merged(std::vector<PixelRect> rects) {
  bool again = true;
  while (again) {
    again = false;
    for (std::size_t i = 0; i < rects.size() && !again; ++i) {
      for (std::size_t j = i + 1; j < rects.size(); ++j) {
        const PixelRect u = rects[i].unionWith(rects[j]);
        if (rects[i].intersects(rects[j]) || u.area() <= rects[i].area() + rects[j].area() + kMergeSlack) {
          rects[i] = u;
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          again = true;
          break;
        }
      }
    }
  }
  while (rects.size() > kMostRects) {
    std::size_t bi = 0, bj = 1;
    long long best = -1;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      for (std::size_t j = i + 1; j < rects.size(); ++j) {
        const long long growth = rects[i].unionWith(rects[j]).area() - rects[i].area() - rects[j].area();
        if (best < 0 || growth < best) {
          best = growth;
          bi = i;
          bj = j;
        }
      }
    }
    rects[bi] = rects[bi].unionWith(rects[bj]);
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
    // A merge may make rectangles overlap: merge those too.
    rects = merged(std::move(rects));
  }
  return rects;
}

// The views drawn in both frames whose drawing order, among their
// superview's subviews, changed against the others': those outside a
// longest run of subviews whose order stayed. Any two subviews whose
// order changed count one of them (views that only came or went move
// none).
std::vector<const void*> reordered(const FrameSketch& before, const FrameSketch& after) {
  // By superview: (new place, old place, key) of the views under it in both.
  std::unordered_map<const void*, std::vector<std::tuple<std::size_t, std::size_t, const void*>>> kept;
  std::vector<const void*> moved;
  // Only under a superview one of whose subviews took another place can
  // an order have changed (views that came or went shift the others'
  // places, but keep their order).
  std::unordered_map<const void*, bool> shifted;
  for (const auto& [key, now] : after.views) {
    auto it = before.views.find(key);
    if (it == before.views.end()) continue;
    if (it->second.parent != now.parent) {
      moved.push_back(key);
      continue;
    }
    if (it->second.index != now.index) shifted[now.parent] = true;
  }
  if (shifted.empty()) return moved;
  for (const auto& [key, now] : after.views) {
    if (!shifted.contains(now.parent)) continue;
    auto it = before.views.find(key);
    if (it == before.views.end() || it->second.parent != now.parent) continue;
    kept[now.parent].emplace_back(now.index, it->second.index, key);
  }
  for (auto& [parent, views] : kept) {
    std::sort(views.begin(), views.end());
    // A longest increasing run of the old places, in the new order
    // (patience sorting, with the run's members traced back).
    std::vector<std::size_t> tails;  // positions in `views`
    std::vector<std::ptrdiff_t> previous(views.size(), -1);
    for (std::size_t i = 0; i < views.size(); ++i) {
      const std::size_t old = std::get<1>(views[i]);
      auto at = std::lower_bound(tails.begin(), tails.end(), old,
                                 [&](std::size_t t, std::size_t o) { return std::get<1>(views[t]) < o; });
      if (at != tails.begin()) previous[i] = static_cast<std::ptrdiff_t>(*(at - 1));
      if (at == tails.end()) {
        tails.push_back(i);
      } else {
        *at = i;
      }
    }
    std::vector<bool> stayed(views.size(), false);
    for (std::ptrdiff_t i = tails.empty() ? -1 : static_cast<std::ptrdiff_t>(tails.back()); i >= 0; i = previous[i]) {
      stayed[static_cast<std::size_t>(i)] = true;
    }
    for (std::size_t i = 0; i < views.size(); ++i) {
      if (!stayed[i]) moved.push_back(std::get<2>(views[i]));
    }
  }
  return moved;
}

// Where `key` stands in the drawing, from its window down: each view on
// the way with its place among its superview's subviews, as `now` has it
// (a view gone from it, as `was` had it). Empty when that cannot be told.
std::vector<std::pair<const void*, std::size_t>> placeOf(const void* key, const FrameSketch& now,
                                                          const FrameSketch* was) {
  std::vector<std::pair<const void*, std::size_t>> path;
  for (const void* at = key; at;) {
    auto it = now.views.find(at);
    const ViewSketch* entry = it != now.views.end() ? &it->second : nullptr;
    if (!entry && was) {
      auto old = was->views.find(at);
      if (old != was->views.end()) entry = &old->second;
    }
    // Not drawn, or a tree that does not end (never in a sketch).
    if (!entry || path.size() > now.views.size() + 1) return {};
    path.emplace_back(at, entry->index);
    at = entry->parent;
  }
  std::reverse(path.begin(), path.end());
  return path;
}

// Whether what `key` draws itself is drawn before the backdrop of the
// material `material` (which a material's blur then reads): true when it
// stands before it in the drawing order or above it, false when after it
// or in its subtree (drawn over its blur); true when either's place cannot
// be told.
bool drawnBeforeBackdrop(const void* key, const void* material, const FrameSketch& now, const FrameSketch& was) {
  const auto at = placeOf(key, now, &was);
  const auto mine = placeOf(material, now, nullptr);
  if (at.empty() || mine.empty()) return true;
  std::size_t i = 0;
  while (i < at.size() && i < mine.size() && at[i].first == mine[i].first) ++i;
  if (i == at.size()) return true;     // the material itself, or a view it lies in
  if (i == mine.size()) return false;  // in the material's subtree
  return at[i].second <= mine[i].second;
}

// What a view's drawing reaches, its own and its subviews'.
PixelRect reachOf(const ViewSketch& s) { return s.own.unionWith(s.subtree); }

// Whether `r` lies within `box` (an empty one does).
bool holds(const PixelRect& box, const PixelRect& r) {
  return r.isEmpty() || (r.x0 >= box.x0 && r.y0 >= box.y0 && r.x1 <= box.x1 && r.y1 <= box.y1);
}

bool sameBackdrop(const BackdropSketch& a, const BackdropSketch& b) {
  return a.view == b.view && a.box == b.box && a.reads == b.reads && a.input == b.input && a.own == b.own &&
         a.inBitmap == b.inBitmap;
}

// The materials of `sketch` whose blur reads or writes any of `box`.
std::vector<BackdropSketch> materialsIn(const FrameSketch& sketch, const PixelRect& box) {
  std::vector<BackdropSketch> in;
  for (const BackdropSketch& b : sketch.backdrops) {
    if (b.reads.intersects(box) || b.box.intersects(box)) in.push_back(b);
  }
  return in;
}

// Clips `c` to `rects` (device pixels), keeping its transform.
void clipTo(cairo_t* c, const std::vector<PixelRect>& rects) {
  cairo_matrix_t points;
  cairo_get_matrix(c, &points);
  cairo_identity_matrix(c);
  for (const PixelRect& r : rects) cairo_rectangle(c, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  cairo_clip(c);
  cairo_set_matrix(c, &points);
}

}  // namespace

std::vector<PixelRect> DamageTracker::compare(const FrameSketch& before, const FrameSketch& after, PixelRect pixels,
                                              bool& placesChanged, const FrameSketch* whole,
                                              std::vector<std::uint64_t>* inputs) {
  std::vector<PixelRect> damage;
  placesChanged = false;
  // What changed, by view: where its drawing reached before and reaches now.
  std::vector<std::pair<const void*, PixelRect>> changed;
  auto add = [&](const PixelRect& r) {
    const PixelRect in = r.intersection(pixels);
    if (!in.isEmpty()) damage.push_back(in);
  };
  auto change = [&](const void* key, const PixelRect& r) {
    add(r);
    if (!r.isEmpty()) changed.emplace_back(key, r);
  };
  for (const auto& [key, now] : after.views) {
    auto it = before.views.find(key);
    if (it == before.views.end()) {
      change(key, now.own);
      placesChanged = true;
      continue;
    }
    const ViewSketch& was = it->second;
    if (was.hash != now.hash || was.own != now.own) {
      change(key, was.own);
      change(key, now.own);
      placesChanged = true;
    }
  }
  for (const auto& [key, was] : before.views) {
    if (!after.views.contains(key)) {
      change(key, was.own);
      placesChanged = true;
    }
  }
  // Moved in the drawing order: what it and its subviews cover lies over
  // (or under) other views than before.
  for (const void* key : reordered(before, after)) {
    change(key, before.views.at(key).subtree);
    change(key, after.views.at(key).subtree);
  }
  if (inputs) {
    inputs->clear();
    for (const BackdropSketch& b : after.backdrops) inputs->push_back(b.input);
  }
  // A blur of what lies under a material reads more than it writes: when
  // any pixel it reads is drawn again, all it reads is, so that it reads
  // what a whole frame gives it there (and not what the last frame left
  // over it).
  // One whose input stayed the same is drawn from the pixels it gave last
  // (kept by the renderer): it reads nothing.
  // So is one drawn straight into the frame, of the same parameters
  // where it was, that no view drawn before it changed where it reads: its subtree taken as it was or
  // sketched again, what a change drew before it is all it reads, and
  // its input stays the one it had (`inputs`), which the renderer keeps
  // its pixels by.
  std::vector<const BackdropSketch*> backdrops;
  for (std::size_t i = 0; i < after.backdrops.size(); ++i) {
    const BackdropSketch& b = after.backdrops[i];
    const BackdropSketch* kept = nullptr;
    for (const BackdropSketch& was : before.backdrops) {
      if (was.view == b.view && was.box == b.box && was.reads == b.reads && was.own == b.own) {
        kept = &was;
        if (was.input == b.input) break;
      }
    }
    if (kept && kept->input == b.input) continue;
    if (kept && whole && b.view && !b.inBitmap) {
      const bool readsAChange = std::any_of(changed.begin(), changed.end(), [&](const auto& c) {
        return c.second.intersects(b.reads) && drawnBeforeBackdrop(c.first, b.view, *whole, before);
      });
      if (!readsAChange) {
        if (inputs) (*inputs)[i] = kept->input;
        continue;
      }
    }
    backdrops.push_back(&b);
    // What it writes changes with what it reads: a material after it that
    // reads there reads a change.
    changed.emplace_back(b.view, b.box);
  }
  if (damage.empty()) return damage;
  std::vector<bool> taken(backdrops.size(), false);
  for (bool grew = true; grew;) {
    grew = false;
    for (std::size_t i = 0; i < backdrops.size(); ++i) {
      if (taken[i]) continue;
      const PixelRect& reads = backdrops[i]->reads;
      if (std::any_of(damage.begin(), damage.end(), [&](const PixelRect& d) { return d.intersects(reads); })) {
        taken[i] = true;
        add(reads);
        grew = true;
      }
    }
  }
  damage = merged(std::move(damage));
  long long area = 0;
  for (const PixelRect& r : damage) area += r.area();
  if (static_cast<double>(area) > kMostOfTheFrame * static_cast<double>(pixels.area())) return {pixels};
  return damage;
}

DamageTracker::Damage DamageTracker::update(const std::vector<const View*>& windows, const RenderOptions& options,
                                            PixelRect pixels) {
  const TraitCollection traits =
      options.traits.value_or(windows.empty() ? TraitCollection{} : windows.front()->traitCollection());
  const bool same = hasLast_ && pixels == pixels_ && options.scale == scale_ && traits == traits_;
  Damage damage;
  replaying_ = nullptr;
  if (same) {
    const Underlay* over = nullptr;
    if (const Replay* replay = replayFor(windows, options, pixels, over)) {
      View::markDrawingChanges();
      markedAt_ = View::latestDrawingGeneration();
      replaying_ = replay;
      replayingBox_ = over->box;
      replayed_ = replayed_.unionWith(over->box);
      damage.rects = {over->box};
      return damage;
    }
  }
  View::beginDrawingSketch();
  View::markDrawingChanges();
  markedAt_ = View::latestDrawingGeneration();
  // Brought up to date in place when the frame before is comparable.
  if (same) {
    SketchContext sketch(options.scale, traits);
    sketch.updateInPlace(std::move(last_));
    sketchLayered(windows, sketch, options);
    const SketchChanges changes = sketch.takeChanges();
    damage.viewsSketched = sketch.sketchedViews();
    last_ = sketch.take();
    std::vector<std::uint64_t> inputs;
    damage.rects = compare(changes.before, changes.after, pixels, damage.placesChanged, &last_, &inputs);
    for (std::size_t i = 0; i < inputs.size() && i < last_.backdrops.size(); ++i) last_.backdrops[i].input = inputs[i];
    if (!replayed_.isEmpty()) {
      damage.rects.push_back(replayed_);
      damage.rects = merged(std::move(damage.rects));
      replayed_ = {};
    }
    changed_.clear();
    for (const auto& [key, now] : changes.after.views) {
      auto it = changes.before.views.find(key);
      if (it == changes.before.views.end()) {
        changed_.emplace_back(key, reachOf(now));
        continue;
      }
      const ViewSketch& was = it->second;
      if (was.hash != now.hash || was.own != now.own || was.parent != now.parent || was.index != now.index) {
        changed_.emplace_back(key, reachOf(was).unionWith(reachOf(now)));
      }
    }
    for (const auto& [key, was] : changes.before.views) {
      if (!changes.after.views.contains(key)) changed_.emplace_back(key, reachOf(was));
    }
    keepUnderlays();
  } else {
    changed_.clear();
    underlays_.clear();
    replayed_ = {};
    SketchContext sketch(options.scale, traits);
    sketch.keepForNext();
    sketch.reserve(last_.views.size());
    sketchLayered(windows, sketch, options);
    last_ = sketch.take();
    damage.viewsSketched = sketch.sketchedViews();
    damage.full = true;
    damage.placesChanged = true;
    damage.rects = {pixels};
  }
  hasLast_ = true;
  pixels_ = pixels;
  scale_ = options.scale;
  traits_ = traits;
  return damage;
}

void drawDamaged(const std::vector<const View*>& windows, CairoContext& frame, const RenderOptions& options,
                 const DamageTracker& tracker, const std::vector<PixelRect>& rects, bool whole) {
  if (rects.empty()) return;
  if (options.traits) frame.setTraits(*options.traits);
  cairo_t* c = frame.native();
  cairo_surface_t* target = cairo_get_target(c);
  const bool framesPixels = cairo_image_surface_get_width(target) == tracker.pixels_.x1 &&
                            cairo_image_surface_get_height(target) == tracker.pixels_.y1;
  if (const DamageTracker::Replay* replay = std::exchange(tracker.replaying_, nullptr)) {
    // A frame shown before, again: its pixels, when nothing changed since
    // the update found it and the damage is its box. Else the sketch does
    // not describe what is shown there, and every view is drawn.
    const PixelRect& box = tracker.replayingBox_;
    if (!whole && framesPixels && View::latestDrawingGeneration() == tracker.markedAt_ &&
        std::all_of(rects.begin(), rects.end(), [&](const PixelRect& r) { return holds(box, r); })) {
      pasteBox(target, box, replay->pixels);
      return;
    }
    whole = true;
  }
  if (!whole && !windows.empty() && tracker.drawOverUnderlays(windows, frame, options, rects)) {
    cairo_surface_flush(target);
    return;
  }
  // What lies under the views that changed alone, as this frame draws it.
  std::vector<DamagedRegion::Take> takes;
  if (!whole && !windows.empty() && framesPixels) takes = tracker.underlaysToTake(windows, tracker.pixels_, rects);
  cairo_save(c);
  clipTo(c, rects);
  const double width = cairo_image_surface_get_width(target) / options.scale;
  const double height = cairo_image_surface_get_height(target) / options.scale;
  frame.fillRect({0, 0, width, height}, options.background);
  DamagedRegion region{rects, &tracker.last(), whole};
  if (!takes.empty()) region.takes = &takes;
  if (!windows.empty()) drawLayered(windows, frame, options, &region);
  cairo_restore(c);
  cairo_surface_flush(target);
  if (whole) tracker.underlays_.clear();
  for (DamagedRegion::Take& t : takes) {
    if (!t.taken) continue;
    auto kept = std::find_if(tracker.underlays_.begin(), tracker.underlays_.end(),
                             [&](const DamageTracker::Underlay& u) { return u.view == t.view; });
    if (kept == tracker.underlays_.end()) kept = tracker.underlays_.emplace(tracker.underlays_.end());
    const ViewSketch& entry = tracker.last_.views.at(t.view);
    kept->view = t.view;
    kept->index = entry.index;
    kept->above.clear();
    for (const void* at = entry.parent; at; at = tracker.last_.views.at(at).parent) kept->above.push_back(at);
    std::reverse(kept->above.begin(), kept->above.end());
    // Taken again as it was (the ring at its largest once more), it keeps
    // the frames drawn over it.
    if (kept->box != t.box || kept->pixels != t.pixels) {
      kept->replays.clear();
      kept->replayBytes = 0;
    }
    kept->box = t.box;
    kept->pixels = std::move(t.pixels);
    kept->materials = materialsIn(tracker.last_, t.box);
  }
}

bool DamageTracker::standsAsLast(const std::vector<const View*>& windows, const RenderOptions& options,
                                 PixelRect pixels) const {
  if (!hasLast_ || pixels != pixels_ || options.scale != scale_) return false;
  const TraitCollection traits =
      options.traits.value_or(windows.empty() ? TraitCollection{} : windows.front()->traitCollection());
  if (traits != traits_) return false;
  // The sketch's roots: each window, then what the system shows over it.
  const std::vector<const void*>& roots = last_.roots;
  std::size_t at = 0;
  for (const View* view : windows) {
    const auto* window = dynamic_cast<const Window*>(view);
    const void* overlays = reinterpret_cast<const char*>(view) + 1;
    if (at >= roots.size() || roots[at] != view) return false;
    ++at;
    if (window) {
      if (at >= roots.size() || roots[at] != overlays) return false;
      ++at;
    }
    if (view->holdsLayoutChange()) return false;
    if (!window) continue;
    auto shown = last_.views.find(overlays);
    if (showsSystemOverlays(*window) || (shown != last_.views.end() && !shown->second.own.isEmpty())) return false;
  }
  return at == roots.size();
}

bool DamageTracker::windowsAsSketched(const std::vector<const View*>& windows) const {
  return std::all_of(windows.begin(), windows.end(), [&](const View* window) {
    auto entry = last_.views.find(window);
    return entry != last_.views.end() && entry->second.reusable &&
           entry->second.generation == sketchGeneration(*window);
  });
}

bool DamageTracker::findsNothing(const std::vector<const View*>& windows, const RenderOptions& options,
                                 PixelRect pixels) const {
  if (!windowsAsSketched(windows) || !standsAsLast(windows, options, pixels)) return false;
  // Last, as it costs most: a polled view's change stamps its window.
  View::pollDrawingChanges();
  return windowsAsSketched(windows);
}

std::optional<DamageTracker::Pose> DamageTracker::poseOf(const View& v) {
  if (!v.subviews().empty() || v.layer().mask || !v.reportsDrawingChanges() || v.viewController()) {
    return std::nullopt;
  }
  const Rect b = v.bounds();
  const Point c = v.center();
  const AffineTransform t = v.transform();
  return Pose{v.lookGeneration(),
              {b.minX(), b.minY(), b.width(), b.height(), c.x, c.y, t.a, t.b, t.c, t.d, t.tx, t.ty, v.alpha()}};
}

const DamageTracker::Replay* DamageTracker::replayFor(const std::vector<const View*>& windows,
                                                      const RenderOptions& options, PixelRect pixels,
                                                      const Underlay*& over) const {
  if (underlays_.empty() || !standsAsLast(windows, options, pixels)) return nullptr;
  // Every window's subtree reports its changes, so that the generations
  // tell all that changed.
  for (const View* window : windows) {
    auto entry = last_.views.find(window);
    if (entry == last_.views.end() || !entry->second.reusable) return nullptr;
  }
  View::pollDrawingChanges();
  const View* changed = View::soleDrawingChange();
  if (!changed) return nullptr;
  for (const Underlay& u : underlays_) {
    if (u.view != changed) continue;
    if (u.replays.empty() || u.above.empty() || changed->superview() != u.above.back()) return nullptr;
    // What is shown differs from the frame kept only in the box: where the
    // view reached in the last frame sketched (frames shown since lie in
    // the box too).
    auto drawn = last_.views.find(u.view);
    if (drawn != last_.views.end() && !holds(u.box, reachOf(drawn->second))) return nullptr;
    const std::optional<Pose> pose = poseOf(*changed);
    if (!pose) return nullptr;
    for (const Replay& r : u.replays) {
      if (r.pose == *pose) {
        over = &u;
        return &r;
      }
    }
    return nullptr;
  }
  return nullptr;
}

void DamageTracker::keepReplay(Underlay& u, CairoContext& frame) const {
  // Only a frame whose one change is the view, drawn as the update found
  // it, is the pixels of its pose.
  if (changed_.size() != 1 || changed_.front().first != u.view || View::latestDrawingGeneration() != markedAt_) return;
  const std::optional<Pose> pose = poseOf(*static_cast<const View*>(u.view));
  if (!pose) return;
  if (std::any_of(u.replays.begin(), u.replays.end(), [&](const Replay& r) { return r.pose == *pose; })) return;
  if (u.box.area() > kMostReplayPixels) return;
  const std::size_t bytes = static_cast<std::size_t>(u.box.area()) * 4;
  if (bytes > kMostReplayBytes) return;
  // The oldest make room: a ring whose look changed passes through new
  // poses, and those kept of the old look are shown no more.
  while (!u.replays.empty() && (u.replays.size() >= kMostReplays || u.replayBytes + bytes > kMostReplayBytes)) {
    u.replayBytes -= u.replays.front().pixels.size() * 4;
    u.replays.erase(u.replays.begin());
  }
  Replay replay{*pose, {}};
  copyFromFrame(frame, u.box, replay.pixels);
  u.replayBytes += bytes;
  u.replays.push_back(std::move(replay));
}

void DamageTracker::reset() {
  last_ = {};
  hasLast_ = false;
  changed_.clear();
  underlays_.clear();
  replaying_ = nullptr;
  replayed_ = {};
}

void DamageTracker::keepUnderlays() {
  std::erase_if(underlays_, [&](const Underlay& u) {
    for (const auto& [key, reach] : changed_) {
      if (key != u.view && reach.intersects(u.box)) return true;
    }
    // The materials under it there blur what they blurred.
    const std::vector<BackdropSketch> materials = materialsIn(last_, u.box);
    if (!std::equal(materials.begin(), materials.end(), u.materials.begin(), u.materials.end(), sameBackdrop)) {
      return true;
    }
    const void* parent = nullptr;
    for (const void* key : u.above) {
      auto it = last_.views.find(key);
      if (it == last_.views.end() || it->second.parent != parent) return true;
      parent = key;
    }
    // Not drawn now (faded out) it may be again, where it stood.
    auto it = last_.views.find(u.view);
    return it != last_.views.end() && (it->second.parent != parent || it->second.index != u.index);
  });
}

bool DamageTracker::drawOverUnderlays(const std::vector<const View*>& windows, CairoContext& frame,
                                      const RenderOptions& options, const std::vector<PixelRect>& rects) const {
  if (underlays_.empty() || changed_.empty()) return false;
  auto find = [&](const void* view) -> const Underlay* {
    for (const Underlay& u : underlays_) {
      if (u.view == view) return &u;
    }
    return nullptr;
  };
  for (const auto& [key, reach] : changed_) {
    const Underlay* u = find(key);
    if (!u || !holds(u->box, reach)) return false;
  }
  // Each rectangle in one box; each box's rectangles drawn over it.
  std::vector<std::vector<PixelRect>> over(underlays_.size());
  for (const PixelRect& r : rects) {
    auto at = std::find_if(underlays_.begin(), underlays_.end(), [&](const Underlay& u) { return holds(u.box, r); });
    if (at == underlays_.end()) return false;
    over[static_cast<std::size_t>(at - underlays_.begin())].push_back(r);
  }
  cairo_surface_t* target = frame.target();
  if (cairo_image_surface_get_width(target) != pixels_.x1 || cairo_image_surface_get_height(target) != pixels_.y1) {
    return false;
  }
  // The views above each still only place their subviews.
  for (std::size_t i = 0; i < underlays_.size(); ++i) {
    if (over[i].empty()) continue;
    const Underlay& u = underlays_[i];
    if (std::find(windows.begin(), windows.end(), u.above.front()) == windows.end()) return false;
    for (const void* key : u.above) {
      if (!onlyPlacesSubviews(*static_cast<const View*>(key))) return false;
    }
  }
  cairo_surface_flush(target);
  const int stride = cairo_image_surface_get_stride(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  cairo_t* c = frame.native();
  for (std::size_t i = 0; i < underlays_.size(); ++i) {
    if (over[i].empty()) continue;
    const Underlay& u = underlays_[i];
    const auto width = static_cast<std::size_t>(u.box.x1 - u.box.x0);
    for (const PixelRect& r : over[i]) {
      for (int y = r.y0; y < r.y1; ++y) {
        std::memcpy(data + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(r.x0) * 4,
                    &u.pixels[static_cast<std::size_t>(y - u.box.y0) * width + static_cast<std::size_t>(r.x0 - u.box.x0)],
                    static_cast<std::size_t>(r.x1 - r.x0) * 4);
      }
      cairo_surface_mark_dirty_rectangle(target, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    }
    cairo_save(c);
    clipTo(c, over[i]);
    bool reached = false;
    DamagedRegion region{over[i], &last_, false};
    region.over = u.view;
    region.above = &u.above;
    region.reached = &reached;
    drawLayered(windows, frame, options, &region);
    if (!reached) {
      // The view is no longer where it stood: the rectangles drawn afresh.
      const double width = cairo_image_surface_get_width(target) / options.scale;
      const double height = cairo_image_surface_get_height(target) / options.scale;
      frame.fillRect({0, 0, width, height}, options.background);
      DamagedRegion afresh{over[i], &last_, false};
      drawLayered(windows, frame, options, &afresh);
    }
    cairo_restore(c);
    keepReplay(underlays_[i], frame);
  }
  return true;
}

std::vector<DamagedRegion::Take> DamageTracker::underlaysToTake(const std::vector<const View*>& windows,
                                                                PixelRect pixels,
                                                                const std::vector<PixelRect>& rects) const {
  std::vector<DamagedRegion::Take> takes;
  if (changed_.empty() || changed_.size() > kMostUnderlays) return takes;
  for (const auto& [key, reach] : changed_) {
    auto it = last_.views.find(key);
    if (it == last_.views.end() || reach.isEmpty()) continue;
    // The views above it, each drawing only what lies under its subviews.
    std::vector<const void*> above;
    for (const void* at = it->second.parent; at;) {
      auto entry = last_.views.find(at);
      if (entry == last_.views.end() || above.size() > last_.views.size()) break;
      above.push_back(at);
      at = entry->second.parent;
    }
    if (above.empty()) continue;
    std::reverse(above.begin(), above.end());
    if (std::find(windows.begin(), windows.end(), above.front()) == windows.end()) continue;
    const bool placing = std::all_of(above.begin(), above.end(), [&](const void* a) {
      const View& v = *static_cast<const View*>(a);
      return onlyPlacesSubviews(v) && (a == above.front() || v.superview() == last_.views.at(a).parent);
    });
    if (!placing) continue;
    // Its reach, in a damaged rectangle the frame draws whole: kept, unless
    // the box kept before is larger (a ring grown to its largest, drawn
    // over the pixels under its largest reach). Not the whole rectangle:
    // one merged with a far change (a bar's material drawn again as a
    // screen comes) would hold the box at that size for as long as the
    // view stays.
    auto within = std::find_if(rects.begin(), rects.end(), [&](const PixelRect& r) { return holds(r, reach); });
    if (within == rects.end()) continue;
    const PixelRect box = reach.intersection(pixels);
    const bool larger = std::any_of(underlays_.begin(), underlays_.end(),
                                    [&](const Underlay& u) { return u.view == key && !holds(box, u.box); });
    if (box.isEmpty() || larger) continue;
    // No other change there, no material reading it, no box of another.
    // A material in a bitmap reads the bitmap, which the view is not drawn
    // into (the views above it draw none), and what the bitmap starts from,
    // the frame under it: only a view drawn before it is read.
    const bool alone =
        std::none_of(changed_.begin(), changed_.end(),
                     [&](const auto& c) { return c.first != key && c.second.intersects(box); }) &&
        std::all_of(last_.backdrops.begin(), last_.backdrops.end(),
                    [&](const BackdropSketch& b) {
                      return !(b.reads.intersects(box) || b.box.intersects(box)) ||
                             (b.view && !drawnBeforeBackdrop(key, b.view, last_, last_));
                    }) &&
        std::none_of(takes.begin(), takes.end(), [&](const DamagedRegion::Take& t) { return t.box.intersects(box); });
    if (!alone) continue;
    takes.push_back({key, box, {}, false});
  }
  return takes;
}

}  // namespace zorb::ui
