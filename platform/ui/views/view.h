// View: a node of the retained view tree: geometry (bounds, centre, anchor
// point, transform, and the frame derived from them), appearance (alpha,
// hidden, clipping, background, layer), layout (the layout pass, sizing,
// autoresizing, constraints, margins and safe area), hit testing,
// coordinate conversion, traits and touches.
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
#include "platform/ui/views/view_background.h"

namespace zorb::ui {

class Window;
class ViewController;
class GestureRecognizer;
class LayoutGuide;

// Autoresizing: which parts of the frame grow with the superview.
namespace Autoresizing {
inline constexpr unsigned none = 0;
inline constexpr unsigned flexibleLeftMargin = 1;
inline constexpr unsigned flexibleWidth = 2;
inline constexpr unsigned flexibleRightMargin = 4;
inline constexpr unsigned flexibleTopMargin = 8;
inline constexpr unsigned flexibleHeight = 16;
inline constexpr unsigned flexibleBottomMargin = 32;
}  // namespace Autoresizing

enum class LayoutAxis { horizontal, vertical };

enum class ContentMode {
  scaleToFill,
  scaleAspectFit,
  scaleAspectFill,
  redraw,
  center,
  top,
  bottom,
  left,
  right,
  topLeft,
  topRight,
  bottomLeft,
  bottomRight,
};

// Marks "no intrinsic size along this axis".
inline constexpr double kNoIntrinsicMetric = -1;

class View : public LayoutItem {
  // What a layout pass reads and writes of every view comes first and
  // together, in a few cache lines: a pass over a large tree visits every
  // view, and each further line it reads of one is one more wait on memory
  // once the tree outgrows the caches. What the walk over the views reads
  // (layoutSubtreeIfNeeded) comes first, in the first two or three lines.
 private:
  // A walk over this view's subviews in layoutSubtreeIfNeeded (see there).
  struct SubviewWalk;

  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  bool needsLayout_ = true;
  // This view or one below it needs layout or changed its geometry (or
  // its place in the tree) since the last layout pass reached it. The
  // mark reaches every ancestor, so a pass walks only marked subtrees.
  bool changedBelow_ = true;
  // See geometryChangedSinceMark(); set on the ancestors with it.
  bool geometryMark_ = true;
  bool hidden_ = false;

 protected:
  // Set by Window; saves a type check on every walk to the root.
  bool isWindow_ = false;

 private:
  EdgeInsets lastSafeArea_;
  EdgeInsets additionalSafeAreaInsets_;
  ViewController* viewController_ = nullptr;
  // The innermost walk over the subviews under way, if any.
  SubviewWalk* walk_ = nullptr;
  std::vector<std::string> layoutIssues_;

 protected:
  // The window at the root, kept up to date as the view moves.
  Window* window_ = nullptr;

 public:
  // Which parts of the frame follow the superview's size (see
  // Autoresizing), and whether this view's subviews follow its own.
  unsigned autoresizingMask = Autoresizing::none;
  bool autoresizesSubviews = true;
  bool translatesAutoresizingMaskIntoConstraints = true;

 private:
  // The geometry, read as views are placed and by walks past unsafe edges.
  Rect bounds_;
  Point center_;
  AffineTransform transform_;
  Layer layer_;  // its anchor point first

 public:
  View();
  explicit View(const Rect& frame);
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  static std::shared_ptr<View> make(const Rect& frame = {}) { return std::make_shared<View>(frame); }

  // Type name used by tree dumps and by finding views by type.
  virtual std::string className() const { return "View"; }

