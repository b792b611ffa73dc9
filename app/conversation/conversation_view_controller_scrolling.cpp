// Following the bottom, the bottom insets, the at-bottom state, the reveal
// of a freshly loaded conversation and the paging of earlier rows.
#include <algorithm>

#include "app/chat/chat_view_model.h"
#include "app/conversation/conversation_view_controller.h"
#include "app/ui/zorb_scroll_view_model.h"

namespace zorb::conversation {

// Made on first use, because it needs the window's timeline. Out of a window this returns null and
// keeps nothing, so a later call tries again.
ui::ViewAnimator* ConversationViewController::animator() {
  if (!animator_) {
    ui::Window* window = scrollView_->window();
    if (!window) return nullptr;
    animator_ = ui::ViewAnimator::make(window->timeline(), *scrollView_);
  }
  return animator_.get();
}

// Without an animator the changes run at once, so a caller's end state is reached off screen too.
void ConversationViewController::animate(const ui::AnimationParameters& parameters,
                                         const std::function<void()>& changes) {
  if (auto* a = animator()) {
    a->animate(parameters, changes);
  } else {
    changes();
  }
}

// Content 2000 high with a bottom inset of 100 in bounds of 800 gives 1300. Content of 500 would
// give -200, so a transcript shorter than its bounds stays at 0.
double ConversationViewController::bottomOffset() const {
  return std::max(0.0, scrollView_->contentSize().height + scrollView_->adjustedContentInset().bottom -
                           scrollView_->bounds().height());
}

void ConversationViewController::setOffsetY(double y) {
  scrollView_->setContentOffset({scrollView_->contentOffset().x, y});
}

double ConversationViewController::screenHeight() const {
  if (const ui::Window* window = scrollView_->window()) return window->bounds().height();
  return scrollView_->bounds().height();
}

void ConversationViewController::scrollTranscriptToBottom() {
  // A glide left by a flick stops where it is first: it would otherwise
  // keep pulling the offset back to where the flick was headed.
  scrollView_->setContentOffset(scrollView_->contentOffset(), false);
  const double right = std::max(0.0, scrollView_->contentSize().width + scrollView_->adjustedContentInset().right -
                                         scrollView_->bounds().width());
  const ui::Point target{right, bottomOffset()};
  animate({.duration = 0.3, .timing = ui::Timing::easeOut()}, [this, target] { scrollView_->setContentOffset(target); });
}

// previousHeight has to be read before the layout pass, as postParse() does, or the change can't
// be seen here.
void ConversationViewController::contentHeightDidChange(double previousHeight) {
  if (scrollView_->contentSize().height != previousHeight && scroll_->stickToBottom.value()) {
    const double target = bottomOffset();
    animate({.duration = 0, .timing = ui::Timing::springTiming({.mass = 2, .stiffness = 300, .damping = 50})},
            [this, target] { setOffsetY(target); });
    return;
  }
  updateIsAtBottom();
  // Pulls the offset back only when the content now ends above it: with a bottom of 900, an offset
  // of 1300 becomes 900 and one of 400 stays.
  setOffsetY(std::min(scrollView_->contentOffset().y, bottomOffset()));
}

void ConversationViewController::handleKeyboardInfo(const appui::KeyboardObserver::Info& info) {
  using Event = appui::KeyboardObserver::Event;
  switch (info.event) {
    case Event::willShow:
      // Only the part above the safe area is kept: an end frame of 336 over a bottom safe area of
      // 34 counts as 302.
      insets_.keyboardHeight = info.endFrame.height() - (isViewLoaded() ? view()->safeAreaInsets().bottom : 0);
      updateBottomInsets(&info);
      break;
    case Event::didShow:
      // updateBottomInsets() returns early for a companion while the keyboard is up, so its
      // transcript is brought to the end here instead.
      if (companionSelected()) {
        scroll_->stickToBottom.send(true);
        scrollTranscriptToBottom();
      }
      break;
    case Event::willHide:
      insets_.keyboardHeight = 0;
      updateBottomInsets(&info);
      break;
    case Event::didHide:
      scrollView_->verticalScrollIndicatorInsets.top =
          insets_.navigationBarHeight - (isViewLoaded() ? view()->safeAreaInsets().top : 0);
      scrollView_->verticalScrollIndicatorInsets.bottom = insets_.toolbarHeight + 12;
      break;
    case Event::willChangeFrame:
    case Event::didChangeFrame:
      break;
  }
}

// insets_.keyboardHeight must be set before the call, since it picks the branch. The info gives
// only the duration, and null means a duration of 0.
void ConversationViewController::updateBottomInsets(const appui::KeyboardObserver::Info* info) {
  ui::AnimationParameters timing{.duration = info ? info->animationDuration : 0, .timing = ui::Timing::easeOut()};
  const double keyboard = insets_.keyboardHeight;
  if (keyboard > 0) {
    const double inset = insets_.contentInsetBottom();
    scrollView_->verticalScrollIndicatorInsets.bottom = insets_.indicatorInsetBottom();
    // The content size is brought up to date first, because the shift below is worked out from it.
    updateContentSize();
    if (companionSelected()) return;
    const double contentHeight = scrollView_->contentSize().height;
    // Blank room under the rows takes up the keyboard before the rows have to move. After a sent
    // message that room is what the content size has beyond the rows: keyboard 300, content 1000
    // and rows 900 shift by 200. Otherwise it is the unfilled part of the bounds: content 700 in
    // bounds of 800 also shifts by 200, and content of 1200 by the full 300.
    const double shift =
        sentUserMessage_ ? std::max(0.0, keyboard - (contentHeight - contentTotalHeight_))
                         : std::max(0.0, keyboard - std::max(0.0, scrollView_->bounds().height() - contentHeight));
    const bool editing = chatViewModel_->compositionManager()->editingMessageLocalID().value().has_value();
    animate(timing, [this, inset, shift, editing] {
      auto insets = scrollView_->contentInset();
      insets.bottom = inset;
      scrollView_->setContentInset(insets);
      // The inset goes in before the offset, since bottomOffset() reads the scroll view's adjusted
      // inset for its cap. While a message is being edited the offset is left alone.
      if (!editing) setOffsetY(std::min(scrollView_->contentOffset().y + shift, bottomOffset()));
    });
    return;
  }
  scrollView_->verticalScrollIndicatorInsets.bottom = insets_.indicatorInsetBottom();
  updateContentSize();
  animate(timing, [this] {
    auto insets = scrollView_->contentInset();
    insets.bottom = insets_.contentInsetBottom();
    scrollView_->setContentInset(insets);
  });
}

void ConversationViewController::noteSentUserMessage(const std::string& localID) {
  const std::string conversation =
      chatViewModel_->conversationsManager()->list().selectedConversationLocalID().value();
  // A scroll still owed to the message sent before in this conversation
  // (its row not laid out yet, held back by a reply still rendering) passes
  // to this one: the user was at the end then, and the rows laid out since,
  // that message's scroll not yet made, leave the transcript short of it.
  const bool owed = scrollForSentMessage_ && sentUserMessage_ && sentInConversation_ == conversation;
  // The owed scroll was judged by the previous values of these two fields, so they are replaced
  // only after it.
  sentUserMessage_ = localID;
  sentInConversation_ = conversation;
  // With no scroll owed and the user further up, the flag is false and the layout pass leaves the
  // reading position alone.
  scrollForSentMessage_ = owed || scroll_->isAtBottom.value();
}

void ConversationViewController::updateIsAtBottom() {
  // Only the transcript lending its scroll view says where the chat is: a
  // second transcript of the chat (the companions page's) has an end of its
  // own.
  if (!lendsScrollView_) return;
  const double bottom =
      scrollView_->adjustedContentInset().bottom + scrollView_->contentSize().height - scrollView_->bounds().height();
  const double y = scrollView_->contentOffset().y;
  // Within 36 points of the end counts as being there: for an end at 1300, from 1264 on. The end
  // is not clamped as in bottomOffset(), so it is negative for content shorter than the bounds,
  // and then the offset is held against -36.
  const bool atBottom = bottom >= 0 ? y >= bottom - 36 : y >= -36;
  auto& subject = scroll_->isAtBottom;
  if (subject.value() != atBottom) subject.send(atBottom);
}

void ConversationViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (!conversation_ || !hasDisplayItems_) return;
  // While the first load or a page is under way, scrolling only moves the window of cells, so a
  // second page can't start on top of the first.
  if (isInitialLoad_ || isLoadingPreviousPage_) {
    updateVisibleCells(nullptr, false);
  } else if (scrollView.contentOffset().y < screenHeight() && loadedItemsCount_ < displayItems_.size()) {
    // Raised before the call, because loadEarlierPage() itself lowers it when no earlier rows are
    // left.
    isLoadingPreviousPage_ = true;
    loadEarlierPage();
  } else {
    updateVisibleCells(nullptr, false);
  }
  updateIsAtBottom();
  chatViewModel_->zorbScrollViewModel()->contentOffset.send(scrollView.contentOffset());
}

void ConversationViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
  // From here contentHeightDidChange() no longer follows the bottom and only caps the offset,
  // until something sends true again.
  scroll_->stickToBottom.send(false);
}

void ConversationViewController::revealCellsAfterInitialLoad() {
  activityIndicator_->stopAnimating();
  for (auto& [id, cell] : cells_.attached()) {
    if (!cell->view().superview()) continue;
    // The starting state, clear and 10 points low, is set outside the animation, which then has
    // only the way back to animate.
    cell->view().setTransform(ui::AffineTransform::translation(0, 10));
    cell->view().setAlpha(0);
  }
  animate({.duration = 0, .timing = ui::Timing::springTiming({.mass = 0.25, .stiffness = 300, .damping = 50})}, [this] {
    for (auto& [id, cell] : cells_.attached()) {
      cell->view().setTransform(ui::AffineTransform::identity());
      cell->view().setAlpha(1);
    }
  });
}

void ConversationViewController::loadEarlierPage() {
  if (!conversation_ || !hasDisplayItems_) return;
  const std::size_t count = displayItems_.size();
  const std::size_t loaded = loadedItemsCount_;
  if (loaded >= count) {
    isLoadingPreviousPage_ = false;
    return;
  }
  // With 100 rows and 30 loaded, the row just above is 69. A page of 20 then starts at 50 and
  // covers rows 50 to 69.
  const long above = static_cast<long>(count - loaded) - 1;
  const std::size_t size = std::max<std::size_t>(1, pageExtent(displayItems_, messages(), above, false));
  const std::size_t pageFirst = count - loaded - size;
  const double oldHeight = contentTotalHeight_;
  std::vector<const models::Message*> replies;
  for (std::size_t i = pageFirst; i < count - loaded; ++i) {
    const DisplayItem& row = displayItems_[i];
    if (row.isMessage() && isReply(messages()[row.index])) replies.push_back(&messages()[row.index]);
  }
  // The range grows before the replies render, so that the layout pass run after them already
  // takes in the new rows.
  loadedItemsCount_ = loaded + size;
  topLoadedIndex_ = static_cast<long>(pageFirst);
  // Once the page is laid out, the offset grows by the height added above,
  // so the rows on screen stay where they were.
  std::weak_ptr<ConversationViewController> weak = std::static_pointer_cast<ConversationViewController>(shared_from_this());
  // Runs as the last step of postParse(), after the layout pass. The controller is held weakly
  // because it may be gone by the time the renders are in.
  auto correct = [weak, oldHeight] {
    auto self = weak.lock();
    if (!self) return;
    // If the rows grew from 3000 to 4200, an offset of 500 becomes 1700. The loading flag comes
    // down only afterwards, so a scroll callback caused by this move doesn't start another page.
    self->setOffsetY(self->scrollView_->contentOffset().y + self->contentTotalHeight_ - oldHeight);
    self->isLoadingPreviousPage_ = false;
    self->updateVisibleCells(nullptr, false);
  };
  // A page without replies takes the same path: the step is posted to the loop, so the correction
  // still follows a layout pass.
  parseMarkdownAndLoadCells(replies, correct);
  prefetchPageAbove(loadedItemsCount_);
}

}  // namespace zorb::conversation
