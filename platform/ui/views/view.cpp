#include "platform/ui/views/view.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/views/constraint_engine.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/layout_guide.h"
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

// A walk over a view's subviews in layoutSubtreeIfNeeded. Walks nest when
// a subview's layout lays out its superview again.
struct View::SubviewWalk {
  // The list as the walk began, kept once it changes.
  std::vector<std::shared_ptr<View>> kept;
  bool changed = false;
  SubviewWalk* outer = nullptr;
};

View::View() = default;

View::View(const Rect& frame) { setFrame(frame); }

View::~View() {
  // Subviews that outlive this view are no longer in its tree or window.
  std::vector<View*> orphans;
  for (auto& s : subviews_) {
    s->superview_ = nullptr;
    orphans.push_back(s.get());
  }
  while (!orphans.empty()) {
    View* v = orphans.back();
    orphans.pop_back();
    v->window_ = nullptr;
    for (auto& s : v->subviews_) orphans.push_back(s.get());
  }
  for (auto& g : guides_) g->owningView_ = nullptr;
  for (auto* g : {&safeAreaGuide_, &marginsGuide_, &keyboardGuide_}) {
    if (*g) (*g)->owningView_ = nullptr;
  }
}

// --- Hierarchy ---------------------------------------------------------------

Window* View::window() const {
  if (isWindow_) return static_cast<Window*>(const_cast<View*>(this));
  return window_;
}

void View::addSubview(std::shared_ptr<View> view) { insertSubview(std::move(view), subviews_.size()); }

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) {
  ZORB_ASSERT_UI_THREAD();
  if (!view || view.get() == this || isDescendant(view.get())) return;
  Window* oldWindow = view->window();
  if (view->superview_ == this) {
    keepSubviewsForWalks();
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    std::size_t from = static_cast<std::size_t>(it - subviews_.begin());
    subviews_.erase(it);
    if (index > from) --index;
    subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
    return;
  }
  Window* newWindow = window();
  view->willMoveToSuperview(this);
  if (oldWindow != newWindow) view->walkWillMoveToWindow(newWindow);
  if (view->superview_) view->detachFromSuperview();
  view->superview_ = this;
  keepSubviewsForWalks();
  subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
  view->setNeedsLayout();
  view->noteGeometryChange();
  if (ViewChangeJournal::listening()) ViewChangeJournal::noteJoin(*view);
  didAddSubview(view.get());
  view->didMoveToSuperview();
  if (oldWindow != newWindow) view->notifyWindowChange(oldWindow, newWindow);
  view->propagateTraitsChange();
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling) {
  for (std::size_t i = 0; i < subviews_.size(); ++i) {
    if (subviews_[i].get() == sibling) return insertSubview(std::move(view), i + 1);
  }
  addSubview(std::move(view));
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling) {
  for (std::size_t i = 0; i < subviews_.size(); ++i) {
    if (subviews_[i].get() == sibling) return insertSubview(std::move(view), i);
  }
  insertSubview(std::move(view), 0);
}

void View::detachFromSuperview() {
  if (ViewChangeJournal::listening()) ViewChangeJournal::noteLeave(*this);
  View* parent = superview_;
  parent->willRemoveSubview(this);
  auto& siblings = parent->subviews_;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [this](const auto& s) { return s.get() == this; });
  std::shared_ptr<View> keep;
  if (it != siblings.end()) {
    keep = *it;
    parent->keepSubviewsForWalks();
    siblings.erase(it);
  }
  superview_ = nullptr;
  parent->setNeedsLayout();
}

void View::removeFromSuperview() {
  ZORB_ASSERT_UI_THREAD();
  if (!superview_) return;
  auto keep = sharedSelf();
  Window* oldWindow = window();
  willMoveToSuperview(nullptr);
  if (oldWindow) walkWillMoveToWindow(nullptr);
  detachFromSuperview();
  didMoveToSuperview();
  if (oldWindow) notifyWindowChange(oldWindow, nullptr);
}

void View::walkWillMoveToWindow(Window* newWindow) {
  willMoveToWindow(newWindow);
  if (viewController_) viewController_->beginAppearance(newWindow != nullptr, false);
  for (const auto& s : subviews_) s->walkWillMoveToWindow(newWindow);
}

