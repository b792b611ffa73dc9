/*
 * Runs the pager: it lays the pages out in one wide scroll view, moves between them and publishes
 * position and selection. Detents are resolved for a size and their total width goes into the
 * content's constraint before an offset is set from them. A swipe picks its detent when the finger
 * lifts and redirects the scroll target; programmatic moves jump, or drive a spring that writes
 * the same offset. A size change ends a spring or glide and rests on the selected detent. Moves by
 * id do nothing until detents are resolved.
 */
#include "app/ui/horizontal_pager_view_controller.h"

#include "app/ui/haptic_impact.h"
#include "app/ui/view_controller_utilities.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {

namespace {

constexpr double kSpringDamping = 36;
// The user setting that allows the swipe haptic.
constexpr const char* kSwipeHapticSetting = "hapticFeedbackSwipe";

}  // namespace

HorizontalPagerViewController::HorizontalPagerViewController(std::shared_ptr<HorizontalPagerManager> manager,
                                                             bool enableAvatars)
    : horizontalPagerManager(std::move(manager)),
      detents(mainPagerDetents(enableAvatars)),
      contentView_(std::make_shared<ui::View>()) {}

HorizontalPagerViewController::~HorizontalPagerViewController() {
  if (animator_) animator_->stop();
}

HorizontalPagerScrollView& HorizontalPagerViewController::scrollView() {
  if (!scrollView_) scrollView_ = std::make_shared<HorizontalPagerScrollView>(horizontalPagerManager);
  return *scrollView_;
}

SpringAnimator<double>& HorizontalPagerViewController::springAnimator() {
  if (!animator_) {
    // Only made in a window (animateToDetent jumps otherwise).
    animator_ = SpringAnimator<double>::make(window()->timeline());
    // The controller owns the animator, so a strong pointer in its callback would keep both alive
    // for good.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    animator_->callback = [weak](SpringValue<double>* spring) {
      auto self = std::static_pointer_cast<HorizontalPagerViewController>(weak.lock());
      if (!self) return;
      if (!spring) {
        self->animator_->stop();
        return;
      }
      auto& sv = self->scrollView();
      sv.setContentOffset({spring->value(), sv.contentOffset().y});
    };
    // Hands over a callback set before the animator existed; setAnimationFinished covers later
    // ones.
    animator_->finished = animationFinished_;
  }
  return *animator_;
}

void HorizontalPagerViewController::setAnimationFinished(std::function<void()> finished) {
  animationFinished_ = std::move(finished);
  if (animator_) animator_->finished = animationFinished_;
}

// The controller must already be owned by a shared_ptr, since shared_from_this throws otherwise.
void HorizontalPagerViewController::loadView() {
  auto root = std::make_shared<ui::View>();
  setView(root);
  auto& sv = scrollView();
  root->addSubview(scrollView_);
  pinToSuperviewEdges(sv);
  sv.addSubview(contentView_);
  pinToSuperviewEdges(*contentView_);
  // The width starts at 1000 and is overwritten by updateWidthConstraint once detents are
  // resolved.
  contentViewWidthConstraint_ = contentView_->widthAnchor().constraintEqualToConstant(1000);
  // The content is as high as the visible frame, so pages scroll only sideways.
  ui::LayoutConstraint::activate(
      {contentViewWidthConstraint_, contentView_->heightAnchor().constraintEqualTo(sv.frameLayoutGuide()->heightAnchor())});
  sv.decelerationRate = ui::kDecelerationRateFast;
  // Automatic insets would move the resting offset away from the detents' own offsets.
  sv.setContentInsetAdjustmentBehavior(ui::ContentInsetAdjustmentBehavior::never);
  // The delegate is held weakly: an alias of this controller's own pointer.
  sv.delegate = std::shared_ptr<ui::ScrollViewDelegate>(shared_from_this(), static_cast<ui::ScrollViewDelegate*>(this));
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  sv.getResolvedDetents = [weak]() -> std::optional<HorizontalPagerResolvedDetents> {
    auto self = std::static_pointer_cast<HorizontalPagerViewController>(weak.lock());
    return self ? self->resolvedDetents : std::nullopt;
  };
  sv.getToolbarHeight = [weak] {
    auto self = std::static_pointer_cast<HorizontalPagerViewController>(weak.lock());
    return self ? self->toolbarHeight : 0.0;
  };
}

