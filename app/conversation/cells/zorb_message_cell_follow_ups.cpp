// The follow-up chips under a finished reply: built from the message's
// suggestions, faded in, and faded out when one is tapped before it is sent.
#include "app/conversation/cells/zorb_message_cell.h"

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/conversation/cells/reply/follow_up_chip_view.h"
#include "app/conversation/cells/reply/send_follow_up.h"
#include "app/markdown/content/main_screen_reading.h"
#include "platform/ui/animation/view_animator.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {

// Builds the row of chips from the message's suggestions and plays out a tap as fade, height
// change, removal and sending, in that order. Labels are compared with those of the last build, so
// repeated configurations leave standing chips and their animation alone. A tap turns
// shouldIncludeFollowUpsInHeight_ off, and the next build turns it on again.
void ZorbMessageCell::buildFollowUps() {
  auto screen = delegate_.lock();
  if (!screen || !message_) {
    removeFollowUps();
    return;
  }
  std::vector<models::FollowUpSuggestion> suggestions;
  auto main = screen->getMainViewModel();
  auto chat = screen->getChatViewModel();
  const bool voice = main && main->isVoicePresented.value();
  const bool companion = chat && chat->conversationsManager()->list().selectedCompanionID().value().has_value();
  // Voice mode or a selected companion leaves the list empty, so chips already shown are removed
  // by the same path as for a message without suggestions.
  if (!voice && !companion) suggestions = message_->followUpSuggestions;
  std::vector<std::string> labels;
  for (const auto& s : suggestions) labels.push_back(models::followUpLabel(s));
  if (labels == currentFollowUpLabels_) return;
  currentFollowUpLabels_ = labels;
  if (suggestions.empty()) {
    removeFollowUps();
    return;
  }
  // Read before the row and its chips are made. Later it would be true every time, and the first
  // appearance would never be announced.
  const bool visibleBefore = followUpsView_ && !followUpViews_.empty();
  shouldIncludeFollowUpsInHeight_ = true;
  if (!followUpsView_) {
    followUpsView_ = ui::View::make();
    addSubview(followUpsView_);
  }
  for (auto& chip : followUpViews_) chip->removeFromSuperview();
  followUpViews_.clear();
  std::weak_ptr<ZorbMessageCell> weak = weakSelf();
  for (std::size_t i = 0; i < suggestions.size(); ++i) {
    auto chip = std::make_shared<FollowUpChipView>();
    chip->labelLabel->setText(models::followUpLabel(suggestions[i]));
    const models::FollowUpSuggestion suggestion = suggestions[i];
    chip->tapAction = [weak, suggestion] {
      if (auto cell = weak.lock()) cell->chipTapped(suggestion);
    };
    chip->setIsAccessibilityElement(true);
    chip->setAccessibilityLabel(models::followUpLabel(suggestions[i]));
    chip->setAccessibilityHint("Follow up suggestion");
    chip->setAlpha(0);
    chip->setTransform(ui::AffineTransform::translation(0, 8).concatenating(ui::AffineTransform::scale(0.95, 0.95)));
    followUpsView_->addSubview(chip);
    // The divider is hidden on the last chip: of three chips, the first two keep theirs.
    chip->dividerView->setAlpha(i + 1 == suggestions.size() ? 0 : 1);
    followUpViews_.push_back(chip);
  }
  hasLayoutFollowUps_ = true;
  setNeedsLayout();
  layoutIfNeeded();
  if (!visibleBefore) announceResize();
  auto show = [weak] {
    auto cell = weak.lock();
    if (!cell) return;
    for (auto& chip : cell->followUpViews_) {
      chip->setAlpha(1);
      chip->setTransform(ui::AffineTransform());
    }
  };
  // Outside a window the chips take their final look at once, without an animator.
  if (!superview() || !window()) {
    show();
    return;
  }
  ui::ViewAnimator::make(window()->timeline(), *this)
      ->animate({.duration = 0.2, .allowUserInteraction = true}, show);
}

void ZorbMessageCell::chipTapped(const models::FollowUpSuggestion& suggestion) {
  // Further taps are dropped until the completion below clears the flag, so one fade sends one
  // suggestion.
  if (isAnimatingFollowUpsOut_) return;
  isAnimatingFollowUpsOut_ = true;
  setClipsToBounds(false);
  std::weak_ptr<ZorbMessageCell> weak = weakSelf();
  auto fade = [weak] {
    auto cell = weak.lock();
    if (!cell) return;
    for (auto& chip : cell->followUpViews_) {
      chip->setAlpha(0);
      chip->setTransform(ui::AffineTransform::translation(0, -4).concatenating(ui::AffineTransform::scale(0.95, 0.95)));
    }
  };
  // The suggestion is captured by copy, because the chip whose closure holds the original may be
  // gone when the fade ends.
  auto done = [weak, suggestion](bool) {
    auto cell = weak.lock();
    if (!cell) return;
    // Cleared before the announcement, so a height measured in answer to it can already leave out
    // the chips, which are still in the row.
    cell->shouldIncludeFollowUpsInHeight_ = false;
    cell->announceResize();
    cell->isAnimatingFollowUpsOut_ = false;
    cell->setClipsToBounds(true);
    cell->removeFollowUpsQuietly();
    if (auto chat = cell->chatViewModel()) sendFollowUp(*chat, suggestion);
  };
  if (ui::Window* w = window()) {
    ui::ViewAnimator::make(w->timeline(), *this)->animate({.duration = 0.15, .beginFromCurrentState = true}, fade, done);
  } else {
    // Without a window both steps run directly, so the tap still sends its suggestion.
    fade();
    done(true);
  }
}

}  // namespace zorb::conversation
