/*
 * Turns scroll callbacks and measured sizes into published state, and commands into content
 * offsets. A measured size refreshes the aligned item's minimum height, asks for a throttled
 * scroll when following the bottom, and then updates the flags that depend on position. The
 * animated commands work out a target offset and hand it to animateOffsetY. Aligning an item also
 * depends on the frames in itemIDToFrame and on the controller making the content tall enough.
 */
#include "app/ui/zorb_scroll_view_model.h"

#include <algorithm>
#include <chrono>

namespace zorb::appui {

using namespace std::chrono_literals;
using ui::Point;
using ui::Size;

// The loop is kept by reference and has to outlive the model.
ZorbScrollViewModel::ZorbScrollViewModel(ZorbScrollViewOptions opts, runtime::MainLoop& loop)
    : options(std::move(opts)), loop_(loop), timeline_(loop) {}

ZorbScrollViewModel::~ZorbScrollViewModel() = default;

void ZorbScrollViewModel::attachScrollView(const std::shared_ptr<ui::ScrollView>& sv) {
  scrollView_ = sv;
  sv->delaysContentTouches = false;
  sv->alwaysBounceVertical = true;
  sv->delegate = weak_from_this();
  viewAnimator_ = ui::ViewAnimator::make(timeline_, *sv);

  // The subscriptions live in this object, so a strong capture would form a cycle and keep it
  // alive.
  std::weak_ptr<ZorbScrollViewModel> weak = weak_from_this();
  cancellables_.push_back(alignTopItemID.sink([weak](const std::optional<std::string>& id) {
    if (auto self = weak.lock()) self->updateContentMinimumHeight(id);
  }));
  // The hop to the loop lets the controller's synchronous height update for
  // the same size run first.
  cancellables_.push_back(scrollContentSize.receiveOn(loop_).sink([weak](const Size& size) {
    if (auto self = weak.lock()) self->contentSizeDidChange(size);
  }));
  // stickToBottom is checked again here, since a drag may have ended the following after the
  // request was sent.
  cancellables_.push_back(scrollToBottomThrottle.throttle(200ms, loop_, true).sink([weak](const Event&) {
    auto self = weak.lock();
    if (!self) return;
    auto sv = self->scrollView();
    if (!sv || !self->stickToBottom.value() || sv->isDecelerating()) return;
    self->scrollToBottomSubject.send({});
    self->scrollToBottom(sv->contentSize());
  }));
}

void ZorbScrollViewModel::lendScrollView(const std::shared_ptr<ui::ScrollView>& sv) {
  scrollView_ = sv;
  viewAnimator_ = sv ? ui::ViewAnimator::make(timeline_, *sv) : nullptr;
}

// Content 2400, bottom inset 100 and bounds 800 give 1700. Content of 300 would give -400, so with
// a top inset of 50 it rests at -50 instead.
double ZorbScrollViewModel::bottomOffsetY(const ui::ScrollView& sv, double contentHeight) {
  const auto inset = sv.adjustedContentInset();
  return std::max(contentHeight + inset.bottom - sv.bounds().height(), -inset.top);
}

void ZorbScrollViewModel::animateOffsetY(std::unique_ptr<ui::PropertyAnimator>& animator, double duration,
                                         double y) {
  auto sv = scrollView();
  if (!sv) return;
  // Made once and reused: each scroll stops the running one where it is.
  if (!animator) {
    // The duration counts only when the animator is made, so one animator must be kept to one
    // duration: animator_ to the option's, quickAnimator_ to 0.2 s.
    animator = std::make_unique<ui::PropertyAnimator>(
        viewAnimator_, ui::AnimationParameters{.duration = duration, .timing = ui::Timing::easeOut()});
  }
  animator->stopAnimation(true);
  std::weak_ptr<ui::ScrollView> weakView = sv;
  animator->addAnimations([weakView, y] {
    if (auto v = weakView.lock()) v->setContentOffset({v->contentOffset().x, y});
  });
  animator->startAnimation();
}

void ZorbScrollViewModel::scrollToBottom(Size contentSize) {
  auto sv = scrollView();
  if (!sv) return;
  double y = bottomOffsetY(*sv, contentSize.height);
  if (animator_) animator_->stopAnimation(true);
  // A glide stops where it is, so that it does not pull the offset back.
  if (sv->isDecelerating()) sv->setContentOffset(sv->contentOffset(), false);
  animateOffsetY(animator_, options.scrollAnimationDuration, y);
}

void ZorbScrollViewModel::jumpToBottom() {
  auto sv = scrollView();
  if (!sv) return;
  const auto inset = sv->adjustedContentInset();
  double near = std::max(sv->contentSize().height - 50 + inset.bottom - sv->bounds().height(), -inset.top);
  sv->setContentOffset({0, near});
  std::weak_ptr<ZorbScrollViewModel> weak = weak_from_this();
  // The bottom is worked out again after the delay, from the content size at that time.
  loop_.asyncAfter(10ms, [weak] {
    auto self = weak.lock();
    if (!self) return;
    auto v = self->scrollView();
    if (!v) return;
    self->animateOffsetY(self->quickAnimator_, 0.2, bottomOffsetY(*v, v->contentSize().height));
  });
}

void ZorbScrollViewModel::alignItemToTop(const std::string& id) {
  stickToBottom.send(false);
  allowContentSizeChanges.send(true);
  allowContentUpdates.send(true);
  std::weak_ptr<ZorbScrollViewModel> weak = weak_from_this();
  loop_.asyncAfter(100ms, [weak, id] {
    if (auto self = weak.lock()) self->alignTopItemID.send(id);
  });
  // The minimum height set by the earlier step gives the content room to scroll the item up to the
  // top. The frame is looked up now, so an item with no reported frame by this time is left alone.
  loop_.asyncAfter(200ms, [weak, id] {
    auto self = weak.lock();
    if (!self) return;
    auto sv = self->scrollView();
    auto frame = self->itemIDToFrame.find(id);
    if (!sv || frame == self->itemIDToFrame.end()) return;
    self->animateOffsetY(self->animator_, self->options.scrollAnimationDuration,
                         frame->second.minY() - sv->adjustedContentInset().top);
  });
}

void ZorbScrollViewModel::jumpItemToTop(const std::string& id, double offset) {
  auto sv = scrollView();
  auto frame = itemIDToFrame.find(id);
  if (!sv || frame == itemIDToFrame.end()) return;
  // A frame top of 1000, a top inset of 50 and an offset of 20 give 930; the visible top is then
  // 980, 20 above the item.
  sv->setContentOffset(
      {sv->contentOffset().x, frame->second.minY() - sv->adjustedContentInset().top - offset});
}

void ZorbScrollViewModel::updateIsAtBottom(Point offset, Size contentSize) {
  bool atBottom = true;
  if (auto sv = scrollView()) {
    // With content 2400, bottom inset 100, bounds 800 and threshold 40, offset 1660 gives 840 <=
    // 840 and counts as at the bottom; 1659 does not.
    atBottom = contentSize.height - offset.y + sv->adjustedContentInset().bottom <=
               isAtBottomThreshold + sv->bounds().height();
  }
  if (atBottom != isAtBottom.value()) isAtBottom.send(atBottom);
}

void ZorbScrollViewModel::updateAllowContentSizeChanges(Point offset, Size contentSize) {
  auto sv = scrollView();
  if (!sv) return;
  const auto inset = sv->adjustedContentInset();
  // True from 10 points past the top edge to 10 points short of the bottom one. With content 2400,
  // bounds 800 and insets of 50 and 100, that is from -60 to 1690, while the bottom rests at 1700.
  bool allowed = offset.y >= -10 - inset.top &&
                 contentSize.height - offset.y + inset.bottom >= sv->bounds().height() + 10;
  if (allowed != allowContentSizeChanges.value() && canDisallowContentSizeChanges) {
    allowContentSizeChanges.send(allowed);
  }
}

void ZorbScrollViewModel::updateContentMinimumHeight(const std::optional<std::string>& id) {
  if (!id) {
    if (contentMinimumHeight.value()) {
      contentMinimumHeight.send(std::nullopt);
      forceUpdateConstraints.send({});
    }
    return;
  }
  auto sv = scrollView();
  auto frame = itemIDToFrame.find(*id);
  if (!sv || frame == itemIDToFrame.end()) return;
  const auto inset = sv->adjustedContentInset();
  // Exactly enough height for the item to reach the top: frame top 1000, bounds 800 and insets 50
  // and 100 give 1650, whose furthest offset is 1650 + 100 - 800 = 950, the same as 1000 - 50.
  double minimum = frame->second.minY() + sv->bounds().height() - inset.top - inset.bottom;
  if (contentMinimumHeight.value() != minimum) {
    contentMinimumHeight.send(minimum);
    forceUpdateConstraints.send({});
  }
}

void ZorbScrollViewModel::contentSizeDidChange(Size size) {
  updateContentMinimumHeight(alignTopItemID.value());
  if (stickToBottom.value()) scrollToBottomThrottle.send({});
  if (auto sv = scrollView()) {
    updateIsAtBottom(sv->contentOffset(), size);
    updateAllowContentSizeChanges(sv->contentOffset(), size);
  }
}

void ZorbScrollViewModel::scrollViewDidChangeAdjustedContentInset(ui::ScrollView& sv) {
  adjustedContentInsets.send(sv.adjustedContentInset());
}

void ZorbScrollViewModel::scrollViewDidScroll(ui::ScrollView& sv) {
  contentOffset.send(sv.contentOffset());
  updateIsAtBottom(sv.contentOffset(), sv.contentSize());
  // The measured content, not the scroll view's (possibly held) content size.
  updateAllowContentSizeChanges(sv.contentOffset(), scrollContentSize.value());
}

void ZorbScrollViewModel::scrollViewWillBeginDecelerating(ui::ScrollView&) { isDecelerating.send(true); }

void ZorbScrollViewModel::scrollViewDidEndDecelerating(ui::ScrollView&) { isDecelerating.send(false); }

void ZorbScrollViewModel::scrollViewWillBeginDragging(ui::ScrollView&) {
  isDragging.send(true);
  if (stickToBottom.value()) stickToBottom.send(false);
}

void ZorbScrollViewModel::scrollViewWillEndDragging(ui::ScrollView&, Point, Point&) { isDragging.send(false); }

bool ZorbScrollViewModel::scrollViewShouldScrollToTop(ui::ScrollView&) {
  // Following and alignment end before the scroll starts; otherwise the next measured size could
  // pull the view back to the bottom.
  stickToBottom.send(false);
  allowContentUpdates.send(false);
  alignTopItemID.send(std::nullopt);
  return true;
}

}  // namespace zorb::appui