void HorizontalPagerViewController::resolve(const HorizontalPagerDetentResolutionContext& context) {
  // Stored before it is sent, so a listener that reads resolvedDetents finds the new layout.
  resolvedDetents = resolveDetents(detents, context);
  resolvedDetentsCalculated.send(*resolvedDetents);
}

void HorizontalPagerViewController::updateWidthConstraint() {
  if (!contentViewWidthConstraint_ || !resolvedDetents || resolvedDetents->resolvedDetents.empty()) return;
  const auto& last = resolvedDetents->resolvedDetents.back();
  // The end of the last page: 1080 + 400 = 1480 for four pages at width 400.
  contentViewWidthConstraint_->constant = last.contentOffset + last.resolvedWidth;
  contentView_->setNeedsLayout();
  scrollView().setNeedsLayout();
}

void HorizontalPagerViewController::publishIntermediate() {
  if (!resolvedDetents) return;
  if (auto position = intermediateDetent(*resolvedDetents, scrollView().contentOffset().x)) {
    selectedIntermediateDetentID.send(position);
  }
}

// Lays out the new list but sets no offset; bringing a page into place is a separate call.
void HorizontalPagerViewController::setDetents(std::vector<HorizontalPagerDetent> list) {
  detents = std::move(list);
  ui::View* v = view();
  resolve({v->bounds(), v->safeAreaInsets()});
  updateWidthConstraint();
}

// An id that is not in the list moves and publishes nothing. The selection is not changed here,
// nor in animateToDetent.
void HorizontalPagerViewController::scrollToDetent(HorizontalPagerDetentID id) {
  if (!resolvedDetents) return;
  for (const auto& d : resolvedDetents->resolvedDetents) {
    if (d.detent.id != id) continue;
    auto& sv = scrollView();
    sv.setContentOffset({d.contentOffset, sv.contentOffset().y});
    publishIntermediate();
    return;
  }
}

void HorizontalPagerViewController::animateToDetent(HorizontalPagerDetentID id, double stiffness) {
  if (!resolvedDetents) return;
  for (const auto& d : resolvedDetents->resolvedDetents) {
    if (d.detent.id != id) continue;
    if (!window()) {  // nothing would step the spring
      scrollToDetent(id);
      return;
    }
    springAnimator().animate(d.contentOffset, scrollView().contentOffset().x, stiffness, kSpringDamping);
    return;
  }
}

void HorizontalPagerViewController::settleOnDetent(const HorizontalPagerResolvedDetent& detent,
                                                   ui::Point& targetContentOffset) {
  targetContentOffset.x = detent.contentOffset;
  // Compared before the send below, which makes the two equal: the haptic marks a change of page,
  // not a return to the same one.
  if (detent.detent.id != selectedDetentID.value()) {
    const auto& settings = HapticImpact::userSettings();
    if (settings && settings(kSwipeHapticSetting)) HapticImpact::softImpactOccurred(window());
  }
  selectedDetentID.send(detent.detent.id);
  swipedToDetentID.send(detent.detent.id);
}

void HorizontalPagerViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  ui::View* v = view();
  resolve({v->bounds(), v->safeAreaInsets()});
  // Width and layout come before the scroll, so the content is wide enough for the offset when it
  // is set.
  updateWidthConstraint();
  v->layoutIfNeeded();
  scrollToDetent(selectedDetentID.value());
  // scrollToDetent publishes only when it finds the selected detent; this covers a list without
  // it.
  publishIntermediate();
}

