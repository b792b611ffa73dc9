/*
 * Links views into a tree and carries a change of superview or window to the views and controllers
 * it touches. A parent owns its subviews through shared pointers, while superview_ and window_ are
 * plain back pointers to be cleared when a link ends. An insertion under a new parent or a removal
 * first announces the move over the old links, then relinks, then reports it done. A change of
 * window walks the moved branch twice: controllers begin their appearance change in the first walk
 * and end it in the second, so the two belong together.
 */
#include "platform/ui/views/view_hierarchy.h"

#include <algorithm>

#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/view_change_journal.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

View& ViewHierarchy::self() { return static_cast<View&>(*this); }
const View& ViewHierarchy::self() const { return static_cast<const View&>(*this); }

ViewHierarchy::~ViewHierarchy() {
  // Subviews that outlive this view are no longer in its tree or window.
  std::vector<View*> orphans;
  for (auto& s : subviews_) {
    s->superview_ = nullptr;
    orphans.push_back(s.get());
  }
  // Deeper views keep their superview, which may live on, and lose just the window. The raw
  // pointers stay valid because subviews_ is destroyed after this body ends.
  while (!orphans.empty()) {
    View* v = orphans.back();
    orphans.pop_back();
    v->window_ = nullptr;
    for (auto& s : v->subviews_) orphans.push_back(s.get());
  }
}

Window* ViewHierarchy::window() const {
  if (isWindow_) return static_cast<Window*>(const_cast<View*>(&self()));
  return window_;
}

std::shared_ptr<View> ViewHierarchy::sharedSelf() { return std::static_pointer_cast<View>(self().shared_from_this()); }

std::vector<View*> ViewHierarchy::subviewsInDrawingOrder() const {
  std::vector<View*> out;
  out.reserve(subviews_.size());
  for (const auto& s : subviews_) out.push_back(s.get());
  const auto byZ = [](const View* a, const View* b) { return a->layer().zPosition < b->layer().zPosition; };
  // Most subviews share one z position: already in order, with nothing to
  // sort (nor a buffer to sort in, on every walk of the tree).
  if (!std::is_sorted(out.begin(), out.end(), byZ)) std::stable_sort(out.begin(), out.end(), byZ);
  return out;
}

void ViewHierarchy::addSubview(std::shared_ptr<View> view) { insertSubview(std::move(view), subviews_.size()); }

void ViewHierarchy::insertSubview(std::shared_ptr<View> view, std::size_t index) {
  ZORB_ASSERT_UI_THREAD();
  View& me = self();
  // The new view is tested as an ancestor of this one: putting a view under its own descendant
  // would close a cycle of owners.
  if (!view || view.get() == &me || isDescendant(view.get())) return;
  Window* oldWindow = view->window();
  if (view->superview_ == &me) {
    keepSubviewsForWalks();
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    std::size_t from = static_cast<std::size_t>(it - subviews_.begin());
    subviews_.erase(it);
    // The index counts places with the view still in the list. Moving A in [A, B, C] to index 2
    // erases it, lowers the index to 1 and gives [B, A, C], so A lands just before C.
    if (index > from) --index;
    subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
    me.noteDrawingChange();
    return;
  }
  Window* newWindow = window();
  view->willMoveToSuperview(&me);
  if (oldWindow != newWindow) view->walkWillMoveToWindow(newWindow);
  // Detaches directly instead of through removeFromSuperview, so a change of parent sends no
  // callbacks with a null superview or window in between.
  if (view->superview_) view->detachFromSuperview();
  view->superview_ = &me;
  keepSubviewsForWalks();
  subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
  view->setNeedsLayout();
  view->noteGeometryChange();
  view->noteDrawingChange();
  if (ViewChangeJournal::listening()) ViewChangeJournal::noteJoin(*view);
  me.didAddSubview(view.get());
  view->didMoveToSuperview();
  // Until this walk sets window_ down the branch, the callbacks just above still find the old
  // window.
  if (oldWindow != newWindow) view->notifyWindowChange(oldWindow, newWindow);
  view->propagateTraitsChange();
}

void ViewHierarchy::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling) {
  for (std::size_t i = 0; i < subviews_.size(); ++i) {
    if (subviews_[i].get() == sibling) return insertSubview(std::move(view), i + 1);
  }
  addSubview(std::move(view));
}

