#include "platform/ui/animation/view_animator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/ui/views/view_change_journal.h"

namespace zorb::ui {

AnimationParameters AnimationParameters::spring(double response, double dampingFraction, double delay) {
  AnimationParameters p;
  p.timing = Timing::springTiming(SpringParameters::fromResponse(response, dampingFraction));
  p.delay = delay;
  p.durationFromSpring = true;
  return p;
}

// The platform's duration-based spring: the duration is kept, the spring's
// response equals it, and the damping ratio is its damping fraction.
AnimationParameters AnimationParameters::springDamping(double duration, double ratio, double velocity) {
  AnimationParameters p;
  SpringParameters s = SpringParameters::fromResponse(duration, ratio);
  s.initialVelocity = velocity;
  p.timing = Timing::springTiming(s);
  p.duration = duration;
  p.durationFromSpring = false;
  return p;
}

double AnimationParameters::effectiveDuration() const {
  if (timing.kind == CurveKind::spring && durationFromSpring) return timing.settlingDuration();
  return duration;
}

ViewAnimator::Snapshot ViewAnimator::snapshot(View& v) {
  return {v.sharedSelf(), v.bounds(), v.center(), v.alpha(), v.transform(), v.backgroundColor()};
}

void ViewAnimator::capture(View& v, std::vector<Snapshot>& out) const {
  out.push_back(snapshot(v));
  for (auto& s : v.subviews()) capture(*s, out);
}

// What a block of changes touched: the views that were under the root
// when first touched, with their values then (what a walk of the whole
// tree before the block would have found for them), and the views that
// joined a tree during the block. Untouched views keep their values, so
// they need no visit. An entry whose view died is stale: another view may
// have been made at its address.
class ViewAnimator::Journal : public ViewChangeJournal {
 public:
  explicit Journal(View& root) : root_(root) {}

  void willChange(View& v) override {
    // A view outside the root (one being made, say) can come under it only
    // by joining, which lists it then.
    if (fresh(v) || !under(v)) return;
    Entry& made = entries_[&v];
    made = Entry{};
    made.self = v.weak_from_this();
    made.existed = true;
    made.before = snapshot(v);
    order_.push_back(&v);
  }

  // The views below keep their values as they leave with it, but are no
  // longer found under the root by their ancestors: they are kept now.
  void willLeave(View& v) override {
    willChange(v);
    Entry* e = fresh(v);
    if (!e || !e->existed) return;
    for (const auto& s : v.subviews()) keepBelow(*s);
  }

  void didJoin(View& v) override {
    Entry* e = fresh(v);
    if (e && (e->existed || e->listed)) return;
    join(v);
  }

  // The views that were under the root before and still are, with their
  // values before and now (in the same order), then the views new under
  // the root with their values now.
  void collect(std::vector<Snapshot>& before, std::vector<Snapshot>& after) {
    for (const View* p : order_) {
      const Entry& e = entries_[p];
      auto v = e.before.view.lock();
      if (!v || v.get() != p || !under(*v)) continue;
      before.push_back(e.before);
      after.push_back(snapshot(*v));
    }
    for (const auto& weak : arrivals_) {
      auto v = weak.lock();
      if (v && under(*v)) after.push_back(snapshot(*v));
    }
  }

 private:
  struct Entry {
    std::weak_ptr<LayoutItem> self;
    bool existed = false;  // under the root when first touched
    bool listed = false;   // among the arrivals
    Snapshot before{};
  };

  // The entry of `v` itself, not of a dead view that had its address.
  Entry* fresh(View& v) {
    auto it = entries_.find(&v);
    if (it == entries_.end()) return nullptr;
    auto self = it->second.self.lock();
    return self && self.get() == static_cast<LayoutItem*>(&v) ? &it->second : nullptr;
  }

  void keepBelow(View& v) {
    willChange(v);
    for (const auto& s : v.subviews()) keepBelow(*s);
  }

  bool under(const View& v) const { return &v == &root_ || v.isDescendant(&root_); }

  // A view joined a tree: it and every view below it that was not under
  // the root before are new there.
  void join(View& v) {
    Entry* e = fresh(v);
    if (e && e->existed) return;
    if (!e) {
      e = &entries_[&v];
      *e = Entry{};
      e->self = v.weak_from_this();
    }
    if (!e->listed) {
      e->listed = true;
      arrivals_.push_back(v.sharedSelf());
    }
    for (const auto& s : v.subviews()) join(*s);
  }

