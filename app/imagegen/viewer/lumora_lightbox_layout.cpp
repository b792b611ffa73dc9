// The lightbox's layout per display layout, scrolling (media in view, more
// images near the end, sticky prompt headers), zoom and taps, the back and
// close buttons, new prompts and image rows from the feed, the library, and
// the screen's appearance.
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/system_version.h"

namespace zorb::imagegen {

void LumoraLightboxViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (!isViewLoaded()) return;
  auto root = viewShared();
  const ui::Rect bounds = root->bounds();
  const double vw = bounds.size.width;
  const double vh = bounds.size.height;
  const ui::EdgeInsets safe = root->safeAreaInsets();
  scrollViewContainer_->setFrame(bounds);
  scrollView_->setFrame(scrollViewContainer_->bounds());
  if (scrollMask_) scrollMask_->setFrame(scrollViewContainer_->bounds());
  navigationBar_->setFrame({0, 0, vw, safe.top - 16 + 72});
  if (backButton_) backButton_->setFrame({safe.left - 8, safe.top - 16, 72, 72});
  if (closeButton_) closeButton_->setFrame({vw - safe.right + 8 - 72, safe.top - 16, 72, 72});
  librarySourceView_->setFrame({safe.left + 12, vh - safe.bottom - 12 - 30, 30, 30});

  const bool narrow = services_.checkGate && services_.checkGate(kNarrowContentGate);
  const double w = narrow && vw > kNarrowContentWidth ? kNarrowContentWidth : vw;
  const double centerX = vw / 2;
  layoutMedia(bounds, w, safe);

  const ui::Rect videoBounds = videoContainer_->bounds();
  if (playerLayer_) playerLayer_->setFrame(videoBounds);
  if (progressView_) {
    progressView_->setFrame({0, videoBounds.size.height - kProgressBarHeight, videoBounds.size.width, kProgressBarHeight});
  }
  const double m = mediaContainer_->bounds().size.height;
  if (services_.checkGate && services_.checkGate(kScrollingContainerGate)) imageScroll_->viewDidLayoutSubviews();

  auto& bar = actionsView();
  bar->setBounds({{0, 0}, {w, kBarHeight}});
  bar->setCenter({centerX, m + kGap + kBarHeight / 2});
  const ui::Size speech = speechEditingView_->sizeThatFits({w, 0});
  speechEditingView_->setBounds({{0, 0}, {w, speech.height}});
  speechEditingView_->setCenter({centerX, m + kGap + kBarHeight + kGap + speech.height / 2});
  speechEditingView_->layoutIfNeeded();
  loadingIndicator_->setCenter(speechEditingView_->sendButton()->center());

  double y = m + kGap + kBarHeight + kGap;
  if (image_.localVideoURL && isTTSControlShown_) y += speech.height + kGap;
  for (const auto& section : promptSections_) {
    section->promptContentInsets = {0, backButton_ ? kPromptSideInset : 0, 0, closeButton_ ? kPromptSideInset : 0};
    const double height = section->sizeThatFits({w, 0}).height;
    section->setBounds({{0, 0}, {w, height}});
    section->setCenter({centerX, y + height / 2});
    section->layoutIfNeeded();
    y += height;
  }
  y += kGap;

  const double controls =
      services_.screens.imageModeControlsHeight ? services_.screens.imageModeControlsHeight().value_or(0) : 0;
  double total = y;
  const auto& canvas = editModel_->canvasSize.value();
  if (hasImageEditMessages() && canvas) {
    // The list as it measures now at this width: the reported size can lag
    // behind a change of width or a picture that came in.
    const double height = editHost_ ? std::max(canvas->height, editHost_->sizeThatFits({vw, 0}).height) : canvas->height;
    editContainer_->setFrame({0, y, vw, height});
    total = y + height + controls + safe.bottom;
  } else {
    editContainer_->setFrame({0, y, vw, kCollapsedEditHeight});
  }
  contentTotalHeight_ = total;
  scrollView_->setContentSize({vw, total});

