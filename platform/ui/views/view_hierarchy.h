// ViewHierarchy: a view's place in the view tree: its superview, its
// subviews in order, the window at the root and the controller whose root
// view it is, whether it is hidden from the tree's walks, and the moves
// between superviews with the hooks they call.
//
// Lives on the main loop (checked in builds with checks on), as a part of
// its View and never apart from it. A view owns its subviews through shared
// pointers and knows its superview by a plain pointer that the superview
// clears when it goes.
//
//   root->addSubview(card);            // card->superview() == root.get()
//   root->bringSubviewToFront(card.get());
//   card->removeFromSuperview();       // card->window() == nullptr
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace zorb::ui {

class View;
class ViewController;
class Window;

class ViewHierarchy {
 public:
  ViewHierarchy(const ViewHierarchy&) = delete;
  ViewHierarchy& operator=(const ViewHierarchy&) = delete;

  View* superview() const { return superview_; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  // The subviews in the order they are drawn, back to front: by their
  // layers' z position, equal ones in subview order. Touches try them front
  // to back.
  std::vector<View*> subviewsInDrawingOrder() const;
  // The window at the root of this view's tree, if any.
  Window* window() const;
  // The controller whose root view this is, if any.
  ViewController* viewController() const { return viewController_; }

  // Adding a view that already has a superview moves it; adding a view to
  // itself or to one of its own descendants does nothing. Moving a view
  // within its superview calls no hooks.
  void addSubview(std::shared_ptr<View> view);
  void insertSubview(std::shared_ptr<View> view, std::size_t index);
  // Beside `sibling`; at the front (above) or the back (below) when
  // `sibling` is not a subview.
  void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
  void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
  // Does nothing for a view without a superview.
  void removeFromSuperview();
  // Do nothing for a view that is not a subview.
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  // Whether `ancestor` is this view or one above it.
  bool isDescendant(const View* ancestor) const;
  std::shared_ptr<View> sharedSelf();
  // A number the app gives a view to find it again; 0 by default.
  int tag() const { return tag_; }
  // A hidden view and its subtree are not drawn, take no touches and take
  // no space in a stack.
  bool isHidden() const { return hidden_; }
  void setHidden(bool h);
  void setTag(int tag) { tag_ = tag; }
  // This view or the first one below it, depth first, with the tag.
  View* viewWithTag(int tag);

 protected:
  ViewHierarchy() = default;
  ~ViewHierarchy();

  // For Window: this view is the root of a window.
  void setIsWindow() { isWindow_ = true; }
  bool isWindow() const { return isWindow_; }

  // A walk over the subviews that goes over the list as it was when the
  // walk began, whatever the views it visits add or remove meanwhile. It
  // reads the list itself and copies it only once it changes; the copy holds
  // the subviews it lists, so one removed meanwhile stays alive until the
  // walk is done. Walks nest (a subview's layout may lay out its superview
  // again).
  class SubviewWalk {
   public:
    explicit SubviewWalk(ViewHierarchy& owner) : owner_(owner), outer_(owner.walk_) { owner.walk_ = this; }
    ~SubviewWalk() { owner_.walk_ = outer_; }
    SubviewWalk(const SubviewWalk&) = delete;
    SubviewWalk& operator=(const SubviewWalk&) = delete;
    const std::vector<std::shared_ptr<View>>& list() const { return changed_ ? kept_ : owner_.subviews_; }

   private:
    friend class ViewHierarchy;
    ViewHierarchy& owner_;
    SubviewWalk* outer_;
    std::vector<std::shared_ptr<View>> kept_;
    bool changed_ = false;
  };

 private:
  friend class View;
  friend class ViewController;
  friend class ViewSafeArea;
  friend class ViewTraits;

  View& self();
  const View& self() const;
  void walkWillMoveToWindow(Window* newWindow);
  void notifyWindowChange(Window* oldWindow, Window* newWindow);
  void detachFromSuperview();
  // Called before subviews_ changes: a walk over it under way keeps the
  // list it began with.
  void keepSubviewsForWalks();

  // What the layout pass's walk reads of every view comes first (see View),
  // and with it the window, which a label reads for its text measurer on
  // every measurement: in the line the view's type and superview lie in.
  View* superview_ = nullptr;
  // The window at the root, kept up to date as the view moves.
  Window* window_ = nullptr;
  // Set by Window; saves a type check on every walk to the root.
  bool isWindow_ = false;
  // Read by every walk over the tree that skips hidden views (stacks as they
  // measure and place, hit testing, drawing): beside the superview.
  bool hidden_ = false;
  int tag_ = 0;
  std::vector<std::shared_ptr<View>> subviews_;
  ViewController* viewController_ = nullptr;
  // The innermost walk over the subviews under way, if any.
  SubviewWalk* walk_ = nullptr;
};

}  // namespace zorb::ui
