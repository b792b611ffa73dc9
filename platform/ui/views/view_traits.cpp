/*
 * Works out a view's traits from the root down and tells views when theirs change. Reading
 * recurses up to the root, then applies each level's overrides on the way back; a change is pushed
 * down the subtree and compared with what each view last saw. Both paths share the same override
 * step, so they agree on the result.
 */
#include "platform/ui/views/view_traits.h"

#include <memory>
#include <vector>

#include "platform/ui/views/view.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

View& ViewTraits::self() { return static_cast<View&>(*this); }
const View& ViewTraits::self() const { return static_cast<const View&>(*this); }

void ViewTraits::applyOverrides(TraitCollection& t) const {
  // The controller goes first, so the view's own override wins where both set a trait. An
  // unspecified style lets the inherited one through.
  if (ViewController* vc = self().viewController()) vc->applyTraitOverrides(t);
  if (overrideUserInterfaceStyle_ && *overrideUserInterfaceStyle_ != UserInterfaceStyle::unspecified) {
    t.userInterfaceStyle = *overrideUserInterfaceStyle_;
  }
  if (overrideContentSizeCategory_) t.preferredContentSizeCategory = *overrideContentSizeCategory_;
}

void ViewTraits::setOverrideUserInterfaceStyle(std::optional<UserInterfaceStyle> style) {
  if (style == overrideUserInterfaceStyle_) return;
  overrideUserInterfaceStyle_ = style;
  self().noteDrawingChange();
  propagateTraitsChange();
}

void ViewTraits::setOverrideContentSizeCategory(std::optional<ContentSizeCategory> size) {
  if (size == overrideContentSizeCategory_) return;
  overrideContentSizeCategory_ = size;
  self().noteDrawingChange();
  propagateTraitsChange();
}

TraitCollection ViewTraits::traitCollection() const {
  const View& me = self();
  TraitCollection t;
  if (me.superview()) {
    t = me.superview()->traitCollection();
  } else if (me.isWindow()) {
    t = static_cast<const Window&>(me).windowTraits();
  }
  applyOverrides(t);
  return t;
}

LayoutDirection ViewTraits::layoutDirection() const {
  if (const Window* w = self().window()) return w->windowTraits().layoutDirection;
  return TraitCollection{}.layoutDirection;
}

void ViewTraits::updateTraitsCache(const TraitCollection& inherited) {
  View& me = self();
  TraitCollection t = inherited;
  applyOverrides(t);
  // A first reading is only stored, with no hook called. With light inherited and dark newly
  // forced here, `previous` is light; a subview forcing light itself stays light and hears
  // nothing.
  if (lastTraits_ && *lastTraits_ != t) {
    TraitCollection previous = *lastTraits_;
    // Stored before the hooks, so a re-read they start compares against the new traits.
    lastTraits_ = t;
    me.setNeedsLayout();
    me.noteDrawingChange();
    me.traitCollectionDidChange(previous);
    if (ViewController* vc = me.viewController()) vc->traitCollectionDidChange(previous);
  } else {
    lastTraits_ = t;
  }
  // The copy keeps the loop valid, and the subviews alive, if a hook changes the list.
  for (auto& s : std::vector<std::shared_ptr<View>>(me.subviews())) s->updateTraitsCache(t);
}

void ViewTraits::propagateTraitsChange() {
  const View& me = self();
  TraitCollection inherited;
  if (me.superview()) {
    inherited = me.superview()->traitCollection();
  } else if (me.isWindow()) {
    inherited = static_cast<const Window&>(me).windowTraits();
  }
  // `inherited` leaves out this view's own overrides, which the call applies itself.
  updateTraitsCache(inherited);
}

}  // namespace zorb::ui