  // --- Hierarchy -------------------------------------------------------------
  View* superview() const { return superview_; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  // The subviews in the order they are drawn, back to front: by their
  // layers' z position, equal ones in subview order. Touches try them front
  // to back.
  std::vector<View*> subviewsInDrawingOrder() const;
  // The window at the root of this view's tree, if any.
  Window* window() const;
  // Adding a view that already has a superview moves it; adding a view to
  // itself or to one of its own descendants does nothing.
  void addSubview(std::shared_ptr<View> view);
  void insertSubview(std::shared_ptr<View> view, std::size_t index);
  void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
  void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
  void removeFromSuperview();
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  bool isDescendant(const View* ancestor) const;
  std::shared_ptr<View> sharedSelf() { return std::static_pointer_cast<View>(shared_from_this()); }
  View* viewWithTag(int tag);

  // --- Geometry ---------------------------------------------------------------
  // The frame in the superview's coordinates: the bounds placed by centre
  // and anchor point, then transformed (the bounding box when rotated).
  Rect frame() const;
  // Sets bounds size and centre so that the untransformed frame is `f`.
  void setFrame(const Rect& f);
  const Rect& bounds() const { return bounds_; }
  void setBounds(const Rect& b);
  Point center() const { return center_; }
  void setCenter(Point c);
  const AffineTransform& transform() const { return transform_; }
  void setTransform(const AffineTransform& t);
  // Changes the anchor point and keeps the centre (so the frame moves).
  void setAnchorPoint(UnitPoint p);

  // Conversion between the bounds coordinates of any two views of one tree
  // (through scroll offsets and transforms). Null means the window.
  Point convert(Point p, const View* to) const;
  Point convertFrom(Point p, const View* from) const;
  Rect convert(const Rect& r, const View* to) const;
  Rect convertFrom(const Rect& r, const View* from) const;
  // The transform from this view's bounds coordinates to the root's.
  AffineTransform transformToRoot() const;
  // The frame united with the frames of every shown descendant, in the
  // superview's coordinates: all this view may draw (a mask's extent).
  Rect drawnExtent() const;

  // --- Appearance -------------------------------------------------------------
  ViewBackground backgroundColor{*this};
  double alpha() const { return alpha_; }
  void setAlpha(double a);
  bool isHidden() const { return hidden_; }
  void setHidden(bool h);
  bool clipsToBounds() const { return layer_.masksToBounds; }
  void setClipsToBounds(bool c) { layer_.masksToBounds = c; }
  Layer& layer() { return layer_; }
  const Layer& layer() const { return layer_; }
  ContentMode contentMode = ContentMode::scaleToFill;
  // Inherited from the superview when not set.
  Color tintColor() const;
  void setTintColor(std::optional<Color> c);
  int tag = 0;

  // --- Accessibility ----------------------------------------------------------
  std::string accessibilityIdentifier;
  std::string accessibilityLabel;
  std::string accessibilityValue;
  std::string accessibilityHint;
  bool isAccessibilityElement = false;

  // --- Layout -----------------------------------------------------------------
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  // Lays out the outermost ancestor that needs it, then every view below
  // that needs it: a view's layoutSubviews always runs before its
  // subviews'.
  void layoutIfNeeded();
  // Places subviews. The base applies the constraints held by this view.
  virtual void layoutSubviews();
  // Size the view would like within `size`; the base answers its current size.
  virtual Size sizeThatFits(Size size) const;
  void sizeToFit();
  // Whether this view or one below it changed its bounds, centre,
  // transform or anchor point (or joined a superview) since the mark was
  // last cleared on it. A layout that places a subtree clears the mark on
  // every view it placed and may skip a subtree whose mark is clear: its
  // views are where it left them.
  bool geometryChangedSinceMark() const { return geometryMark_; }
  void clearGeometryMark() { geometryMark_ = false; }
  // The natural size of the content, kNoIntrinsicMetric per axis when none.
  virtual Size intrinsicContentSize() const { return {kNoIntrinsicMetric, kNoIntrinsicMetric}; }
  void invalidateIntrinsicContentSize();
  // The smallest (compressed) or largest (expanded) size the constraints allow
  // for `target`; used by hosting code to measure constraint-based views.
  Size systemLayoutSizeFittingSize(Size target, double horizontalPriority = 1000,
                                   double verticalPriority = 1000);

  // autoresizingMask, autoresizesSubviews and
  // translatesAutoresizingMaskIntoConstraints are declared with the fields
  // each pass reads, at the top.

  double contentHuggingPriority(LayoutAxis axis) const;
  void setContentHuggingPriority(double p, LayoutAxis axis);
  double contentCompressionResistancePriority(LayoutAxis axis) const;
  void setContentCompressionResistancePriority(double p, LayoutAxis axis);

  // Constraints this view holds (installed on it when activated).
  const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }
  void constraintActivated(const std::shared_ptr<LayoutConstraint>& c) override;
  void constraintDeactivated(const std::shared_ptr<LayoutConstraint>& c) override;
  // Problems met by the last layout pass (conflicting required constraints).
  const std::vector<std::string>& layoutIssues() const { return layoutIssues_; }

  EdgeInsets layoutMargins() const { return layoutMargins_; }
  void setLayoutMargins(const EdgeInsets& m);
  // Layout margins grow to cover the safe area when set.
  bool insetsLayoutMarginsFromSafeArea = true;
  bool preservesSuperviewLayoutMargins = false;

