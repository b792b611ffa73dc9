// HorizontalPagerViewController: lays a row of detents (pages as wide as
// each one's width provider says) side by side in a horizontally scrolling
// view and, at the end of a drag, settles on a detent chosen by the fling's
// direction: by default only the selected detent or a neighbour. It creates
// no pages: its content view is as wide as all detents together, and owners
// either put pages in it or, as the main screen does, keep the pager
// invisible and move their own pages by what it publishes: the selected and
// swiped-to detent, the resolved layout, the position between two detents
// on every scroll tick, and the drag and deceleration flags.
//
// Lives on the main loop. Holds the pager manager; its scroll view's
// providers and the spring animator hold the controller weakly. Subjects
// deliver on the sending (main) thread.
//
//   auto pager = std::make_shared<HorizontalPagerViewController>(manager);
//   pager->selectedIntermediateDetentID.sink([&](const auto& id) { if (id) movePages(*id); });
//   pager->animateToDetent(HorizontalPagerDetentID::lumora, 410);
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/ui/horizontal_pager_detent.h"
#include "app/ui/horizontal_pager_manager.h"
#include "app/ui/horizontal_pager_scroll_view.h"
#include "app/ui/spring_animator.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::appui {

class HorizontalPagerViewController : public ui::ViewController,
                                      public ui::ScrollViewDelegate {
 public:
  // Starts with the main screen's detents (companions while `enableAvatars`).
  explicit HorizontalPagerViewController(std::shared_ptr<HorizontalPagerManager> manager,
                                         bool enableAvatars = false);
  ~HorizontalPagerViewController() override;
  std::string className() const override { return "HorizontalPagerViewController"; }

  const std::shared_ptr<HorizontalPagerManager> horizontalPagerManager;
  std::vector<HorizontalPagerDetent> detents;
  runtime::CurrentValueSubject<HorizontalPagerDetentID> selectedDetentID{HorizontalPagerDetentID::mainChat};
  runtime::PassthroughSubject<HorizontalPagerDetentID> swipedToDetentID;
  std::optional<HorizontalPagerResolvedDetents> resolvedDetents;
  double toolbarHeight = 0;
  runtime::PassthroughSubject<HorizontalPagerResolvedDetents> resolvedDetentsCalculated;
  runtime::CurrentValueSubject<std::optional<HorizontalPagerIntermediateDetentID>> selectedIntermediateDetentID{
      std::nullopt};
  runtime::PassthroughSubject<bool> isDragging;
  runtime::CurrentValueSubject<bool> isDecelerating{false};
  bool isTransitioning = false;
  bool limitToSwipeToAdjacent = true;

  HorizontalPagerScrollView& scrollView();
  ui::View& contentView() { return *contentView_; }
  // The width the content view is held to: the last detent's end.
  double contentViewWidth() const { return contentViewWidthConstraint_ ? contentViewWidthConstraint_->constant : 1000; }
  // The spring that animates page changes; made once the view is in a window.
  SpringAnimator<double>* animator() const { return animator_.get(); }
  // Runs each time an animated page change comes to rest, also when a size
  // change ends it on its page (not when a drag or a jump stops it). Kept
  // for the spring made later.
  void setAnimationFinished(std::function<void()> finished);

  // Stores and resolves `detents` against the view; does not scroll.
  virtual void setDetents(std::vector<HorizontalPagerDetent> detents);
  // Jumps to a detent (the first with that id); nothing without one.
  virtual void scrollToDetent(HorizontalPagerDetentID id);
  // Ends a drag on `detent`: the target offset, the swipe haptic when the
  // detent changes, then the selected and swiped-to detent.
  virtual void settleOnDetent(const HorizontalPagerResolvedDetent& detent, ui::Point& targetContentOffset);
  // Springs to a detent (damping 36); a running spring only changes target.
  void animateToDetent(HorizontalPagerDetentID id, double stiffness);

  void loadView() override;
  void viewWillAppear(bool animated) override;
  // A new size (the window resized or rotated) is taken as a transition.
  void viewDidLayoutSubviews() override;
  // Resolves for `size` and keeps the selected detent in place; a running
  // spring or glide ends there (a spring's end runs its finished callback, a
  // glide's publishes the end of deceleration). No position is published
  // from the scrolling this does.
  void viewWillTransitionToSize(ui::Size size);

  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
  void scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity, ui::Point& target) override;
  void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
  void scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

 private:
  void resolve(const HorizontalPagerDetentResolutionContext& context);
  void updateWidthConstraint();
  void publishIntermediate();
  // Jumps to the selected detent, stopping a glide; the scroll it makes is
  // published as any other, except during a size transition.
  void restOnSelectedDetent();
  SpringAnimator<double>& springAnimator();

  std::shared_ptr<HorizontalPagerScrollView> scrollView_;
  std::shared_ptr<ui::View> contentView_;
  std::shared_ptr<ui::LayoutConstraint> contentViewWidthConstraint_;
  std::shared_ptr<SpringAnimator<double>> animator_;
  std::function<void()> animationFinished_;
};

}  // namespace zorb::appui