void HorizontalPagerViewController::viewDidLayoutSubviews() {
  if (!resolvedDetents || isTransitioning) return;
  const ui::Rect bounds = view()->bounds();
  // Compared with the size the detents were resolved for, so a layout pass without a size change
  // does nothing.
  if (bounds.size != resolvedDetents->context.bounds.size) viewWillTransitionToSize(bounds.size);
}

void HorizontalPagerViewController::viewWillTransitionToSize(ui::Size size) {
  // A spring or a glide under way heads for an offset of the old layout:
  // both end here, on the selected detent of the new one, which is where
  // they were going (a drag and a programmatic move select it first).
  const bool springing = animator_ && animator_->springValue();
  // Both motions are read before they are ended, because the calls at the bottom depend on them.
  const bool gliding = scrollView().isDecelerating();
  if (animator_) animator_->stop();
  // Keeps layout and scroll callbacks from resolving again or publishing positions halfway
  // through.
  isTransitioning = true;
  ui::View* v = view();
  // Uses the coming size, as the view's bounds may still be the old ones.
  resolve({{0, 0, size.width, size.height}, v->safeAreaInsets()});
  updateWidthConstraint();
  v->layoutIfNeeded();
  restOnSelectedDetent();
  publishIntermediate();
  isTransitioning = false;
  // The offset set above cut the glide short, so its end is reported by hand: isDecelerating goes
  // false and the manager's flag is cleared.
  if (gliding) scrollViewDidEndDecelerating(scrollView());
  // Whoever waits for the move learns that it is over, though the spring was stopped on its way.
  if (springing && animationFinished_) animationFinished_();
}

// Publishes nothing itself, unlike scrollToDetent, and leaves the offset when the selected detent
// is not in the list.
void HorizontalPagerViewController::restOnSelectedDetent() {
  if (!resolvedDetents) return;
  for (const auto& d : resolvedDetents->resolvedDetents) {
    if (d.detent.id != selectedDetentID.value()) continue;
    auto& sv = scrollView();
    // Not animated: this also stops a glide.
    sv.setContentOffset({d.contentOffset, sv.contentOffset().y}, false);
    return;
  }
}

void HorizontalPagerViewController::scrollViewDidScroll(ui::ScrollView&) {
  if (!resolvedDetents || isTransitioning) return;
  publishIntermediate();
}

void HorizontalPagerViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
  // A spring left running would overwrite the finger's offset at each step.
  if (animator_) animator_->stop();
  isDragging.send(true);
  if (horizontalPagerManager) horizontalPagerManager->triggeringSidebarProgrammatically = false;
}

void HorizontalPagerViewController::scrollViewWillEndDragging(ui::ScrollView&, ui::Point velocity, ui::Point& target) {
  isDragging.send(false);
  if (!resolvedDetents) return;
  auto chosen = detentToSettleOn(*resolvedDetents, selectedDetentID.value(), limitToSwipeToAdjacent, velocity.x,
                                 target.x);
  if (!chosen) return;
  // A copy: settling may publish, and listeners may change the detents.
  HorizontalPagerResolvedDetent detent = resolvedDetents->resolvedDetents[*chosen];
  settleOnDetent(detent, target);
}

void HorizontalPagerViewController::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) {
  // A finger lifted (all but) on the chosen detent leaves no glide to end
  // there: the offset is made exactly the detent's.
  if (!willDecelerate) restOnSelectedDetent();
}

void HorizontalPagerViewController::scrollViewWillBeginDecelerating(ui::ScrollView&) { isDecelerating.send(true); }

void HorizontalPagerViewController::scrollViewDidEndDecelerating(ui::ScrollView&) {
  isDecelerating.send(false);
  if (horizontalPagerManager) horizontalPagerManager->triggeringSidebarProgrammatically = false;
}

}  // namespace zorb::appui
