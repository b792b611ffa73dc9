// ViewSafeArea: the part of a view that the window's unsafe edges (status
// bar, home indicator) or a controller's additional insets cover, and the
// insets the last layout pass saw, by which the pass tells a view that its
// safe area changed.
//
// Lives on the main loop, as a part of its View and never apart from it.
//
//   controller->view()->setAdditionalSafeAreaInsets({0, 0, 44, 0});
//   EdgeInsets covered = label->safeAreaInsets();
#pragma once

#include <memory>

#include "platform/ui/core/edge_insets.h"

namespace zorb::ui {

class View;

class ViewSafeArea {
 public:
  ViewSafeArea(const ViewSafeArea&) = delete;
  ViewSafeArea& operator=(const ViewSafeArea&) = delete;

  // The part of this view covered by the window's unsafe edges or by a
  // controller's additional insets, worked out from the root down.
  EdgeInsets safeAreaInsets() const;
  // Inset added by a view controller to its root view's safe area; a new
  // value lays the view out again.
  EdgeInsets additionalSafeAreaInsets() const {
    return additionalSafeAreaInsets_ ? *additionalSafeAreaInsets_ : EdgeInsets{};
  }
  void setAdditionalSafeAreaInsets(const EdgeInsets& e);
  // Whether where a subview stands bears on its safe area: not while this
  // view had no unsafe edges at the last layout pass that looked at it
  // (then each subview has only its own additional insets, wherever it
  // stands; a pass that finds this view's insets changed looks at every
  // subview's anew).
  bool unsafeEdgesReachSubviews() const { return !(lastSafeArea_ == EdgeInsets{}); }

 protected:
  ViewSafeArea() = default;
  ~ViewSafeArea() = default;

 private:
  friend class View;

  View& self();
  const View& self() const;
  // The insets of this view, given its superview's (`parentInsets`).
  EdgeInsets safeAreaFromParent(const EdgeInsets& parentInsets) const;
  // Keeps `now` as the insets the layout pass saw; whether they changed.
  bool noteSeen(const EdgeInsets& now);

  EdgeInsets lastSafeArea_;
  // Held apart, made when insets other than none are set: a controller's
  // root view has them, and a layout pass reads past them of every view.
  std::unique_ptr<EdgeInsets> additionalSafeAreaInsets_;
};

}  // namespace zorb::ui
