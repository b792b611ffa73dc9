// ViewController: owns a root view and runs its life: loading on first
// use, will/did appear and disappear as the view enters or leaves a window,
// will/did layout subviews around the view's layout pass, safe-area and
// trait changes, child containment, and presenting other controllers as
// sheets (with detents), full screen or popovers.
//
// Lives on the main loop. Shared; a parent owns its children and a
// presenter owns what it presents; back links are plain pointers cleared
// when the link ends.
//
//   class Screen : public ViewController {
//     void viewDidLoad() override { view()->addSubview(label_); }
//   };
//   auto screen = std::make_shared<Screen>();
//   window->setRootViewController(screen);  // load, will appear, did appear
//   screen->present(std::make_shared<Sheet>(), true);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/core/trait_collection.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {

class Window;

// `overCurrentContext` covers the nearest controller up the presenter's
// parents that defines a presentation context (the window when none does),
// leaving what lies outside it on screen.
enum class ModalPresentationStyle {
  automatic,
  pageSheet,
  formSheet,
  fullScreen,
  overFullScreen,
  overCurrentContext,
  popover,
  custom
};

// A resting height of a sheet.
struct SheetDetent {
  std::string identifier;  // "medium", "large" or a custom name
  // Height for the largest height a sheet may have in this window.
  std::function<double(double maximumDetentValue)> resolve;

  static SheetDetent medium();
  static SheetDetent large();
  static SheetDetent custom(std::string identifier, std::function<double(double)> resolve);
};

struct SheetPresentation {
  std::vector<SheetDetent> detents{SheetDetent::large()};
  std::string selectedDetentIdentifier;  // empty: the smallest detent
  // A grabber (a short capsule centred near the sheet's top edge, drawn
  // over the content) shows the sheet can be dragged.
  bool prefersGrabberVisible = false;
  double preferredCornerRadius = 10;
  bool prefersScrollingExpandsWhenScrolledToEdge = true;
  std::function<void()> onDismiss;  // dismissed by the user (swipe down)
  // On a compact width the presenter is dimmed behind the sheet at every
  // detent larger than this one; absent: at every detent. At its full
  // height a sheet over a full-screen presenter also pushes it back: the
  // presenter shrinks a little, its top corners round and the window shows
  // black around it, until the sheet leaves or comes down.
  std::optional<std::string> largestUndimmedDetentIdentifier;
  // In a regular-width window a sheet does not use its detents: it is a
  // card in the middle of the window, all its corners rounded, over a
  // dimmed presenter (a tap on the dimming dismisses it as a swipe would);
  // one undimmed at its largest detent leaves the presenter undimmed and
  // rests at the window's foot, so that what it shows over stays in view.
  // The card is as wide as readable content and nearly as high as the
  // window (page sizing), or of the form size, or the controller's
  // preferred content size where it gives one (form sizing, which the
  // form-sheet style always uses). Compact widths show the sheet at its
  // detents either way.
  bool prefersPageSizing = true;
};

struct PopoverPresentation {
  View* sourceView = nullptr;
  Rect sourceRect;
  // Keep a popover on phones instead of adapting it to a sheet.
  bool preventAdaptation = false;
  // Sides the arrow may point to (up 1, down 2, left 4, right 8); 0 shows none.
  unsigned permittedArrowDirections = 15;
};

