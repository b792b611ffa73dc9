// LayoutGuide: a rectangle in a view's coordinates that constraints can
// refer to without a view: the safe area, the layout margins, the keyboard,
// a scroll view's content and frame, or a free guide placed by constraints.
//
// Lives on the main loop. Owned by its view (shared pointer); knows the view
// by a plain pointer the view outlives.
//
//   auto g = std::make_shared<LayoutGuide>();
//   view->addLayoutGuide(g);
//   g->widthAnchor().constraintEqualTo(view->widthAnchor(), 0.5, 0)->setActive(true);
#pragma once

#include <string>

#include "platform/ui/core/rect.h"
#include "platform/ui/layout/layout_item.h"

namespace zorb::ui {

class View;

class LayoutGuide : public LayoutItem {
 public:
  enum class Kind { free, safeArea, margins, keyboard, scrollContent, scrollFrame };

  explicit LayoutGuide(Kind kind = Kind::free) : kind_(kind) {}

  Kind kind() const { return kind_; }
  View* owningView() const { return owningView_; }
  std::string identifier;

  // The guide's rectangle in the owning view's bounds coordinates.
  Rect layoutFrame() const;

  void constraintActivated(const std::shared_ptr<LayoutConstraint>& c) override;
  void constraintDeactivated(const std::shared_ptr<LayoutConstraint>& c) override;

 private:
  friend class ViewConstraints;
  friend class ConstraintEngine;
  Kind kind_;
  View* owningView_ = nullptr;
  Rect solvedFrame_;  // free guides: the last frame the layout pass gave them
};

}  // namespace zorb::ui
