// HostingView and HostingController: a declarative tree inside the retained
// view tree. The host evaluates components (keeping their state by position
// and id), lays the tree out with the stack algorithm and default metrics,
// turns every node into a view it keeps in step, and runs the node's
// events (appear, disappear, change, presentation, preferences).
//
// Lives on the main loop. Owns its element tree and the views made for it.
// A state change marks its readers; the host re-evaluates them on the next
// turn of the window's timeline (or at the next layout pass when it is not
// in a window, unless a full-screen presentation of its own hides it: then
// on the turn of that presentation's window), never inside the change.
//
//   auto host = std::make_shared<HostingView>(VStack({Text("Hi"), Spacer()}));
//   window->addSubview(host);
//   host->setFrame(window->bounds());
//   window->layoutIfNeeded();
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/animation/view_animator.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/text/text_measurer.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

class HostPasses;
struct Environment;

// A host's safe area by region, as insets from its bounds: the
// container's (status bar, home indicator, bars) and the keyboard's.
struct SafeAreaRegionInsets {
  EdgeInsets container;
  EdgeInsets keyboard;
  // The insets of `regions` together: on each edge the larger.
  EdgeInsets of(SafeAreaRegions regions) const;
  bool operator==(const SafeAreaRegionInsets&) const = default;
};

// One frame change made under an animation during an evaluation.
struct FrameAnimationRecord {
  std::string path;  // the element's identity path
  Rect from;
  Rect to;
  Animation animation;
};

class HostingView : public View {
 public:
  explicit HostingView(Node root = {});
  ~HostingView() override;
  std::string className() const override { return "HostingView"; }

  void setRoot(Node root);
  const Node& root() const { return root_; }
  // Lays the root out inside the safe area (true by default): the
  // container's region and, while the host avoids the keyboard, the
  // keyboard's. A host that does not respect the safe area lays its root
  // out in all its bounds, keyboard or not.
  bool respectsSafeArea = true;
  // The safe area's regions a host nested in another one reaches through,
  // as its containing host worked them out from its own safe area; the
  // root is laid out inside them and they stand for this host's safe area
  // in its passes. Unlike the view's own safe area they hold off screen
  // too, where the window's safe area says nothing of the host's place.
  // None: the host's own safe area (when it respects it).
  void setContainerInsets(std::optional<SafeAreaRegionInsets> insets);
  const std::optional<SafeAreaRegionInsets>& containerInsets() const { return containerInsets_; }
  // Whether the passes let content reach through unsafe edges.
  bool meetsUnsafeEdges() const { return respectsSafeArea || containerInsets_.has_value(); }
  // The safe area's regions the passes lay content out against, as the
  // last layout pass found them.
  SafeAreaRegionInsets unsafeRegions() const { return currentRegions(); }
  // The container's region alone: what views grown past the safe area
  // report as their own safe-area insets.
  EdgeInsets unsafeInsets() const { return regions_.container; }
  // Whether the tree this host is placed in hands it the environment of
  // its place there (false by default: the root starts from the window's
  // values, as a host of its own does).
  bool inheritsEnvironment = false;
  // Whether the host around this one sizes it by its content (false by
  // default): a change of this host's state then asks that host for a
  // layout pass, which measures this one anew before it lays out.
  bool sizedByEnclosingHost = false;
  // The environment of the host's place in the tree around it, which its
  // root then sees as its own; none: the window's values. A different one
  // evaluates every component again, as any of them may read it.
  void setInheritedEnvironment(std::shared_ptr<const Environment> env);
  const std::shared_ptr<const Environment>& inheritedEnvironment() const { return inherited_; }
  // Counts the part of this host a shown keyboard covers as the keyboard's
  // region of its safe area, following the keyboard as it shows, moves and
  // hides: the root and every view that does not ignore that region keep
  // clear of it. On by default; a host whose content must keep its
  // geometry under the keyboard turns it off.
  void setAvoidsKeyboard(bool avoids);
  bool avoidsKeyboard() const { return avoidsKeyboard_; }

  // Re-evaluates now if anything is dirty (tests and hosts of hosts).
  void update();
  // The content left the screen for good (the sheet it shows in was
  // dismissed): each element's disappearance action runs once, here and in
  // the hosts within, before the views go.
  void contentDisappeared();
  // Number of component bodies run so far (for tests of re-evaluation).
  int bodyEvaluations() const { return bodyEvaluations_; }
  // Frame changes made under an animation in the last layout pass that
  // made any (earlier passes' are dropped, so a host animating for hours
  // holds one pass's worth).
  const std::vector<FrameAnimationRecord>& animationRecords() const { return animations_; }
  void recordFrameAnimation(int pass, FrameAnimationRecord record) {
    if (pass != animationsPass_) animations_.clear();
    animationsPass_ = pass;
    animations_.push_back(std::move(record));
  }
  // How changes made inside withAnimation move on screen: applied at once
  // and recorded (immediate), or frame by frame on the window's timeline.
  AnimationMode animationMode = AnimationMode::immediate;
  // The animator of this host's changes (made on first use in a window).
  ViewAnimator* animator();
  // Whether views removed under an animation are still in the window,
  // playing their removal transition until the animation ends. With the
  // immediate mode their going is all that is left of an animation: the
  // other views stand as the changes left them from the start.
  bool hasLeavingViews() const;

  void layoutSubviews() override;
  Size sizeThatFits(Size size) const override;
  Size intrinsicContentSize() const override;
  void didMoveToWindow() override;
  void willMoveToWindow(Window* newWindow) override;

  // Used by state and the element tree.
  void markDirty(Element& e);
  void scheduleUpdate();
  Element* rootElement() const { return rootElement_.get(); }
  int& bodyCounter() { return bodyEvaluations_; }
  std::vector<std::function<void()>>& afterPass() { return afterPass_; }
  const TraitCollection& currentTraits() const { return traits_; }
  HostPasses& passes();

 private:
  void evaluate();
  Node root_;
  std::unique_ptr<HostPasses> passes_;
  std::unique_ptr<Element> rootElement_;
  bool dirty_ = true;
  bool scheduled_ = false;
  int bodyEvaluations_ = 0;
  std::vector<std::function<void()>> afterPass_;
  std::vector<FrameAnimationRecord> animations_;
  int animationsPass_ = 0;
  std::shared_ptr<ViewAnimator> animator_;
  // The views that left under an animation, until they are gone.
  std::vector<std::weak_ptr<View>> leaving_;
  TraitCollection traits_;
  // The measurer of text the tree was last evaluated and measured with.
  const TextMeasurer* measuredWith_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool avoidsKeyboard_ = true;
  std::optional<SafeAreaRegionInsets> containerInsets_;
  SafeAreaRegionInsets regions_;
  std::shared_ptr<const Environment> inherited_;
  ObserverToken keyboardToken_;
  void observeKeyboard();
  // The safe area's regions now, from the container's insets or from the
  // view's safe area and the window's keyboard.
  SafeAreaRegionInsets currentRegions() const;
};

class HostingController : public ViewController {
 public:
  explicit HostingController(Node root = {}) : root_(std::move(root)) {}
  std::string className() const override { return "HostingController"; }
  void loadView() override;
  HostingView& hostingView() { return static_cast<HostingView&>(*view()); }
  // The content, whose `presentationDismiss()` dismisses this controller.
  void setRoot(Node root);
  // The size the content wants within `size`.
  Size sizeThatFits(Size size) { return hostingView().sizeThatFits(size); }

 private:
  Node closable(Node root);
  Node root_;
};

}  // namespace zorb::ui