  if (uploadErrorContainer_ && uploadErrorView_) {
    uploadErrorContainer_->setFrame(mediaContainer_->bounds());
    const double width = std::max(0.0, uploadErrorContainer_->bounds().size.width - kErrorSideMargin);
    const ui::Size size = uploadErrorView_->sizeThatFits({width, std::numeric_limits<double>::max()});
    const ui::Rect box = uploadErrorContainer_->bounds();
    uploadErrorView_->setFrame({(box.size.width - size.width) / 2, (box.size.height - size.height) / 2, size.width,
                                size.height});
  }
}

void LumoraLightboxViewController::layoutMedia(const ui::Rect& bounds, double w, const ui::EdgeInsets& safe) {
  const double vh = bounds.size.height;
  const double hmax = kMaximumMediaFraction * vh;
  auto normalHeight = [&] {
    if (const auto& picture = imageScroll_->image()) {
      const ui::Size size = picture->size();
      const double aspect = size.height > 0 ? size.width / size.height : 0;
      const double natural = aspect > 0 ? w / aspect : std::numeric_limits<double>::infinity();
      return std::min(hmax, std::max(kMinimumMediaHeight, natural));
    }
    double estimate = image_.aspectRatio > 0 ? w / image_.aspectRatio : std::numeric_limits<double>::infinity();
    if (estimate <= kMinimumMediaHeight) estimate = kMinimumMediaHeight;
    return std::min(hmax, estimate);
  };
  double h = 0;
  switch (displayLayout) {
    case DisplayLayout::fullScreen:
      h = vh - kBarHeight - kGap - safe.bottom;
      break;
    case DisplayLayout::normal:
      h = normalHeight();
      break;
    case DisplayLayout::fullScreenWithInputBarSpace: {
      const double controls =
          services_.screens.imageModeControlsHeight ? services_.screens.imageModeControlsHeight().value_or(0) : 0;
      double avail = vh - kBarHeight - kGap - safe.bottom - 5 - controls;
      if (!promptSections_.empty() && !promptSections_.front()->prompt.prompt.empty()) {
        avail -= promptSections_.front()->promptView()->sizeThatFits({w, 0}).height + 12;
      }
      if (!hasImageEditMessages()) {
        // Left-aligned, with room for the input bar and the keyboard.
        mediaContainer_->setFrame({0, 0, w, std::max(0.0, avail - keyboardHeight_)});
        return;
      }
      h = normalHeight();
      break;
    }
  }
  mediaContainer_->setBounds({mediaContainer_->bounds().origin, {w, h}});
  mediaContainer_->setCenter({bounds.size.width / 2, h / 2});
}

// ---- Scrolling ----

void LumoraLightboxViewController::scrollViewDidScroll(ui::ScrollView& scroll) {
  const double offset = scroll.contentOffset().y;
  const bool inView = offset <= mediaContainer_->bounds().height();
  if (inView != videoModel_->isLightboxMediaInView.value()) videoModel_->isLightboxMediaInView.send(inView);

  const bool loading = services_.prompts.isLoading && services_.prompts.isLoading();
  if (!image_.isUserUploaded() && !loading) {
    const double boundsHeight = scroll.bounds().height();
    const double contentHeight = scroll.contentSize().height;
    auto lastHasTiles = [&] {
      if (promptSections_.empty()) return false;
      for (const auto& row : promptSections_.back()->imageSections()) {
        if (!row->imageCells().empty()) return true;
      }
      return false;
    };
    if (hasMadeInitialRequest_) {
      const double end = std::max(scroll.adjustedContentInset().bottom + contentHeight - boundsHeight, 0.0);
      if (offset >= end - 2 * boundsHeight && contentHeight > boundsHeight && lastHasTiles() &&
          services_.prompts.loadMoreImages) {
        services_.prompts.loadMoreImages(promptSections_.back()->prompt);
      }
    } else if (offset >= kFirstLoadMoreOffset) {
      if (!promptSections_.empty() && services_.prompts.loadMoreImages)
        services_.prompts.loadMoreImages(promptSections_.back()->prompt);
      hasMadeInitialRequest_ = true;
    }
  }
  updateStickyPrompts();
}