  View& root_;
  std::unordered_map<const View*, Entry> entries_;
  std::vector<const View*> order_;
  std::vector<std::weak_ptr<View>> arrivals_;
};

namespace {
double mix(double a, double b, double k) { return a + (b - a) * k; }
Color mixColor(const Color& a, const Color& b, double k) {
  Color x = a.toSRGB(), y = b.toSRGB();
  return Color(mix(x.red(), y.red(), k), mix(x.green(), y.green(), k), mix(x.blue(), y.blue(), k),
               mix(x.alpha(), y.alpha(), k));
}
}  // namespace

void ViewAnimator::apply(const Snapshot& a, const Snapshot& b, double k) const {
  auto v = b.view.lock();
  if (!v) return;
  v->setBounds({mix(a.bounds.minX(), b.bounds.minX(), k), mix(a.bounds.minY(), b.bounds.minY(), k),
                mix(a.bounds.width(), b.bounds.width(), k), mix(a.bounds.height(), b.bounds.height(), k)});
  v->setCenter({mix(a.center.x, b.center.x, k), mix(a.center.y, b.center.y, k)});
  v->setAlpha(std::clamp(mix(a.alpha, b.alpha, k), 0.0, 1.0));
  const AffineTransform& s = a.transform;
  const AffineTransform& t = b.transform;
  v->setTransform({mix(s.a, t.a, k), mix(s.b, t.b, k), mix(s.c, t.c, k), mix(s.d, t.d, k),
                   mix(s.tx, t.tx, k), mix(s.ty, t.ty, k)});
  if (a.background && b.background) {
    v->setBackgroundColor(k >= 1 ? b.background : std::optional<Color>(mixColor(*a.background, *b.background, k)));
  } else {
    v->setBackgroundColor(k >= 1 ? b.background : a.background);
  }
}

std::size_t ViewAnimator::animate(const AnimationParameters& p, const std::function<void()>& changes,
                                  std::function<void(bool)> completion) {
  auto root = root_.lock();
  std::vector<Snapshot> before, after;
  if (root) capture(*root, before);
  changes();
  if (root) capture(*root, after);
  return begin(p, before, after, {}, std::move(completion));
}

std::optional<std::size_t> ViewAnimator::animateAfter(
    const std::function<void()>& changes, const std::function<std::optional<AnimationParameters>()>& parameters,
    const std::function<std::optional<Appearance>(View&)>& insertedFrom, std::function<void(bool)> completion) {
  auto root = root_.lock();
  if (!root) {
    changes();
    std::optional<AnimationParameters> p = parameters();
    if (!p) return std::nullopt;
    return begin(*p, {}, {}, insertedFrom, std::move(completion));
  }
  Journal journal(*root);
  {
    ViewChangeJournal::Scope scope(journal);
    changes();
  }
  std::optional<AnimationParameters> p = parameters();
  if (!p) return std::nullopt;
  std::vector<Snapshot> before, after;
  journal.collect(before, after);
  return begin(*p, before, after, insertedFrom, std::move(completion), /*stillEndsAtOnce=*/true);
}

std::size_t ViewAnimator::begin(const AnimationParameters& p, const std::vector<Snapshot>& before,
                                const std::vector<Snapshot>& after,
                                const std::function<std::optional<Appearance>(View&)>& insertedFrom,
                                std::function<void(bool)> completion, bool stillEndsAtOnce) {
  std::size_t index = firstRecord_ + records_.size();
  AnimationRecord record;
  record.parameters = p;
  record.startTime = timeline_.now() + p.delay;
  auto run = std::make_unique<Running>();
  run->index = index;
  run->parameters = p;
  run->start = timeline_.now() + p.delay;
  run->duration = p.effectiveDuration();
  run->completion = std::move(completion);
  // Views made inside the block have no "before": they appear at their end
  // state, unless they come in from an appearance of their own. Both lists
  // walk the tree in the same order, so a view is mostly found at the same
  // place in each; the others are looked up by view.
  std::map<const View*, const Snapshot*> earlier;
  bool indexed = false;
  auto previous = [&](std::size_t i, const Snapshot& a, const View* v) -> const Snapshot* {
    if (i < before.size() && !before[i].view.owner_before(a.view) && !a.view.owner_before(before[i].view)) {
      return &before[i];
    }
    if (!indexed) {
      for (const auto& snap : before) {
        if (auto w = snap.view.lock()) earlier[w.get()] = &snap;
      }
      indexed = true;
    }
    auto it = earlier.find(v);
    return it == earlier.end() ? nullptr : it->second;
  };
  for (std::size_t i = 0; i < after.size(); ++i) {
    const Snapshot& a = after[i];
    auto v = a.view.lock();
    const Snapshot* found = v ? previous(i, a, v.get()) : nullptr;
    if (!found) {
      if (v && insertedFrom) {
        if (std::optional<Appearance> from = insertedFrom(*v)) {
          Snapshot start = a;
          start.alpha = from->alpha;
          start.transform = from->transform;
          run->tracks.emplace_back(start, a);
        }
      }
      continue;
    }
    const Snapshot& b = *found;
    if (b.bounds != a.bounds || b.center != a.center || b.alpha != a.alpha || b.transform != a.transform ||
        !(b.background == a.background)) {
      run->tracks.emplace_back(b, a);
    }
  }
  record.changedProperties = static_cast<int>(run->tracks.size());
  records_.push_back(record);
  // The animator lives as long as its window: the oldest records go, many
  // at a time, so the history stays bounded at little cost per animation.
  if (records_.size() >= 2 * kRecordsKept) {
    records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(kRecordsKept));
    firstRecord_ += kRecordsKept;
  }
  // A block that moved nothing, with no completion waiting for its end,
  // has nothing left to do: it ends here and asks the timeline for nothing
  // (a list scrolled to the offset it is at, a view faded to the alpha it
  // has).
  if (run->tracks.empty() && !run->completion) {
    records_.back().finished = true;
    return index;
  }