void View::notifyWindowChange(Window* oldWindow, Window* newWindow) {
  window_ = newWindow;
  if (oldWindow) oldWindow->viewLeavingWindow(this);
  didMoveToWindow();
  for (const auto& s : std::vector<std::shared_ptr<View>>(subviews_)) {
    s->notifyWindowChange(oldWindow, newWindow);
  }
  // Controllers finish appearing after their whole subtree has moved.
  if (viewController_) viewController_->endAppearance();
}

void View::bringSubviewToFront(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(),
                         [view](const auto& s) { return s.get() == view; });
  if (it == subviews_.end()) return;
  auto keep = *it;
  keepSubviewsForWalks();
  subviews_.erase(it);
  subviews_.push_back(std::move(keep));
}

void View::sendSubviewToBack(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(),
                         [view](const auto& s) { return s.get() == view; });
  if (it == subviews_.end()) return;
  auto keep = *it;
  keepSubviewsForWalks();
  subviews_.erase(it);
  subviews_.insert(subviews_.begin(), std::move(keep));
}

bool View::isDescendant(const View* ancestor) const {
  for (const View* v = this; v; v = v->superview_) {
    if (v == ancestor) return true;
  }
  return false;
}

View* View::viewWithTag(int t) {
  if (tag == t) return this;
  for (auto& s : subviews_) {
    if (View* v = s->viewWithTag(t)) return v;
  }
  return nullptr;
}

// --- Geometry ------------------------------------------------------------------

Rect View::frame() const {
  Size s = bounds_.size;
  Rect local{-layer_.anchorPoint.x * s.width, -layer_.anchorPoint.y * s.height, s.width, s.height};
  if (!transform_.isIdentity()) local = transform_.apply(local);
  return local.offsetBy(center_.x, center_.y);
}

void View::setFrame(const Rect& f) {
  Rect r = f.standardized();
  Rect b = bounds_;
  b.size = r.size;
  setBounds(b);
  setCenter({r.origin.x + layer_.anchorPoint.x * r.size.width,
             r.origin.y + layer_.anchorPoint.y * r.size.height});
}

void View::setBounds(const Rect& b) {
  ZORB_ASSERT_UI_THREAD();
  if (b == bounds_) return;
  if (ViewChangeJournal::listening()) ViewChangeJournal::noteChange(*this);
  Size oldSize = bounds_.size;
  bounds_ = b;
  noteSubtreeChange();
  noteGeometryChange();
  if (oldSize != b.size) {
    setNeedsLayout();
    if (autoresizesSubviews) {
      for (auto& s : subviews_) s->applyAutoresizing(oldSize, b.size);
    }
    boundsSizeDidChange(oldSize);
  }
}

void View::setCenter(Point c) {
  ZORB_ASSERT_UI_THREAD();
  const bool changed = !(c == center_);
  if (changed && ViewChangeJournal::listening()) ViewChangeJournal::noteChange(*this);
  center_ = c;
  if (changed) {
    noteSubtreeChange();
    noteGeometryChange();
  }
}

void View::setTransform(const AffineTransform& t) {
  ZORB_ASSERT_UI_THREAD();
  const bool changed = !(t == transform_);
  if (changed && ViewChangeJournal::listening()) ViewChangeJournal::noteChange(*this);
  transform_ = t;
  if (changed) {
    noteSubtreeChange();
    noteGeometryChange();
  }
}

void View::setAnchorPoint(UnitPoint p) {
  const bool changed = !(p == layer_.anchorPoint);
  layer_.anchorPoint = p;
  if (changed) {
    noteSubtreeChange();
    noteGeometryChange();
  }
}