void LumoraLightboxViewController::updateStickyPrompts() {
  if (!isViewLoaded()) return;
  auto root = viewShared();
  const double top = root->safeAreaInsets().top;
  const ui::Rect visible{scrollView_->frame().minX(), scrollView_->frame().minY() + top - 2, scrollView_->frame().width(),
                         scrollView_->frame().height() - top};
  if (!promptSections_.empty()) {
    const ui::Rect inFirst = promptSections_.front()->convertFrom(visible, root.get());
    if (inFirst.minY() > 0) isControlsShown_ = true;
  }
  for (const auto& section : promptSections_) section->updateLayoutForScroll(section->convertFrom(visible, root.get()));
}

// ---- Zoom and taps ----

void LumoraLightboxViewController::didZoom(double scale) {
  const double minimum = imageScroll_->scrollView().minimumZoomScale;
  if (scale > minimum) {
    isControlsShown_ = false;
  } else if (scale == minimum) {
    isControlsShown_ = true;
  }
}

void LumoraLightboxViewController::handleTap() {
  isControlsShown_ = !isControlsShown_;
  if (services_.screens.setInputFocused) services_.screens.setInputFocused(false);
}

void LumoraLightboxViewController::handleDoubleTap(ui::Point point) {
  auto& scroll = imageScroll_->scrollView();
  if (scroll.zoomScale() <= scroll.minimumZoomScale) {
    imageScroll_->zoomToPoint(point, kDoubleTapZoomScale, true);
  } else {
    scroll.setZoomScale(scroll.minimumZoomScale, true);
  }
}

// ---- Back and close ----

void LumoraLightboxViewController::tappedBack() {
  if (services_.prompts.removeEditMode) services_.prompts.removeEditMode();
  if (services_.prompts.setEditingPrompt) services_.prompts.setEditingPrompt(false);
  videoModel_->isPlayingControl.send(false);
  if (auto d = delegate.lock()) d->lightboxWillClose();
  dismiss(true);
}

void LumoraLightboxViewController::tappedDismiss() {
  if (services_.prompts.removeEditMode) services_.prompts.removeEditMode();
  if (services_.prompts.setEditingPrompt) services_.prompts.setEditingPrompt(false);
  videoModel_->isPlayingControl.send(false);
  // The feed dismisses everything it presented.
  if (services_.screens.dismissToFeed) services_.screens.dismissToFeed();
}

void LumoraLightboxViewController::restoreAsCurrentLightbox() {
  if (services_.prompts.setLastPrompt) {
    services_.prompts.setLastPrompt(
        promptSections_.empty() ? std::nullopt : std::optional<LumoraPrompt>(promptSections_.back()->prompt));
  }
  if (services_.prompts.sendSettingsUpdate) services_.prompts.sendSettingsUpdate();
  if (services_.prompts.setLoading) services_.prompts.setLoading(false);
}

void LumoraLightboxViewController::lightboxWillClose() {
  restoreAsCurrentLightbox();
  if (services_.screens.publishDisplayedImage) services_.screens.publishDisplayedImage(image_);
}

// ---- New prompts and rows from the feed ----

bool LumoraLightboxViewController::buildPromptSections(const LumoraPrompt& prompt) {
  if (auto* stacked = dynamic_cast<LumoraStackViewController*>(presentedViewController())) {
    if (stacked->acceptPrompt(prompt)) return true;
  }
  if (prompt.properties && prompt.properties->isImageEdit) return false;
  if (!promptSections_.empty() && promptSections_.back()->prompt.localID == prompt.localID) {
    promptSections_.back()->prompt = prompt;
    promptSections_.back()->promptView()->updatePromptText(prompt);
    return true;
  }
  auto section = std::make_shared<LumoraPromptSection>(services_.prompts.promptSection, prompt, true);
  section->promptStickyTopThreshold = kStickyThreshold;
  const double viewWidth = isViewLoaded() ? view()->bounds().width() : 0;
  section->promptContentInsets = {0, backButton_ ? backButton_->frame().maxX() : 0, 0,
                                  closeButton_ ? viewWidth - closeButton_->frame().minX() : 0};
  section->delegate = weakSelf();
  scrollView_->addSubview(section);

  // Earlier sections shrink to the tiles already seen; those left without
  // any go.
  for (const auto& old : promptSections_) {
    old->isTruncated = true;
    if (old->placeholderSectionView()->superview()) old->placeholderSectionView()->removeFromSuperview();
    const auto& rows = old->imageSections();
    if (!rows.empty()) {
      auto& first = rows.front();
      first->prefixSeen = std::max(first->prefixSeen, std::min<std::size_t>(first->imageCells().size(), 4));
    }
    bool anyTile = false;
    for (const auto& row : rows) {
      row->setSection();
      anyTile = anyTile || !row->imageCells().empty();
    }
    if (!anyTile) old->removeFromSuperview();
  }
  std::erase_if(promptSections_, [](const std::shared_ptr<LumoraPromptSection>& old) {
    for (const auto& row : old->imageSections()) {
      if (!row->imageCells().empty()) return false;
    }
    return true;
  });
  promptSections_.push_back(section);

  viewDidLayoutSubviews();
  const double top = isViewLoaded() ? view()->safeAreaInsets().top : 0;
  scrollView_->setContentOffset({0, section->frame().minY() - top}, true);
  return true;
}

