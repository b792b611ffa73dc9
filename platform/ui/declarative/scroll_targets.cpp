#include "platform/ui/declarative/scroll_targets.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/ui/declarative/scroll_view_proxy.h"

namespace zorb::ui {

double ScrollTargets::insetOf(const ScrollView& view) const {
  const EdgeInsets inset = view.adjustedContentInset();
  return horizontal_ ? inset.left : inset.top;
}

Point ScrollTargets::restingOffset(const ScrollView& view, std::size_t i) const {
  const double wanted = leadingOf(targets_[i]) - insetOf(view);
  const Point min = view.minimumContentOffset();
  const Point max = view.maximumContentOffset();
  Point offset = view.contentOffset();
  if (horizontal_) {
    offset.x = std::clamp(wanted, min.x, std::max(min.x, max.x));
  } else {
    offset.y = std::clamp(wanted, min.y, std::max(min.y, max.y));
  }
  return offset;
}

std::optional<std::size_t> ScrollTargets::nearest(const ScrollView& view) const {
  std::optional<std::size_t> best;
  double distance = 0;
  const double now = along(view.contentOffset());
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    const double d = std::abs(along(restingOffset(view, i)) - now);
    if (!best || d < distance) {
      best = i;
      distance = d;
    }
  }
  return best;
}

namespace {

// The offset along the scroll axis at which `anchor` of `frame` meets the
// same point of the visible area, within the content.
Point anchoredOffset(const ScrollView& view, const Rect& frame, UnitPoint anchor, bool horizontal) {
  const EdgeInsets inset = view.adjustedContentInset();
  const Point min = view.minimumContentOffset();
  const Point max = view.maximumContentOffset();
  Point offset = view.contentOffset();
  if (horizontal) {
    const double visible = view.bounds().width() - inset.left - inset.right;
    const double wanted = frame.minX() + anchor.x * frame.width() - inset.left - anchor.x * visible;
    offset.x = std::clamp(wanted, min.x, std::max(min.x, max.x));
  } else {
    const double visible = view.bounds().height() - inset.top - inset.bottom;
    const double wanted = frame.minY() + anchor.y * frame.height() - inset.top - anchor.y * visible;
    offset.y = std::clamp(wanted, min.y, std::max(min.y, max.y));
  }
  return offset;
}

}  // namespace

void ScrollViewProxy::scrollTo(std::string id, UnitPoint anchor, bool animated) {
  pending_ = Request{std::move(id), anchor, animated};
  retry();
}

void ScrollViewProxy::attach(Apply apply) { apply_ = std::move(apply); }

void ScrollViewProxy::retry() {
  if (pending_ && apply_ && apply_(*pending_)) pending_.reset();
}

void ScrollTargets::update(ScrollView& view, const ScrollOptions& options, bool horizontal, std::vector<Target> targets) {
  options_ = options;
  horizontal_ = horizontal;
  targets_ = std::move(targets);
  if (view.contentInset() != options.contentMargins) {
    // A view resting at its start stays at its start: the leading margin
    // shows before the first target.
    const bool atStart = view.contentOffset() == view.minimumContentOffset();
    view.setContentInset(options.contentMargins);
    if (atStart) view.setContentOffset(view.minimumContentOffset());
  }
  if (options_.reader) {
    std::weak_ptr<View> weak = view.sharedSelf();
    options_.reader->attach([weak, horizontal, targets = targets_](const ScrollViewProxy::Request& r) {
      auto v = std::static_pointer_cast<ScrollView>(weak.lock());
      if (!v) return false;
      for (const auto& t : targets) {
        if (t.id != r.id) continue;
        const Point offset = anchoredOffset(*v, t.frame, r.anchor, horizontal);
        if (offset != v->contentOffset()) v->setContentOffset(offset, r.animated && v->window() != nullptr);
        return true;
      }
      return false;
    });
    options_.reader->retry();
  }
  if (!options_.position) return;
  const std::optional<std::string> wanted = options_.position.get();
  if (known_ && *known_ == wanted) return;
  const bool first = !known_;
  known_ = wanted;
  if (!wanted) return;
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    if (targets_[i].id != *wanted) continue;
    const Point offset = restingOffset(view, i);
    if (offset != view.contentOffset()) view.setContentOffset(offset, !first && view.window() != nullptr);
    return;
  }
}

void ScrollTargets::scrollViewDidScroll(ScrollView& view) {
  if (!options_.onScroll) return;
  options_.onScroll(ScrollGeometry{.contentOffset = view.contentOffset(),
                                   .contentSize = view.contentSize(),
                                   .containerSize = view.bounds().size,
                                   .contentInsets = view.adjustedContentInset(),
                                   .view = &view});
}

void ScrollTargets::scrollViewWillEndDragging(ScrollView& view, Point /*velocity*/, Point& target) {
  if (!options_.viewAligned || targets_.empty()) return;
  // The target nearest where the fling would come to rest, but at most one
  // target away from the one under the finger as it lifts.
  auto nearestTo = [&](double offset) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < targets_.size(); ++i) {
      if (std::abs(along(restingOffset(view, i)) - offset) < std::abs(along(restingOffset(view, best)) - offset)) {
        best = i;
      }
    }
    return best;
  };
  const std::size_t from = nearestTo(along(view.contentOffset()));
  std::size_t to = nearestTo(along(target));
  if (to > from + 1) to = from + 1;
  if (to + 1 < from) to = from - 1;
  target = restingOffset(view, to);
}

void ScrollTargets::scrollViewDidEndDragging(ScrollView& view, bool willDecelerate) {
  if (!willDecelerate) report(view);
}

void ScrollTargets::scrollViewDidEndDecelerating(ScrollView& view) {
  // Deceleration stops a few points short of where it was aimed: a
  // view-aligned scroll settles exactly on its target.
  if (options_.viewAligned) {
    if (std::optional<std::size_t> i = nearest(view)) view.setContentOffset(restingOffset(view, *i));
  }
  report(view);
}

void ScrollTargets::scrollViewDidEndScrollingAnimation(ScrollView& view) { report(view); }

void ScrollTargets::report(ScrollView& view) {
  if (!options_.position) return;
  std::optional<std::string> at;
  if (std::optional<std::size_t> i = nearest(view);
      i && std::abs(along(restingOffset(view, *i)) - along(view.contentOffset())) < 1) {
    at = targets_[*i].id;
  }
  if (known_ && *known_ == at) return;
  known_ = at;
  options_.position.set(at);
}

}  // namespace zorb::ui
