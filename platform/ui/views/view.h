// View: a node of the retained view tree. A view is made of parts, each a
// type of its own that the view derives from, so that `view->frame()` and
// `view->addSubview(...)` read as one object:
//
//   ViewHierarchy       superview, subviews, window, hidden, moves in the tree
//   ViewLayoutRequests  which views the next layout pass visits
//   ViewSafeArea        the insets the window's unsafe edges cover
//   ViewGeometry        bounds, centre, transform, frame, conversions,
//                       autoresizing
//   ViewAppearance      alpha, layer, background and tint colours
//   ViewConstraints     constraints, priorities, margins, layout guides
//   ViewTraits          the traits it sees and their overrides
//   ViewAccessibility   identifier, label, value, hint
//   ViewInteraction     touches taken, gesture recognisers, first responder
//
// View itself holds the layout pass, which ties the parts together, and
// what subclasses override: layout and sizing, hit testing, touches, keys,
// and the hooks the parts call as the view moves and changes.
//
// Lives on the main loop (checked in builds with checks on). A view owns its
// subviews through shared pointers and knows its superview by a plain
// pointer that the superview clears; views are made with View::make or
// std::make_shared and are never copied.
//
//   auto root = View::make(Rect{0, 0, 390, 844});
//   auto card = View::make(Rect{16, 100, 358, 120});
//   card->layer().cornerRadius = 12;
//   root->addSubview(card);
//   root->layoutIfNeeded();  // parents lay out before their children
//   Point p = card->convert(Point{0, 0}, root.get());  // {16, 100}
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/core/affine_transform.h"
#include "platform/ui/core/color.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/core/rect.h"
#include "platform/ui/core/trait_collection.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/layout/layout_item.h"
#include "platform/ui/views/key_command.h"
#include "platform/ui/views/layer.h"
#include "platform/ui/views/touch.h"
#include "platform/ui/views/view_accessibility.h"
#include "platform/ui/views/view_appearance.h"
#include "platform/ui/views/view_constraints.h"
#include "platform/ui/views/view_geometry.h"
#include "platform/ui/views/view_hierarchy.h"
#include "platform/ui/views/view_interaction.h"
#include "platform/ui/views/view_layout_requests.h"
#include "platform/ui/views/view_safe_area.h"
#include "platform/ui/views/view_traits.h"

namespace zorb::ui {

class Window;
class ViewController;
class GestureRecognizer;
class LayoutGuide;

// The parts come in the order a layout pass reads them: a pass over a large
// tree visits every view, and each further cache line it reads of one is
// one more wait on memory once the tree outgrows the caches. What the walk
// over the subviews reads (layoutSubtreeIfNeeded) lies in the first two or
// three lines: the tree, the layout requests, the safe area, then the
// geometry and the layer's anchor point. Whether the view takes touches
// comes last, beside the first fields of a subclass: what a declarative
// host asks of a view below the one it configures.
class View : public LayoutItem,
             public ViewHierarchy,
             public ViewLayoutRequests,
             public ViewSafeArea,
             public ViewGeometry,
             public ViewAppearance,
             public ViewConstraints,
             public ViewTraits,
             public ViewAccessibility,
             public ViewInteraction {
 public:
  View();
  explicit View(const Rect& frame);
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  static std::shared_ptr<View> make(const Rect& frame = {}) { return std::make_shared<View>(frame); }

  // Type name used by tree dumps and by finding views by type.
  virtual std::string className() const { return "View"; }

  // Whether every change of what this view draws itself notes a change
  // of its drawing (ViewAppearance::noteDrawingChange): true of a view that
  // draws only its layer. A view whose drawing reads settings that change
  // unseen answers false, and each frame's sketch takes it anew.
  virtual bool reportsDrawingChanges() const { return true; }
  // Of a polled view (ViewAppearance::pollDrawing): whether what its
  // drawing reads changed since it was last asked.
  virtual bool drawingChangedSincePoll() { return false; }

  // --- Layout -----------------------------------------------------------------
  // Lays out the outermost ancestor that needs it, then every view below
  // that needs it: a view's layoutSubviews always runs before its
  // subviews'.
  void layoutIfNeeded();
  // Places subviews. The base applies the constraints held by this view.
  virtual void layoutSubviews();
  // Size the view would like within `size`; the base answers its current size.
  virtual Size sizeThatFits(Size size) const;
  void sizeToFit();
  // The natural size of the content, kNoIntrinsicMetric per axis when none.
  virtual Size intrinsicContentSize() const { return {kNoIntrinsicMetric, kNoIntrinsicMetric}; }

  void constraintActivated(const std::shared_ptr<LayoutConstraint>& c) override { install(c); }
  void constraintDeactivated(const std::shared_ptr<LayoutConstraint>& c) override { uninstall(c); }

  virtual void safeAreaInsetsDidChange() {}
  virtual void traitCollectionDidChange(const TraitCollection& previous) { (void)previous; }

  // --- Events -----------------------------------------------------------------
  // The deepest visible, interactive view containing `p` (in this view's
  // bounds coordinates), or null.
  virtual View* hitTest(Point p);
  virtual bool pointInside(Point p) const;

  // Whether a gesture on an ancestor may take this view's touches; controls
  // keep single taps for their own action.
  virtual bool allowsAncestorGesture(const GestureRecognizer& g) const { (void)g; return true; }

  virtual void touchesBegan(const std::vector<Touch*>& touches) { (void)touches; }
  virtual void touchesMoved(const std::vector<Touch*>& touches) { (void)touches; }
  virtual void touchesEnded(const std::vector<Touch*>& touches) { (void)touches; }
  virtual void touchesCancelled(const std::vector<Touch*>& touches) { (void)touches; }

  // Whether the view may become first responder (text input and the keyboard).
  virtual bool canBecomeFirstResponder() const { return false; }
  // Hardware keys this responder handles itself (see Window::pressKey).
  virtual std::vector<KeyCommand> keyCommands() const { return {}; }

  // --- Hooks for subclasses ------------------------------------------------
  virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(Window* newWindow) { (void)newWindow; }
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(View* subview) { (void)subview; }
  virtual void willRemoveSubview(View* subview) { (void)subview; }
  // Called when the bounds change size (before the next layout pass).
  virtual void boundsSizeDidChange(Size oldSize) { (void)oldSize; }
  virtual void becameFirstResponder() {}
  virtual void resignedFirstResponder() {}

 protected:
  // Runs layoutSubviews if needed, then recurses into the subviews.
  // `parentInsets`: the superview's safe-area insets when already known.
  void layoutSubtreeIfNeeded(std::optional<EdgeInsets> parentInsets = std::nullopt);

 private:
  // The safe area as it stands, given the superview's insets when known;
  // a change marks the view for layout and tells it and its controller.
  EdgeInsets checkSafeArea(std::optional<EdgeInsets> parentInsets);
};

}  // namespace zorb::ui