void ViewHierarchy::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling) {
  for (std::size_t i = 0; i < subviews_.size(); ++i) {
    if (subviews_[i].get() == sibling) return insertSubview(std::move(view), i);
  }
  insertSubview(std::move(view), 0);
}

// The superview must be set; insertSubview and removeFromSuperview check it first. The journal and
// the parent are told while the link still stands.
void ViewHierarchy::detachFromSuperview() {
  View& me = self();
  if (ViewChangeJournal::listening()) ViewChangeJournal::noteLeave(me);
  View* parent = superview_;
  parent->willRemoveSubview(&me);
  auto& siblings = parent->subviews_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&me](const auto& s) { return s.get() == &me; });
  std::shared_ptr<View> keep;
  if (it != siblings.end()) {
    keep = *it;
    parent->keepSubviewsForWalks();
    siblings.erase(it);
  }
  superview_ = nullptr;
  parent->setNeedsLayout();
  parent->noteDrawingChange();
}

void ViewHierarchy::removeFromSuperview() {
  ZORB_ASSERT_UI_THREAD();
  if (!superview_) return;
  // The parent may be the last owner, and the callbacks after the detach still run on this view.
  auto keep = sharedSelf();
  View& me = self();
  Window* oldWindow = window();
  me.willMoveToSuperview(nullptr);
  if (oldWindow) walkWillMoveToWindow(nullptr);
  detachFromSuperview();
  me.didMoveToSuperview();
  if (oldWindow) notifyWindowChange(oldWindow, nullptr);
}

void ViewHierarchy::walkWillMoveToWindow(Window* newWindow) {
  self().willMoveToWindow(newWindow);
  // A move between two windows counts as appearing, since the new window is not null. Outer
  // controllers begin before inner ones and end after them.
  if (viewController_) viewController_->beginAppearance(newWindow != nullptr, false);
  for (const auto& s : subviews_) s->walkWillMoveToWindow(newWindow);
}

void ViewHierarchy::notifyWindowChange(Window* oldWindow, Window* newWindow) {
  // A first responder inside resigns while its branch is still in the old
  // window, so that its end of editing reaches that window (a text input
  // puts the keyboard away there).
  if (oldWindow) oldWindow->viewLeavingWindow(&self());
  window_ = newWindow;
  self().didMoveToWindow();
  // Walks a copy, as the callbacks may change the list; the copy also keeps the subviews alive
  // meanwhile.
  for (const auto& s : std::vector<std::shared_ptr<View>>(subviews_)) {
    s->notifyWindowChange(oldWindow, newWindow);
  }
  // Controllers finish appearing after their whole subtree has moved.
  if (viewController_) viewController_->endAppearance();
}

void ViewHierarchy::bringSubviewToFront(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [view](const auto& s) { return s.get() == view; });
  if (it == subviews_.end()) return;
  auto keep = *it;
  keepSubviewsForWalks();
  subviews_.erase(it);
  subviews_.push_back(std::move(keep));
  self().noteDrawingChange();
}

void ViewHierarchy::sendSubviewToBack(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [view](const auto& s) { return s.get() == view; });
  if (it == subviews_.end()) return;
  auto keep = *it;
  keepSubviewsForWalks();
  subviews_.erase(it);
  subviews_.insert(subviews_.begin(), std::move(keep));
  self().noteDrawingChange();
}

void ViewHierarchy::setHidden(bool h) {
  ZORB_ASSERT_UI_THREAD();
  if (h == hidden_) return;
  hidden_ = h;
  self().noteDrawingChange();
}

bool ViewHierarchy::isDescendant(const View* ancestor) const {
  for (const View* v = &self(); v; v = v->superview_) {
    if (v == ancestor) return true;
  }
  return false;
}

// Searches depth first, a view before its subviews, so among equal tags the first one met wins.
View* ViewHierarchy::viewWithTag(int t) {
  if (tag_ == t) return &self();
  for (auto& s : subviews_) {
    if (View* v = s->viewWithTag(t)) return v;
  }
  return nullptr;
}

// Must run before subviews_ changes, so that walks under way get the list as it was. One copy per
// walk is enough: the loop stops at a walk already marked, because those outside it were marked
// then or earlier.
void ViewHierarchy::keepSubviewsForWalks() {
  for (SubviewWalk* w = walk_; w && !w->changed_; w = w->outer_) {
    w->kept_ = subviews_;
    w->changed_ = true;
  }
}

}  // namespace zorb::ui
