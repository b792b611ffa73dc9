/*
 * Keeps a view's constraint settings and turns changes to them into layout requests. The first
 * write, or the first request for a built-in guide, allocates the settings; until then reads fall
 * back on shared defaults. ConstraintEngine hears of constraints coming and going, and does the
 * measuring.
 */
#include "platform/ui/views/view_constraints.h"

#include <algorithm>

#include "platform/ui/views/constraint_engine.h"
#include "platform/ui/views/layout_guide.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {

namespace {
std::shared_ptr<LayoutGuide> makeGuide(LayoutGuide::Kind kind, const char* name) {
  auto guide = std::make_shared<LayoutGuide>(kind);
  guide->identifier = name;
  return guide;
}
}  // namespace

const ViewConstraints::Settings ViewConstraints::kDefaultSettings;

// Not for use in the destructor below, where the View part is already gone.
View& ViewConstraints::self() { return static_cast<View&>(*this); }

// Guides are shared and may outlive the view, so their back pointers are cleared. Without settings
// no guide was ever made or added.
ViewConstraints::~ViewConstraints() {
  if (!settings_) return;
  for (auto& g : settings_->guides) g->owningView_ = nullptr;
  for (auto* g : {&settings_->safeAreaGuide, &settings_->marginsGuide, &settings_->keyboardGuide}) {
    if (*g) (*g)->owningView_ = nullptr;
  }
}

void ViewConstraints::relayoutWithSuperview() {
  View& me = self();
  me.setNeedsLayout();
  if (View* parent = me.superview()) parent->setNeedsLayout();
}

void ViewConstraints::invalidateIntrinsicContentSize() {
  if (!sizedFromOutside_) relayoutWithSuperview();
}

Size ViewConstraints::systemLayoutSizeFittingSize(Size target, double hp, double vp) {
  return ConstraintEngine::fittingSize(self(), target, hp, vp);
}

// Horizontal is index 0, vertical 1. A view sized from outside stores the priority but requests no
// layout.
void ViewConstraints::setContentHuggingPriority(double p, LayoutAxis a) {
  editSettings().hugging[static_cast<int>(a)] = p;
  invalidateIntrinsicContentSize();
}

void ViewConstraints::setContentCompressionResistancePriority(double p, LayoutAxis a) {
  editSettings().compression[static_cast<int>(a)] = p;
  invalidateIntrinsicContentSize();
}

void ViewConstraints::install(const std::shared_ptr<LayoutConstraint>& c) {
  editSettings().constraints.push_back(c);
  ConstraintEngine::noteActivated();
  relayoutWithSuperview();
}

void ViewConstraints::uninstall(const std::shared_ptr<LayoutConstraint>& c) {
  auto& constraints = editSettings().constraints;
  auto it = std::find(constraints.begin(), constraints.end(), c);
  // The engine hears only of a constraint really removed, so a repeated call isn't reported twice;
  // layout is requested either way.
  if (it != constraints.end()) {
    constraints.erase(it);
    ConstraintEngine::noteDeactivated();
  }
  relayoutWithSuperview();
}

void ViewConstraints::setLayoutMargins(const EdgeInsets& m) {
  editSettings().layoutMargins = m;
  self().setNeedsLayout();
}

// The reference is to the slot in the settings, so copy the pointer to keep the guide beyond the
// view's life.
const std::shared_ptr<LayoutGuide>& ViewConstraints::safeAreaLayoutGuide() {
  auto& guide = editSettings().safeAreaGuide;
  if (!guide) guide = makeGuide(LayoutGuide::Kind::safeArea, "safeArea");
  guide->owningView_ = &self();
  return guide;
}

const std::shared_ptr<LayoutGuide>& ViewConstraints::layoutMarginsGuide() {
  auto& guide = editSettings().marginsGuide;
  if (!guide) guide = makeGuide(LayoutGuide::Kind::margins, "layoutMargins");
  guide->owningView_ = &self();
  return guide;
}

const std::shared_ptr<LayoutGuide>& ViewConstraints::keyboardLayoutGuide() {
  auto& guide = editSettings().keyboardGuide;
  if (!guide) guide = makeGuide(LayoutGuide::Kind::keyboard, "keyboard");
  guide->owningView_ = &self();
  return guide;
}

void ViewConstraints::addLayoutGuide(std::shared_ptr<LayoutGuide> g) {
  // Must come before the move, which leaves g null; g itself must not be null.
  g->owningView_ = &self();
  editSettings().guides.push_back(std::move(g));
}

}  // namespace zorb::ui
