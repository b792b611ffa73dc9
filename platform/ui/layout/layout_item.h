// LayoutItem: anything that layout constraints can refer to, a view or a
// layout guide, and the anchors it offers.
//
// Lives on the main loop. Items are owned by shared pointers (views by their
// superview, guides by their view); constraints hold them weakly, so a
// constraint whose item is gone is simply ignored.
//
//   auto c = label->leadingAnchor().constraintEqualTo(view->safeAreaLayoutGuide()->leadingAnchor(), 16);
//   c->setActive(true);
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/layout/layout_anchor.h"

namespace zorb::ui {

class LayoutConstraint;

class LayoutItem : public std::enable_shared_from_this<LayoutItem> {
 public:
  virtual ~LayoutItem() = default;

  LayoutAnchor leadingAnchor() { return anchor(LayoutAttribute::leading); }
  LayoutAnchor trailingAnchor() { return anchor(LayoutAttribute::trailing); }
  LayoutAnchor leftAnchor() { return anchor(LayoutAttribute::left); }
  LayoutAnchor rightAnchor() { return anchor(LayoutAttribute::right); }
  LayoutAnchor topAnchor() { return anchor(LayoutAttribute::top); }
  LayoutAnchor bottomAnchor() { return anchor(LayoutAttribute::bottom); }
  LayoutAnchor centerXAnchor() { return anchor(LayoutAttribute::centerX); }
  LayoutAnchor centerYAnchor() { return anchor(LayoutAttribute::centerY); }
  LayoutAnchor widthAnchor() { return anchor(LayoutAttribute::width); }
  LayoutAnchor heightAnchor() { return anchor(LayoutAttribute::height); }

  // Called by LayoutConstraint::setActive; the view layer records the
  // constraint where its layout pass will find it.
  virtual void constraintActivated(const std::shared_ptr<LayoutConstraint>& c) = 0;
  virtual void constraintDeactivated(const std::shared_ptr<LayoutConstraint>& c) = 0;

 private:
  LayoutAnchor anchor(LayoutAttribute a) { return LayoutAnchor(weak_from_this(), a); }
};

}  // namespace zorb::ui
