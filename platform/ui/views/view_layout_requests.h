// ViewLayoutRequests: which views the next layout pass must visit: the
// views that asked to lay out again, and the marks on their ancestors by
// which the pass walks only the subtrees that hold a change.
//
// Lives on the main loop, as a part of its View and never apart from it.
//
//   label->setNeedsLayout();  // the next pass runs label's layoutSubviews
//   window->layoutIfNeeded();
#pragma once

namespace zorb::ui {

class View;

class ViewLayoutRequests {
 public:
  ViewLayoutRequests(const ViewLayoutRequests&) = delete;
  ViewLayoutRequests& operator=(const ViewLayoutRequests&) = delete;

  // The next layout pass runs this view's layoutSubviews.
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  // Whether the next layout pass has anything to do in this view's subtree
  // (a view in it asked to lay out, or changed its geometry or place).
  bool holdsLayoutChange() const { return needsLayout_ || changedBelow_; }

 protected:
  ViewLayoutRequests() = default;
  ~ViewLayoutRequests() = default;

 private:
  friend class View;
  friend class ViewGeometry;

  // Marks this view and its ancestors as holding a change for the next
  // layout pass.
  void noteSubtreeChange();

  bool needsLayout_ = true;
  // This view or one below it needs layout or changed its geometry (or
  // its place in the tree) since the last layout pass reached it. The
  // mark reaches every ancestor, so a pass walks only marked subtrees.
  bool changedBelow_ = true;
};

}  // namespace zorb::ui