bool LumoraLightboxViewController::appendImageSection(const LumoraImageSection& section) {
  if (auto* stacked = dynamic_cast<LumoraStackViewController*>(presentedViewController())) {
    if (stacked->acceptImageSection(section)) return true;
  }
  auto found = std::find_if(promptSections_.begin(), promptSections_.end(), [&](const auto& candidate) {
    return candidate->prompt.localID == section.prompt.localID;
  });
  if (found == promptSections_.end()) return false;
  (*found)->addImageSection(section);
  if (isViewLoaded()) viewShared()->setNeedsLayout();
  return true;
}

void LumoraLightboxViewController::openLibrary() {
  if (auto* stacked = dynamic_cast<LumoraStackViewController*>(presentedViewController())) {
    stacked->openLibrary();
    return;
  }
  record("image_feed_gallery_opened", {});
  applyToAllPlayers(false);
  if (!services_.screens.makeLibrary) return;
  std::weak_ptr<LumoraLibraryViewControllerDelegate> weak = weakSelf();
  auto library = services_.screens.makeLibrary(weak);
  if (!library) return;
  const bool fullScreen = services_.checkGate && services_.checkGate(kModalPresentationGate);
  library->modalPresentationStyle = fullScreen ? ui::ModalPresentationStyle::fullScreen
                                               : ui::ModalPresentationStyle::overFullScreen;
  if (ui::SystemVersion::current().isAtLeast(18)) {
    library->preferredTransition = {ui::ViewController::PreferredTransition::Kind::zoom,
                                    [source = librarySourceView_] { return source; }};
  }
  auto setLoading = services_.prompts.setLoading;
  present(library, true, [setLoading] {
    if (setLoading) setLoading(false);
  });
}

// ---- Appearance ----

void LumoraLightboxViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  if (services_.favorites.refreshSavedPosts) services_.favorites.refreshSavedPosts();
  if (ui::Window* w = window(); w && !keyboardToken_) {
    std::weak_ptr<LumoraLightboxViewController> weak = weakSelf();
    keyboardToken_.emplace(w->observeKeyboard([weak](const ui::KeyboardNotification& note) {
      auto self = weak.lock();
      if (!self) return;
      if (note.event == ui::KeyboardEvent::willShow) self->keyboardWillShow(note.endFrame);
      if (note.event == ui::KeyboardEvent::willHide) self->keyboardWillHide();
    }));
  }
}

void LumoraLightboxViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  if (services_.screens.showVideoPrompt) services_.screens.showVideoPrompt(std::nullopt);
  auto* coordinator = transitionCoordinator();
  if (!coordinator || !coordinator->isInteractive) return;
  std::weak_ptr<LumoraLightboxViewController> weak = weakSelf();
  coordinator->notifyWhenInteractionChanges([weak](bool cancelled) {
    auto self = weak.lock();
    if (!self || cancelled) return;
    if (self->services_.prompts.removeEditMode) self->services_.prompts.removeEditMode();
    if (self->services_.prompts.setEditingPrompt) self->services_.prompts.setEditingPrompt(false);
    self->videoModel_->isPlayingControl.send(false);
    if (auto d = self->delegate.lock()) d->lightboxDidClose(*self);
  });
}

void LumoraLightboxViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  if (!isBeingDismissed()) return;
  teardownPlayer();
  if (auto d = delegate.lock()) d->lightboxDidClose(*this);
}

}  // namespace zorb::imagegen