  if (mode_ == AnimationMode::stepped && !run->tracks.empty()) {
    for (auto& [from, to] : run->tracks) apply(from, to, 0);
    if (!link_) {
      link_ = DisplayLink::make<ViewAnimator>(timeline_, weak_from_this(),
                                              [](ViewAnimator& a, double now) { a.step(now); });
    }
    running_.push_back(std::move(run));
    link_->start();
    return index;
  }
  // Immediate: the final values stay; only the completion waits. A block
  // that moved nothing has nothing to wait for when so asked (an implicit
  // animation of a tree evaluated again unchanged).
  Running* r = run.get();
  const double wait = stillEndsAtOnce && r->tracks.empty() ? p.delay : p.delay + r->duration;
  running_.push_back(std::move(run));
  std::weak_ptr<ViewAnimator> weak = weak_from_this();
  r->timer = timeline_.schedule(wait, [weak, index] {
    auto self = weak.lock();
    if (!self) return;
    if (Running* rr = self->find(index)) self->finish(*rr, true);
  });
  return index;
}

ViewAnimator::Running* ViewAnimator::find(std::size_t index) {
  for (auto& r : running_) {
    if (r->index == index) return r.get();
  }
  return nullptr;
}

void ViewAnimator::finish(Running& r, bool finished) {
  if (r.index >= firstRecord_) records_[r.index - firstRecord_].finished = finished;
  auto completion = std::move(r.completion);
  std::size_t index = r.index;
  running_.erase(std::remove_if(running_.begin(), running_.end(),
                                [index](const auto& x) { return x->index == index; }),
                 running_.end());
  if (running_.empty() && link_) {
    link_->invalidate();
    link_.reset();
  }
  if (completion) completion(finished);
}

void ViewAnimator::step(double now) {
  std::vector<std::size_t> done;
  for (auto& r : running_) {
    if (r->pausedAt >= 0 || r->tracks.empty()) continue;
    double elapsed = now - r->start;
    if (elapsed < 0) continue;
    const Timing& timing = r->parameters.timing;
    double k;
    if (timing.kind == CurveKind::spring) {
      double scale = r->parameters.durationFromSpring ? 1.0 : timing.settlingDuration() / std::max(1e-9, r->duration);
      k = elapsed >= r->duration ? 1 : timing.progress(elapsed * scale);
    } else {
      k = timing.progress(std::min(1.0, elapsed / std::max(1e-9, r->duration)));
    }
    for (auto& [from, to] : r->tracks) apply(from, to, k);
    if (elapsed >= r->duration) done.push_back(r->index);
  }
  for (std::size_t index : done) {
    if (Running* r = find(index)) finish(*r, true);
  }
}

void ViewAnimator::stop(std::size_t index) {
  if (Running* r = find(index)) finish(*r, false);
}

void ViewAnimator::setFraction(std::size_t index, double fraction) {
  Running* r = find(index);
  if (!r) return;
  double f = std::clamp(fraction, 0.0, 1.0);
  const Timing& timing = r->parameters.timing;
  double k = timing.kind == CurveKind::spring ? f : timing.progress(f);
  for (auto& [from, to] : r->tracks) apply(from, to, k);
  r->start = timeline_.now() - f * r->duration;
  if (r->pausedAt >= 0) r->pausedAt = timeline_.now();
}

void ViewAnimator::pause(std::size_t index) {
  if (Running* r = find(index); r && r->pausedAt < 0) r->pausedAt = timeline_.now();
}

void ViewAnimator::resume(std::size_t index) {
  if (Running* r = find(index); r && r->pausedAt >= 0) {
    r->start += timeline_.now() - r->pausedAt;
    r->pausedAt = -1;
    if (link_) link_->start();
  }
}

}  // namespace zorb::ui