// Autoresizing distributes the change of the superview's size among the
// flexible parts of each axis, in proportion to their current lengths (or
// equally when they are all zero). It works on the frame the view has
// without its transform, which stays on top: a view slid aside stays slid
// by as much.
void View::applyAutoresizing(Size oldSuper, Size newSuper) {
  if (autoresizingMask == Autoresizing::none) return;
  // The frame as it lies before the view's transform: a slid or scaled
  // view keeps its transform on top of the resized place.
  const Size size = bounds_.size;
  const Rect f{center_.x - layer_.anchorPoint.x * size.width, center_.y - layer_.anchorPoint.y * size.height,
               size.width, size.height};
  auto distribute = [](double delta, double lead, double length, double trail, bool fl, bool fw,
                       bool ft, double& outLead, double& outLength) {
    double total = (fl ? lead : 0) + (fw ? length : 0) + (ft ? trail : 0);
    int count = (fl ? 1 : 0) + (fw ? 1 : 0) + (ft ? 1 : 0);
    outLead = lead;
    outLength = length;
    if (count == 0) return;
    auto share = [&](double part) { return total > 0 ? delta * part / total : delta / count; };
    if (fl) outLead += share(lead);
    if (fw) outLength += share(length);
  };
  double x, w, y, h;
  distribute(newSuper.width - oldSuper.width, f.minX(), f.width(), oldSuper.width - f.maxX(),
             autoresizingMask & Autoresizing::flexibleLeftMargin,
             autoresizingMask & Autoresizing::flexibleWidth,
             autoresizingMask & Autoresizing::flexibleRightMargin, x, w);
  distribute(newSuper.height - oldSuper.height, f.minY(), f.height(), oldSuper.height - f.maxY(),
             autoresizingMask & Autoresizing::flexibleTopMargin,
             autoresizingMask & Autoresizing::flexibleHeight,
             autoresizingMask & Autoresizing::flexibleBottomMargin, y, h);
  setFrame({x, y, std::max(0.0, w), std::max(0.0, h)});
}

AffineTransform View::transformToRoot() const {
  AffineTransform t;
  for (const View* v = this; v->superview_; v = v->superview_) {
    const Rect& b = v->bounds_;
    const Size& s = b.size;
    // Bounds coordinates -> anchor-relative -> transformed -> superview.
    AffineTransform step =
        AffineTransform::translation(-b.origin.x - v->layer_.anchorPoint.x * s.width,
                                     -b.origin.y - v->layer_.anchorPoint.y * s.height)
            .concatenating(v->transform_)
            .concatenating(AffineTransform::translation(v->center_.x, v->center_.y));
    t = t.concatenating(step);
  }
  return t;
}

Point View::convert(Point p, const View* to) const {
  Point inRoot = transformToRoot().apply(p);
  if (!to) return inRoot;
  return to->transformToRoot().inverted().apply(inRoot);
}

Point View::convertFrom(Point p, const View* from) const {
  Point inRoot = from ? from->transformToRoot().apply(p) : p;
  return transformToRoot().inverted().apply(inRoot);
}

Rect View::convert(const Rect& r, const View* to) const {
  AffineTransform t = transformToRoot();
  if (to) t = t.concatenating(to->transformToRoot().inverted());
  return t.apply(r);
}

Rect View::convertFrom(const Rect& r, const View* from) const {
  AffineTransform t = from ? from->transformToRoot() : AffineTransform::identity();
  t = t.concatenating(transformToRoot().inverted());
  return t.apply(r);
}

// --- Appearance --------------------------------------------------------------

void View::setAlpha(double a) {
  ZORB_ASSERT_UI_THREAD();
  const double next = std::clamp(a, 0.0, 1.0);
  if (next != alpha_ && ViewChangeJournal::listening()) ViewChangeJournal::noteChange(*this);
  alpha_ = next;
}

void View::setHidden(bool h) {
  ZORB_ASSERT_UI_THREAD();
  hidden_ = h;
}

Color View::tintColor() const {
  for (const View* v = this; v; v = v->superview_) {
    if (v->tintColor_) return *v->tintColor_;
  }
  return Color::system(SystemColor::systemBlue);
}

void View::setTintColor(std::optional<Color> c) { tintColor_ = std::move(c); }

// --- Layout --------------------------------------------------------------------

void View::setNeedsLayout() {
  needsLayout_ = true;
  noteSubtreeChange();
}

void View::noteGeometryChange() {
  geometryMark_ = true;
  for (View* v = superview_; v && !v->geometryMark_; v = v->superview_) v->geometryMark_ = true;
}

