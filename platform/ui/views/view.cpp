#include "platform/ui/views/view.h"

#include <algorithm>

#include "platform/ui/views/constraint_engine.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

namespace {
// Asks for the cache lines a layout pass reads of a view (the first ones,
// see view.h) ahead of their use.
void prefetchLayoutFields(const View* v) {
  const char* p = reinterpret_cast<const char*>(v);
  for (int line = 0; line < 3; ++line) __builtin_prefetch(p + 64 * line);
}
}  // namespace

View::View() = default;

View::View(const Rect& frame) { setFrame(frame); }

View::~View() = default;

// --- Layout --------------------------------------------------------------------

void View::layoutIfNeeded() {
  ZORB_ASSERT_UI_THREAD();
  View* top = this;
  for (View* v = superview(); v; v = v->superview()) {
    if (v->needsLayout_) top = v;
  }
  top->layoutSubtreeIfNeeded();
  if (!superview()) {
    if (Window* w = window(); w == this) w->noteLayoutPass();
  }
}

void View::layoutSubtreeIfNeeded(std::optional<EdgeInsets> parentInsets) {
  // A controller may change its view's safe area (its additional insets)
  // while it lays out, typically in viewDidLayoutSubviews: the pass then runs
  // again with the new insets, so that this view's own layout and its
  // children see the insets that hold after it. A layout that keeps changing
  // them stops after a few runs and stays marked for the next pass.
  constexpr int kMaxSafeAreaPasses = 4;
  // Cleared first: a change made while this subtree lays out marks it
  // again, so the next pass comes back for it.
  changedBelow_ = false;
  EdgeInsets mine = checkSafeArea(parentInsets);
  for (int pass = 0; needsLayout_ && pass < kMaxSafeAreaPasses; ++pass) {
    needsLayout_ = false;
    if (ViewController* vc = viewController()) vc->viewWillLayoutSubviews();
    layoutSubviews();
    if (ViewController* vc = viewController()) vc->viewDidLayoutSubviews();
    const EdgeInsets after = checkSafeArea(parentInsets);
    if (after == mine) break;
    mine = after;
  }
  // Subviews may be added or removed while their siblings lay out. A
  // subview whose subtree saw no change since it last laid out, and whose
  // safe area stays, would find nothing to do: it is passed by.
  auto unchanged = [&](const View& s) { return !s.changedBelow_ && s.safeAreaFromParent(mine) == s.lastSafeArea_; };
  // Those before the first subview with something to do are passed by:
  // nothing has run since they were looked at.
  const auto& subs = subviews();
  std::size_t first = 0;
  while (first < subs.size() && unchanged(*subs[first])) ++first;
  if (first == subs.size()) return;
  SubviewWalk walk(*this);
  for (std::size_t i = first;; ++i) {
    const std::vector<std::shared_ptr<View>>& list = walk.list();
    if (i >= list.size()) break;
    // The next subview is fetched while this one's subtree lays out: in a
    // long list of subviews each would otherwise be a wait on memory, one
    // after another. A hint only.
    if (i + 1 < list.size()) prefetchLayoutFields(list[i + 1].get());
    View& s = *list[i];
    if (s.superview() == this && !unchanged(s)) s.layoutSubtreeIfNeeded(mine);
  }
}

EdgeInsets View::checkSafeArea(std::optional<EdgeInsets> parentInsets) {
  EdgeInsets now = parentInsets ? safeAreaFromParent(*parentInsets) : safeAreaInsets();
  if (noteSeen(now)) {
    needsLayout_ = true;
    safeAreaInsetsDidChange();
    if (ViewController* vc = viewController()) vc->viewSafeAreaInsetsDidChange();
  }
  return now;
}

void View::layoutSubviews() { ConstraintEngine::layout(*this); }

Size View::sizeThatFits(Size) const { return bounds().size; }

void View::sizeToFit() {
  Size s = sizeThatFits({bounds().size.width, bounds().size.height});
  Rect f = frame();
  setFrame({f.origin.x, f.origin.y, s.width, s.height});
}

// --- Events --------------------------------------------------------------------

bool View::pointInside(Point p) const { return bounds().contains(p); }

View* View::hitTest(Point p) {
  if (isHidden() || alpha() < 0.01 || !isUserInteractionEnabled()) return nullptr;
  if (!pointInside(p)) return nullptr;
  const std::vector<View*> order = subviewsInDrawingOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    View* child = *it;
    Point q = child->convertFrom(p, this);
    if (View* hit = child->hitTest(q)) return hit;
  }
  return this;
}

// --- Touches -------------------------------------------------------------------

Point Touch::location(const View* in) const {
  return in ? in->convertFrom(locationInWindow, nullptr) : locationInWindow;
}

Point Touch::previousLocation(const View* in) const {
  return in ? in->convertFrom(previousLocationInWindow, nullptr) : previousLocationInWindow;
}

}  // namespace zorb::ui
