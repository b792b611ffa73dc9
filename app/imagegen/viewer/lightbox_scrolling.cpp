/*
 * Turns scroll steps, changes of the displayed item and keyboard events into state of the scroll
 * view, the prompt sections and the video model. The keyboard arrives by two paths: window
 * notifications serve the speech editor alone, while handleKeyboardInfo records the heights and
 * then animates the insets from them, so the heights have to be stored first. Apart from the
 * delayed scroll to the bottom, callbacks that run later hold the lightbox weakly and do nothing
 * once it is gone.
 */
#include "app/imagegen/viewer/lightbox_scrolling.h"

#include <algorithm>

#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "platform/ui/animation/view_animator.h"
#include "platform/ui/views/gradient_view.h"

namespace zorb::imagegen {

LightboxScrolling::LightboxScrolling(LumoraLightboxViewController& lightbox) : lightbox_(lightbox) {}

LightboxScrolling::~LightboxScrolling() = default;

void LightboxScrolling::scrollViewDidScroll(ui::ScrollView& scroll) {
  const double offset = scroll.contentOffset().y;
  // Media 500 high still counts as in view at offset 500, but not at 501.
  const bool inView = offset <= lightbox_.views_.mediaContainer->bounds().height();
  const auto& videoModel = lightbox_.playback_.videoViewModel();
  // Sent only on a change, as this runs for each scroll step.
  if (inView != videoModel->isLightboxMediaInView.value()) videoModel->isLightboxMediaInView.send(inView);
  lightbox_.prompts_.loadMoreIfNeeded(scroll);
  updateStickyPrompts();
}

void LightboxScrolling::updateStickyPrompts() {
  if (!lightbox_.isViewLoaded()) return;
  auto root = lightbox_.viewShared();
  const auto& scrollView = lightbox_.views_.scrollView;
  const double top = root->safeAreaInsets().top;
  // The part of the scroll view below the top safe area, in root coordinates. With the frame at y
  // 0 and an inset of 59 it starts at 57.
  const ui::Rect visible{scrollView->frame().minX(), scrollView->frame().minY() + top - 2, scrollView->frame().width(),
                         scrollView->frame().height() - top};
  const auto& sections = lightbox_.prompts_.sections();
  if (!sections.empty()) {
    const ui::Rect inFirst = sections.front()->convertFrom(visible, root.get());
    // A positive top means the first section has begun to slide out above the visible area: a
    // section at root y 40 under an area starting at 57 gives 17.
    if (inFirst.minY() > 0) lightbox_.picture_.showControls();
  }
  for (const auto& section : sections) section->updateLayoutForScroll(section->convertFrom(visible, root.get()));
}

void LightboxScrolling::animateMask(bool userUploaded) {
  // The stops pair with the colours below, where black keeps the content and clear hides it. In a
  // container 800 high, 0.85 starts the fade at 680; with {0, 0, 1, 1} the last two stops meet at
  // the bottom edge and nothing fades.
  const std::vector<double> target =
      userUploaded ? std::vector<double>{0, 0, 1, 1} : std::vector<double>{0, 0.1, 0.85, 1};
  const auto& container = lightbox_.views_.scrollViewContainer;
  if (!scrollMask_) {
    scrollMask_ = std::make_shared<ui::GradientView>();
    container->layer().mask = scrollMask_;
  } else {
    // Recorded before maskLocations_ is overwritten, since the old stops are the start of the
    // move. The first call creates the mask and records no move.
    maskAnimations_.push_back({maskLocations_, target});
  }
  maskLocations_ = target;
  const ui::Color colors[] = {ui::Color::black(), ui::Color::black(), ui::Color::black(), ui::Color::clear()};
  // The stops move to their new places over 0.35 s; the final ones are set
  // at once, as the layer's model value.
  scrollMask_->stops.clear();
  for (std::size_t i = 0; i < maskLocations_.size(); ++i) scrollMask_->stops.push_back({maskLocations_[i], colors[i]});
  scrollMask_->setFrame(container->bounds());
}

void LightboxScrolling::layoutMask(const ui::Rect& containerBounds) {
  if (scrollMask_) scrollMask_->setFrame(containerBounds);
}

// Without an item the flag goes out as false and the mask keeps its bottom fade.
void LightboxScrolling::currentLightboxDisplayedImage(const std::optional<LumoraImage>& item) {
  // Two items without an address count as the same here.
  const bool same = item ? (item->imageURL == lightbox_.image_.imageURL) : false;
  lightbox_.playback_.videoViewModel()->isCurrentLightboxDisplayedImage.send(same);
  animateMask(item && item->isUserUploaded());
}

// Losing the focus does not turn the speaker back on here.
void LightboxScrolling::inputHasFocusChanged(bool focused) {
  if (focused && lightbox_.displayLayout == DisplayLayout::fullScreenWithInputBarSpace) {
    lightbox_.playback_.videoViewModel()->speakerOn.send(false);
  }
}

// ---- Keyboard ----

void LightboxScrolling::observeKeyboard(ui::Window& window) {
  // A later call keeps the first subscription, even when it passes another window.
  if (keyboardToken_) return;
  std::weak_ptr<LumoraLightboxViewController> weak = lightbox_.weakSelf();
  keyboardToken_.emplace(window.observeKeyboard([weak](const ui::KeyboardNotification& note) {
    auto self = weak.lock();
    if (!self) return;
    if (note.event == ui::KeyboardEvent::willShow) self->scrolling().keyboardWillShow(note.endFrame);
    if (note.event == ui::KeyboardEvent::willHide) self->scrolling().keyboardWillHide();
  }));
}

void LightboxScrolling::keyboardWillShow(const std::optional<ui::Rect>& endFrame) {
  const auto& speech = lightbox_.views_.speechEditingView;
  // The notification does not say which field raised the keyboard, so the speech field's focus
  // decides.
  if (!endFrame || !speech->textField()->isFirstResponder()) return;
  const auto& scrollAbove = lightbox_.services_.prompts.scrollPromptToAboveKeyboardIfNeeded;
  if (scrollAbove) scrollAbove(*speech, *endFrame);
}

void LightboxScrolling::handleKeyboardInfo(const appui::KeyboardObserver::Info& info) {
  const auto& toolbarHeight = lightbox_.services_.screens.toolbarImageControlsHeight;
  const double toolbar = toolbarHeight ? toolbarHeight().value_or(0) : 0;
  const bool loaded = lightbox_.isViewLoaded();
  const double rootHeight = loaded ? lightbox_.view()->bounds().height() : 0;
  const double bottomInset = loaded ? lightbox_.view()->safeAreaInsets().bottom : 0;
  switch (info.event) {
    case appui::KeyboardObserver::Event::willShow:
      // A keyboard whose top is at or below the root's bottom edge is off screen and counts as 0.
      // Otherwise the bottom safe area is taken off: a frame 336 high over an inset of 34 gives
      // 302, and a toolbar of 50 makes the sum 352.
      keyboardHeight_ = info.endFrame.minY() >= rootHeight ? 0 : std::max(0.0, info.endFrame.height() - bottomInset);
      keyboardPlusToolbarHeight_ = toolbar + keyboardHeight_;
      applyKeyboardInsets(info);
      break;
    case appui::KeyboardObserver::Event::willHide:
      keyboardHeight_ = 0;
      keyboardPlusToolbarHeight_ = toolbar;
      applyKeyboardInsets(info);
      break;
    case appui::KeyboardObserver::Event::didHide:
      lightbox_.views_.scrollView->verticalScrollIndicatorInsets.top = 0;
      lightbox_.views_.scrollView->verticalScrollIndicatorInsets.bottom = keyboardPlusToolbarHeight_;
      break;
    default:
      break;
  }
}

void LightboxScrolling::applyKeyboardInsets(const appui::KeyboardObserver::Info& info) {
  const auto& scrollView = lightbox_.views_.scrollView;
  scrollView->verticalScrollIndicatorInsets.bottom = keyboardPlusToolbarHeight_;
  ui::AnimationParameters parameters{.duration = info.animationDuration, .timing = ui::Timing::easeInOut()};
  std::weak_ptr<LumoraLightboxViewController> weak = lightbox_.weakSelf();
  if (keyboardHeight_ > 0) {
    // How far keyboard and toolbar cover the content once the empty space under it is used up. A
    // view 700 high with 600 of content has 100 spare, so 352 leaves 252; content taller than the
    // view leaves the whole 352.
    const double overlap =
        std::max(0.0, keyboardPlusToolbarHeight_ -
                          std::max(0.0, scrollView->bounds().height() - scrollView->contentSize().height));
    lightbox_.animator().animate(
        parameters,
        [weak, overlap] {
          auto self = weak.lock();
          if (!self) return;
          auto& scroll = *self->views().scrollView;
          ui::EdgeInsets inset = scroll.contentInset();
          inset.bottom = self->scrolling().keyboardPlusToolbarHeight_;
          scroll.setContentInset(inset);
          // Computed after the new inset is set, because the adjusted inset depends on it. It caps
          // the offset at the end of the content: an adjusted inset of 352 with the same sizes
          // allows 352 + 600 - 700 = 252.
          const double highest = std::max(
              0.0, scroll.adjustedContentInset().bottom + scroll.contentSize().height - scroll.bounds().height());
          scroll.setContentOffset({scroll.contentOffset().x, std::min(scroll.contentOffset().y + overlap, highest)});
          self->viewDidLayoutSubviews();
        },
        [weak](bool) {
          auto self = weak.lock();
          if (!self) return;
          auto& scroll = *self->views().scrollView;
          const LightboxScrolling& scrolling = self->scrolling();
          // The content gives up the keyboard's height but stays at least contentTotalHeight_:
          // 1200 less 302 gives 898, or 1000 if that is the total.
          scroll.setContentSize(
              {scroll.contentSize().width,
               std::max(scrolling.contentTotalHeight_, scroll.contentSize().height - scrolling.keyboardHeight_)});
        });
    return;
  }
  // Reached on hiding, and also on willShow with the keyboard off screen. The content inset drops
  // to 0 while the indicator keeps the toolbar's height.
  lightbox_.animator().animate(parameters, [weak] {
    auto self = weak.lock();
    if (!self) return;
    auto& scroll = *self->views().scrollView;
    ui::EdgeInsets inset = scroll.contentInset();
    inset.bottom = 0;
    scroll.setContentInset(inset);
    self->viewDidLayoutSubviews();
  });
}

void LightboxScrolling::scrollPromptToAboveKeyboard(ui::View& view, const ui::Rect& keyboardFrame) {
  // The frames are comparable only within one window, so a detached view is left alone.
  if (!lightbox_.isViewLoaded() || !view.window() || view.window() != lightbox_.window()) return;
  const ui::Rect inRoot = lightbox_.view()->convertFrom(view.bounds(), &view);
  // Leaves a gap of 12: a view ending at 600 and a keyboard starting at 500 scroll by 112. A view
  // already clear of the keyboard gives a negative distance, which counts as 0 below.
  const double distance = inRoot.maxY() - keyboardFrame.minY() + 12;
  const auto& scrollView = lightbox_.views_.scrollView;
  const ui::Point offset = scrollView->contentOffset();
  scrollView->setContentOffset({0, offset.y + std::max(distance, 0.0)}, true);
}

void LightboxScrolling::scrollToBottomForConversation(const std::string& assetID) {
  // The strong reference keeps the lightbox alive until the delayed call has run.
  auto self = lightbox_.strongSelf();
  lightbox_.services_.loop->asyncAfter(std::chrono::milliseconds(750), [self, assetID] {
    // The lightbox may show another item after the wait; the scroll is then dropped.
    if (!self->image().assetId || *self->image().assetId != assetID) return;
    auto& scroll = *self->views().scrollView;
    scroll.setContentOffset({0, std::max(scroll.contentSize().height - scroll.bounds().height(), 0.0)}, true);
  });
}

}  // namespace zorb::imagegen