void View::noteSubtreeChange() {
  // The ancestors are looked at even when this view is marked: a marked
  // view may just have been added under unmarked ones.
  changedBelow_ = true;
  for (View* v = superview_; v && !v->changedBelow_; v = v->superview_) v->changedBelow_ = true;
}

void View::layoutIfNeeded() {
  ZORB_ASSERT_UI_THREAD();
  View* top = this;
  for (View* v = superview_; v; v = v->superview_) {
    if (v->needsLayout_) top = v;
  }
  top->layoutSubtreeIfNeeded();
  if (!superview_) {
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
    if (viewController_) viewController_->viewWillLayoutSubviews();
    layoutSubviews();
    if (viewController_) viewController_->viewDidLayoutSubviews();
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
  std::size_t first = 0;
  while (first < subviews_.size() && unchanged(*subviews_[first])) ++first;
  if (first == subviews_.size()) return;
  // The walk goes over the subviews as they were when it began. It reads
  // the list itself, copied only when a subview's layout changes it (see
  // keepSubviewsForWalks): the copy would touch every subview once more.
  // The copy holds the subviews it lists, so one removed meanwhile stays
  // alive until the walk is done.
  SubviewWalk walk;
  walk.outer = walk_;
  walk_ = &walk;
  for (std::size_t i = first;; ++i) {
    const std::vector<std::shared_ptr<View>>& list = walk.changed ? walk.kept : subviews_;
    if (i >= list.size()) break;
    // The next subview is fetched while this one's subtree lays out: in a
    // long list of subviews each would otherwise be a wait on memory, one
    // after another. A hint only.
    if (i + 1 < list.size()) prefetchLayoutFields(list[i + 1].get());
    View& s = *list[i];
    if (s.superview_ == this && !unchanged(s)) s.layoutSubtreeIfNeeded(mine);
  }
  walk_ = walk.outer;
}

void View::keepSubviewsForWalks() {
  for (SubviewWalk* w = walk_; w && !w->changed; w = w->outer) {
    w->kept = subviews_;
    w->changed = true;
  }
}

void View::layoutSubviews() { ConstraintEngine::layout(*this); }

Size View::sizeThatFits(Size) const { return bounds_.size; }

void View::sizeToFit() {
  Size s = sizeThatFits({bounds_.size.width, bounds_.size.height});
  Rect f = frame();
  setFrame({f.origin.x, f.origin.y, s.width, s.height});
}

void View::invalidateIntrinsicContentSize() {
  setNeedsLayout();
  if (superview_) superview_->setNeedsLayout();
}

Size View::systemLayoutSizeFittingSize(Size target, double hp, double vp) {
  return ConstraintEngine::fittingSize(*this, target, hp, vp);
}

double View::contentHuggingPriority(LayoutAxis a) const { return hugging_[static_cast<int>(a)]; }
void View::setContentHuggingPriority(double p, LayoutAxis a) {
  hugging_[static_cast<int>(a)] = p;
  invalidateIntrinsicContentSize();
}
double View::contentCompressionResistancePriority(LayoutAxis a) const {
  return compression_[static_cast<int>(a)];
}
void View::setContentCompressionResistancePriority(double p, LayoutAxis a) {
  compression_[static_cast<int>(a)] = p;
  invalidateIntrinsicContentSize();
}

void View::constraintActivated(const std::shared_ptr<LayoutConstraint>& c) {
  constraints_.push_back(c);
  ConstraintEngine::noteActivated();
  setNeedsLayout();
  if (superview_) superview_->setNeedsLayout();
}

void View::constraintDeactivated(const std::shared_ptr<LayoutConstraint>& c) {
  auto it = std::find(constraints_.begin(), constraints_.end(), c);
  if (it != constraints_.end()) {
    constraints_.erase(it);
    ConstraintEngine::noteDeactivated();
  }
  setNeedsLayout();
  if (superview_) superview_->setNeedsLayout();
}

void View::setLayoutMargins(const EdgeInsets& m) {
  layoutMargins_ = m;
  setNeedsLayout();
}

EdgeInsets View::safeAreaInsets() const {
  if (isWindow_) return static_cast<const Window*>(this)->windowSafeAreaInsets() + additionalSafeAreaInsets_;
  if (!superview_) return additionalSafeAreaInsets_;
  return safeAreaFromParent(superview_->safeAreaInsets());
}

// The part of the superview's unsafe edges that this view covers, plus the
// insets its controller adds.
EdgeInsets View::safeAreaFromParent(const EdgeInsets& parentInsets) const {
  if (isWindow_ || !superview_) return safeAreaInsets();
  // Inside a parent with no unsafe edges nothing is unsafe.
  if (parentInsets == EdgeInsets{}) return additionalSafeAreaInsets_;
  Rect parentSafe = superview_->bounds_.inset(parentInsets);
  EdgeInsets base;
  if (transform_.isIdentity()) {
    // Both rectangles are in the superview's bounds coordinates.
    Rect f = frame();
    base = {std::max(0.0, parentSafe.minY() - f.minY()), std::max(0.0, parentSafe.minX() - f.minX()),
            std::max(0.0, f.maxY() - parentSafe.maxY()), std::max(0.0, f.maxX() - parentSafe.maxX())};
  } else {
    Rect r = convertFrom(parentSafe, superview_);
    const Rect& b = bounds_;
    base = {std::max(0.0, r.minY() - b.minY()), std::max(0.0, r.minX() - b.minX()),
            std::max(0.0, b.maxY() - r.maxY()), std::max(0.0, b.maxX() - r.maxX())};
  }
  // Only the parent's unsafe edges reach into the view: one lying beyond
  // an edge that has no inset (a page beside the visible one in a pager)
  // is not unsafe there, however far from the parent's bounds it lies.
  if (parentInsets.top <= 0) base.top = 0;
  if (parentInsets.left <= 0) base.left = 0;
  if (parentInsets.bottom <= 0) base.bottom = 0;
  if (parentInsets.right <= 0) base.right = 0;
  const Rect& b = bounds_;
  base.top = std::min(base.top, b.height());
  base.bottom = std::min(base.bottom, b.height());
  base.left = std::min(base.left, b.width());
  base.right = std::min(base.right, b.width());
  return base + additionalSafeAreaInsets_;
}

void View::setAdditionalSafeAreaInsets(const EdgeInsets& e) {
  if (e == additionalSafeAreaInsets_) return;
  additionalSafeAreaInsets_ = e;
  setNeedsLayout();
}

EdgeInsets View::checkSafeArea(std::optional<EdgeInsets> parentInsets) {
  EdgeInsets now = parentInsets ? safeAreaFromParent(*parentInsets) : safeAreaInsets();
  if (now != lastSafeArea_) {
    lastSafeArea_ = now;
    needsLayout_ = true;
    safeAreaInsetsDidChange();
    if (viewController_) viewController_->viewSafeAreaInsetsDidChange();
  }
  return now;
}

namespace {
std::shared_ptr<LayoutGuide>& guide(std::shared_ptr<LayoutGuide>& slot, LayoutGuide::Kind kind,
                                    View* owner, const char* name) {
  if (!slot) {
    slot = std::make_shared<LayoutGuide>(kind);
    slot->identifier = name;
  }
  (void)owner;
  return slot;
}
}  // namespace

const std::shared_ptr<LayoutGuide>& View::safeAreaLayoutGuide() {
  auto& g = guide(safeAreaGuide_, LayoutGuide::Kind::safeArea, this, "safeArea");
  g->owningView_ = this;
  return g;
}
const std::shared_ptr<LayoutGuide>& View::layoutMarginsGuide() {
  auto& g = guide(marginsGuide_, LayoutGuide::Kind::margins, this, "layoutMargins");
  g->owningView_ = this;
  return g;
}
const std::shared_ptr<LayoutGuide>& View::keyboardLayoutGuide() {
  auto& g = guide(keyboardGuide_, LayoutGuide::Kind::keyboard, this, "keyboard");
  g->owningView_ = this;
  return g;
}

void View::addLayoutGuide(std::shared_ptr<LayoutGuide> g) {
  g->owningView_ = this;
  guides_.push_back(std::move(g));
}

// --- Traits --------------------------------------------------------------------

TraitCollection View::traitCollection() const {
  TraitCollection t;
  if (superview_) {
    t = superview_->traitCollection();
  } else if (isWindow_) {
    t = static_cast<const Window*>(this)->windowTraits();
  }
  if (viewController_) viewController_->applyTraitOverrides(t);
  if (overrideUserInterfaceStyle && *overrideUserInterfaceStyle != UserInterfaceStyle::unspecified) {
    t.userInterfaceStyle = *overrideUserInterfaceStyle;
  }
  return t;
}

LayoutDirection View::layoutDirection() const {
  if (const Window* w = window()) return w->windowTraits().layoutDirection;
  return TraitCollection{}.layoutDirection;
}

void View::updateTraitsCache(const TraitCollection& inherited) {
  TraitCollection t = inherited;
  if (viewController_) viewController_->applyTraitOverrides(t);
  if (overrideUserInterfaceStyle && *overrideUserInterfaceStyle != UserInterfaceStyle::unspecified) {
    t.userInterfaceStyle = *overrideUserInterfaceStyle;
  }
  if (lastTraits_ && *lastTraits_ != t) {
    TraitCollection previous = *lastTraits_;
    lastTraits_ = t;
    setNeedsLayout();
    traitCollectionDidChange(previous);
    if (viewController_) viewController_->traitCollectionDidChange(previous);
  } else {
    lastTraits_ = t;
  }
  for (auto& s : std::vector<std::shared_ptr<View>>(subviews_)) s->updateTraitsCache(t);
}

void View::propagateTraitsChange() {
  TraitCollection inherited;
  if (superview_) {
    inherited = superview_->traitCollection();
  } else if (isWindow_) {
    inherited = static_cast<const Window*>(this)->windowTraits();
  }
  updateTraitsCache(inherited);
}

// --- Events --------------------------------------------------------------------

bool View::pointInside(Point p) const { return bounds_.contains(p); }

std::vector<View*> View::subviewsInDrawingOrder() const {
  std::vector<View*> out;
  out.reserve(subviews_.size());
  for (const auto& s : subviews_) out.push_back(s.get());
  std::stable_sort(out.begin(), out.end(),
                   [](const View* a, const View* b) { return a->layer_.zPosition < b->layer_.zPosition; });
  return out;
}

View* View::hitTest(Point p) {
  if (hidden_ || alpha_ < 0.01 || !isUserInteractionEnabled) return nullptr;
  if (!pointInside(p)) return nullptr;
  const std::vector<View*> order = subviewsInDrawingOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    View* child = *it;
    Point q = child->convertFrom(p, this);
    if (View* hit = child->hitTest(q)) return hit;
  }
  return this;
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> g) {
  if (g->view_ && g->view_ != this) g->view_->removeGestureRecognizer(g.get());
  g->view_ = this;
  gestures_.push_back(std::move(g));
}