class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  ViewController();
  virtual ~ViewController();
  virtual std::string className() const { return "ViewController"; }

  // Loads the view on first use.
  View* view();
  std::shared_ptr<View> viewShared();
  bool isViewLoaded() const { return view_ != nullptr; }
  std::string title;

  // --- Life ---------------------------------------------------------------------
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool animated) { (void)animated; }
  virtual void viewDidAppear(bool animated) { (void)animated; }
  virtual void viewWillDisappear(bool animated) { (void)animated; }
  virtual void viewDidDisappear(bool animated) { (void)animated; }
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  virtual void viewSafeAreaInsetsDidChange() {}
  virtual void traitCollectionDidChange(const TraitCollection& previous) { (void)previous; }
  virtual void willMoveToParent(ViewController* parent) { (void)parent; }
  virtual void didMoveToParent(ViewController* parent) { (void)parent; }

  bool isAppeared() const { return appearance_ == Appearance::appeared; }
  void setAdditionalSafeAreaInsets(const EdgeInsets& e);
  void setNeedsTraitUpdate();
  // The appearance the controller forces on its view and everything under
  // it. A new value tells the views of a loaded view whose traits change.
  const std::optional<UserInterfaceStyle>& overrideUserInterfaceStyle() const { return overrideUserInterfaceStyle_; }
  void setOverrideUserInterfaceStyle(std::optional<UserInterfaceStyle> style);
  std::optional<ContentSizeCategory> overrideContentSizeCategory;
  TraitCollection traitCollection() { return view()->traitCollection(); }

  // --- Containment -------------------------------------------------------------
  // Calls willMoveToParent; the caller adds the child's view and then calls
  // the child's didMoveToParent, as on the platform.
  void addChild(std::shared_ptr<ViewController> child);
  // Calls didMoveToParent(nullptr); the caller removes the view first.
  void removeFromParent();
  ViewController* parent() const { return parent_; }
  const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }

  // --- Presentation --------------------------------------------------------------
  ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::automatic;
  SheetPresentation& sheetPresentationController() { return sheet_; }
  PopoverPresentation& popoverPresentationController() { return popover_; }
  Size preferredContentSize;
  bool isModalInPresentation = false;
  // Over-current-context presentations from this controller or its
  // children cover this controller's view only.
  bool definesPresentationContext = false;
  // Presents on the topmost controller of this one's chain. Completion runs
  // once the transition is over (after 0.3 s on the window's timeline when
  // animated). Presenting while something is already presented does nothing.
  void present(std::shared_ptr<ViewController> vc, bool animated,
               std::function<void()> completion = {});
  // Dismisses what this controller presents or, when it presents nothing,
  // this controller itself (a child: the presentation its parent is in).
  void dismiss(bool animated, std::function<void()> completion = {});
  // The user drags a sheet down: dismisses unless modal in presentation,
  // then tells the sheet's onDismiss.
  bool interactiveDismiss();
  // A dismissal the user drives (a drag of a full-screen presentation):
  // `beginInteractiveDismissal` runs viewWillDisappear with a transition
  // coordinator that is interactive; `endInteractiveDismissal` tells the
  // coordinator's handlers whether the gesture was cancelled, then either
  // brings the screen back (will and did appear) or dismisses it.
  struct TransitionCoordinator {
    bool isInteractive = false;
    // `handler` gets true when the interaction was cancelled.
    void notifyWhenInteractionChanges(std::function<void(bool cancelled)> handler) {
      handlers.push_back(std::move(handler));
    }
    std::vector<std::function<void(bool)>> handlers;
  };
  // The presentation's preferred transition. A zoom transition asks its
  // source view provider when the presentation starts and keeps the answer
  // as the view the screen zoomed out of.
  struct PreferredTransition {
    enum class Kind { automatic, zoom };
    Kind kind = Kind::automatic;
    std::function<std::shared_ptr<View>()> sourceViewProvider;
  };
  PreferredTransition preferredTransition;
  const std::shared_ptr<View>& zoomSourceView() const { return zoomSource_; }
  // The coordinator of the transition under way; none outside one.
  TransitionCoordinator* transitionCoordinator() { return coordinator_.get(); }
  void beginInteractiveDismissal();
  void endInteractiveDismissal(bool cancelled);
  // True from a dismissal's start until its transition ended.
  bool isBeingDismissed() const { return beingDismissed_; }
  ViewController* presentedViewController() const { return presented_.get(); }
  ViewController* presentingViewController() const { return presenting_; }
  bool isBeingPresented() const { return beingPresented_; }
  // The style after adaptation to the window (automatic becomes a page
  // sheet; popovers become sheets on phones unless prevented).
  ModalPresentationStyle effectivePresentationStyle() const;
  // Whether this controller's content is elevated above what presents it
  // (UserInterfaceLevel::elevated in its traits): a presented sheet or
  // popover, and what it holds; a full-screen cover is not.
  bool isElevated() const;
  // Changes a presented sheet's detent and lays it out again.
  void selectDetent(const std::string& identifier);

  Window* window() const { return view_ ? view_->window() : nullptr; }

 protected:
  // Controllers that stand for system screens (alerts, share sheets) write
  // themselves into the window's recorder instead of showing a view; they
  // answer true.
  virtual bool recordPresentation(Window& window) { (void)window; return false; }
  // For loadView overrides: installs the controller's view.
  void setView(std::shared_ptr<View> v) { view_ = std::move(v); }

 private:
  friend class View;
  friend class ViewHierarchy;
  friend class ViewTraits;
  friend class Window;
  enum class Appearance { disappeared, appearing, appeared, disappearing };

  void applyTraitOverrides(TraitCollection& t) const;
  void beginAppearance(bool appearing, bool animated);
  void endAppearance();
  void placePresented();
  Rect presentedFrame(const Window& w) const;
  // Whether this sheet shows as a centred card in `w` (regular width).
  bool showsAsCard(const Window& w) const;
  Rect cardFrame(const Window& w) const;
  // Whether the sheet is left undimmed at its largest detent, so at all.
  bool undimmedAtEveryDetent() const;
  // Rounds the corners the sheet shows in `w`: the top ones at the bottom
  // edge, all four as a card.
  void applySheetCorners(const Window& w);
  // The tallest a compact-width sheet may be in `w`, and the height it
  // rests at (its selected detent, else its smallest).
  double sheetMaximumHeight(const Window& w) const;
  double sheetRestingHeight(const Window& w) const;
  // Whether the presenter is dimmed behind this sheet in `w`: always
  // around a card, on a compact width as the largest undimmed detent says.
  bool dimsPresenter(const Window& w) const;
  // Puts the dimmed layer under the sheet while it dims the presenter, and
  // takes it away otherwise.
  void placeDimming(Window& w);
  // Pushes a full-screen presenter back behind a full-height compact
  // sheet, and brings it forward otherwise.
  void placePushBack(Window& w);
  void restorePushedBack();

  std::shared_ptr<View> view_;
  EdgeInsets additionalSafeArea_;
  std::optional<UserInterfaceStyle> overrideUserInterfaceStyle_;
  Appearance appearance_ = Appearance::disappeared;
  ViewController* parent_ = nullptr;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::shared_ptr<ViewController> presented_;
  ViewController* presenting_ = nullptr;
  bool beingPresented_ = false;
  bool beingDismissed_ = false;
  std::unique_ptr<TransitionCoordinator> coordinator_;
  std::shared_ptr<View> zoomSource_;
  // The dimmed layer over the presenter around a card.
  std::shared_ptr<View> dimming_;
  // The presenter's look before this sheet pushed it back.
  struct PushedBack {
    std::weak_ptr<View> presenter;
    std::weak_ptr<View> window;
    AffineTransform transform;
    double cornerRadius = 0;
    unsigned maskedCorners = Corner::all;
    bool clipsToBounds = false;
    std::optional<Color> windowBackground;
  };
  std::optional<PushedBack> pushedBack_;
  bool animatedTransition_ = false;
  SheetPresentation sheet_;
  PopoverPresentation popover_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::ui