  // The part of this view covered by the window's unsafe edges (status bar,
  // home indicator) or by a controller's additional insets.
  EdgeInsets safeAreaInsets() const;
  virtual void safeAreaInsetsDidChange() {}
  // Inset added by a view controller to its root view's safe area.
  EdgeInsets additionalSafeAreaInsets() const { return additionalSafeAreaInsets_; }
  void setAdditionalSafeAreaInsets(const EdgeInsets& e);

  const std::shared_ptr<LayoutGuide>& safeAreaLayoutGuide();
  const std::shared_ptr<LayoutGuide>& layoutMarginsGuide();
  // Follows the window's simulated keyboard: bottom edge on the view's
  // bottom, top edge on the keyboard's top (or the safe area's bottom).
  const std::shared_ptr<LayoutGuide>& keyboardLayoutGuide();
  void addLayoutGuide(std::shared_ptr<LayoutGuide> guide);
  const std::vector<std::shared_ptr<LayoutGuide>>& layoutGuides() const { return guides_; }

  // --- Traits -----------------------------------------------------------------
  // The window's traits, with overrides from controllers and views applied.
  TraitCollection traitCollection() const;
  // The layout direction of traitCollection(), without the walk to the root:
  // it is the window's (no controller or view overrides it), or the
  // default for a view in no window.
  LayoutDirection layoutDirection() const;
  std::optional<UserInterfaceStyle> overrideUserInterfaceStyle;
  virtual void traitCollectionDidChange(const TraitCollection& previous) { (void)previous; }

  // --- Events -----------------------------------------------------------------
  bool isUserInteractionEnabled = true;
  bool isMultipleTouchEnabled = false;
  // The deepest visible, interactive view containing `p` (in this view's
  // bounds coordinates), or null.
  virtual View* hitTest(Point p);
  virtual bool pointInside(Point p) const;

  // Whether a gesture on an ancestor may take this view's touches; controls
  // keep single taps for their own action.
  virtual bool allowsAncestorGesture(const GestureRecognizer& g) const { (void)g; return true; }
  void addGestureRecognizer(std::shared_ptr<GestureRecognizer> g);
  void removeGestureRecognizer(const GestureRecognizer* g);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
    return gestures_;
  }

  virtual void touchesBegan(const std::vector<Touch*>& touches) { (void)touches; }
  virtual void touchesMoved(const std::vector<Touch*>& touches) { (void)touches; }
  virtual void touchesEnded(const std::vector<Touch*>& touches) { (void)touches; }
  virtual void touchesCancelled(const std::vector<Touch*>& touches) { (void)touches; }

  // First-responder state (text input and the keyboard).
  virtual bool canBecomeFirstResponder() const { return false; }
  bool becomeFirstResponder();
  bool resignFirstResponder();
  bool isFirstResponder() const;
  // Hardware keys this responder handles itself (see Window::pressKey).
  virtual std::vector<KeyCommand> keyCommands() const { return {}; }

  // The controller whose root view this is, if any.
  ViewController* viewController() const { return viewController_; }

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
  // Re-reads traits after a move or an override change, telling every view
  // whose effective traits changed.
  void propagateTraitsChange();
  virtual void notifyWindowChange(Window* oldWindow, Window* newWindow);

 private:
  friend class ViewController;
  friend class Window;
  friend class ConstraintEngine;

  void applyAutoresizing(Size oldSuperSize, Size newSuperSize);
  void walkWillMoveToWindow(Window* newWindow);
  void detachFromSuperview();
  EdgeInsets checkSafeArea(std::optional<EdgeInsets> parentInsets);
  EdgeInsets safeAreaFromParent(const EdgeInsets& parentInsets) const;
  void updateTraitsCache(const TraitCollection& inherited);
  // Marks this view and its ancestors as holding a change for the next
  // layout pass.
  void noteSubtreeChange();

  void noteGeometryChange();
  // Called before subviews_ changes: a walk over it under way keeps the
  // list it began with.
  void keepSubviewsForWalks();

  // The fields a layout pass reads are at the top.
  double alpha_ = 1;
  std::optional<Color> tintColor_;
  EdgeInsets layoutMargins_{8, 8, 8, 8};
  double hugging_[2] = {250, 250};
  double compression_[2] = {750, 750};
  std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
  std::shared_ptr<LayoutGuide> safeAreaGuide_;
  std::shared_ptr<LayoutGuide> marginsGuide_;
  std::shared_ptr<LayoutGuide> keyboardGuide_;
  std::vector<std::shared_ptr<LayoutGuide>> guides_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
  std::optional<TraitCollection> lastTraits_;
};

}  // namespace zorb::ui
