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

View& ViewConstraints::self() { return static_cast<View&>(*this); }

ViewConstraints::~ViewConstraints() {
  for (auto& g : guides_) g->owningView_ = nullptr;
  for (auto* g : {&safeAreaGuide_, &marginsGuide_, &keyboardGuide_}) {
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

void ViewConstraints::setContentHuggingPriority(double p, LayoutAxis a) {
  hugging_[static_cast<int>(a)] = p;
  invalidateIntrinsicContentSize();
}

void ViewConstraints::setContentCompressionResistancePriority(double p, LayoutAxis a) {
  compression_[static_cast<int>(a)] = p;
  invalidateIntrinsicContentSize();
}

void ViewConstraints::install(const std::shared_ptr<LayoutConstraint>& c) {
  constraints_.push_back(c);
  ConstraintEngine::noteActivated();
  relayoutWithSuperview();
}

void ViewConstraints::uninstall(const std::shared_ptr<LayoutConstraint>& c) {
  auto it = std::find(constraints_.begin(), constraints_.end(), c);
  if (it != constraints_.end()) {
    constraints_.erase(it);
    ConstraintEngine::noteDeactivated();
  }
  relayoutWithSuperview();
}

void ViewConstraints::setLayoutMargins(const EdgeInsets& m) {
  layoutMargins_ = m;
  self().setNeedsLayout();
}

const std::shared_ptr<LayoutGuide>& ViewConstraints::safeAreaLayoutGuide() {
  if (!safeAreaGuide_) safeAreaGuide_ = makeGuide(LayoutGuide::Kind::safeArea, "safeArea");
  safeAreaGuide_->owningView_ = &self();
  return safeAreaGuide_;
}

const std::shared_ptr<LayoutGuide>& ViewConstraints::layoutMarginsGuide() {
  if (!marginsGuide_) marginsGuide_ = makeGuide(LayoutGuide::Kind::margins, "layoutMargins");
  marginsGuide_->owningView_ = &self();
  return marginsGuide_;
}

const std::shared_ptr<LayoutGuide>& ViewConstraints::keyboardLayoutGuide() {
  if (!keyboardGuide_) keyboardGuide_ = makeGuide(LayoutGuide::Kind::keyboard, "keyboard");
  keyboardGuide_->owningView_ = &self();
  return keyboardGuide_;
}

void ViewConstraints::addLayoutGuide(std::shared_ptr<LayoutGuide> g) {
  g->owningView_ = &self();
  guides_.push_back(std::move(g));
}

}  // namespace zorb::ui