void View::removeGestureRecognizer(const GestureRecognizer* g) {
  auto it = std::find_if(gestures_.begin(), gestures_.end(),
                         [g](const auto& x) { return x.get() == g; });
  if (it == gestures_.end()) return;
  (*it)->view_ = nullptr;
  gestures_.erase(it);
}

bool View::becomeFirstResponder() {
  Window* w = window();
  if (!w || !canBecomeFirstResponder()) return false;
  return w->makeFirstResponder(this);
}

bool View::resignFirstResponder() {
  Window* w = window();
  if (!w || w->firstResponder() != this) return true;
  return w->makeFirstResponder(nullptr);
}

bool View::isFirstResponder() const {
  Window* w = window();
  return w && w->firstResponder() == this;
}

// --- Touches -------------------------------------------------------------------

Point Touch::location(const View* in) const {
  return in ? in->convertFrom(locationInWindow, nullptr) : locationInWindow;
}

Point Touch::previousLocation(const View* in) const {
  return in ? in->convertFrom(previousLocationInWindow, nullptr) : previousLocationInWindow;
}

Rect View::drawnExtent() const {
  Rect extent = frame();
  for (const auto& sub : subviews_) {
    if (sub->isHidden()) continue;
    // From this view's bounds to its superview (untransformed placement).
    Rect r = sub->drawnExtent();
    Rect f = frame();
    extent = extent.unionWith(r.offsetBy(f.minX() - bounds_.minX(), f.minY() - bounds_.minY()));
  }
  return extent;
}

}  // namespace zorb::ui
