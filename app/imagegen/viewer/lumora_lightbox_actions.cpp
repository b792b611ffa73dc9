// The lightbox's answers to its actions bar and speech editor: like (with
// the unfavourite sheet when the library presents it), save to the photo
// library, share, the speech editor, a new video or the custom video
// prompt; the task that starts a video generation; the keyboard.
#include <algorithm>

#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "app/imagegen/viewer/unfavorite_confirmation_sheet_view.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/animation/property_animator.h"
#include "platform/ui/animation/view_animator.h"
#include "platform/ui/declarative/hosting_view.h"

namespace zorb::imagegen {

// ---- Like ----

void LumoraLightboxViewController::actionsViewDidChangeLike(bool liked, bool automatic) {
  // Also called by runVideoGeneration with both flags true, so starting a video likes the picture
  // and is recorded as "auto". A like is recorded even when the delegate is gone; only the call to
  // the delegate is skipped.
  isLiked_ = liked;
  auto d = delegate.lock();
  if (liked) {
    record("image_feed_image_liked",
           {{"source", "lightbox"}, {"type", automatic ? "auto" : "click"}, {"videoGenerationMode", image_.videoGenerationMode}},
           true);
    if (d) d->lightboxDidLike(image_, videoModel_->isShowingVideo.value());
    return;
  }
  if (!d) return;
  // The delegate's type chooses the path: a library presenter gets a confirmation sheet first,
  // while another delegate is told of the unlike at once.
  if (dynamic_cast<LumoraLibraryLightboxPresenter*>(d.get())) {
    // The library removes a favourite only once the user confirms.
    actionsView()->setLiked(true);
    presentUnfavoriteConfirmation(image_);
    return;
  }
  d->lightboxDidUnlike(image_);
}

void LumoraLightboxViewController::presentUnfavoriteConfirmation(const LumoraImage& item) {
  std::weak_ptr<LumoraLightboxViewController> weak = weakSelf();
  // The item is captured by value, so the confirmation applies to the picture the sheet was opened
  // for, even if image_ changes meanwhile.
  presentUnfavoriteSheet(*this, [weak, item] {
    if (auto self = weak.lock()) {
      if (auto d = self->delegate.lock()) d->lightboxDidUnlike(item);
    }
    // Locked a second time because the first strong reference has ended and lightboxDidUnlike may
    // have let the lightbox go.
    if (auto self = weak.lock()) self->actionsView()->setLiked(false);
  });
}

// ---- Save to the photo library ----

void LumoraLightboxViewController::actionsViewDidTapSave() {
  if (videoModel_->isShowingVideo.value()) {
    if (image_.localVideoURL && !image_.localVideoURL->empty()) {
      // The task takes a strong reference, so the lightbox stays alive until the save ends, even
      // if it is closed before that.
      spawn(saveDisplayedVideo(strongSelf()));
    } else {
      print("No video to save");
    }
    return;
  }
  const std::optional<ui::Image> picture = imageScroll_->image();
  if (!picture) {
    print("No photo to save");
    return;
  }
  const auto& button = actionsView()->saveButton();
  // Loading is shown before the permission check and cleared here only on refusal. Once permission
  // is given, the button goes to saveDisplayedPicture along with the picture.
  button->setLoading(true);
  auto saving = services_.media.photoSaving;
  if (saving && saving->checkPhotoLibraryPermission(button.get())) {
    spawn(saving->saveDisplayedPicture(image_, *picture, button));
  } else {
    button->setLoading(false);
  }
}

runtime::Task<void> LumoraLightboxViewController::saveDisplayedVideo(std::shared_ptr<LumoraLightboxViewController> self) {
  if (!self->services_.media.loadVideoAsync) co_return;
  // self is a by-value parameter kept in the coroutine's frame, which keeps the members valid
  // across each co_await.
  const std::optional<std::string> video = co_await self->services_.media.loadVideoAsync(self->image_);
  if (!video) co_return;
  std::vector<std::string> audio;
  // Read after the video has loaded, so a speaker switched or a track chosen during the wait
  // counts.
  const bool speakerOn = self->videoModel_->speakerOn.value();
  if (speakerOn) {
    // The chosen track goes first and the speech second; a track whose file has not arrived is
    // left out. With the speaker off the list stays empty.
    if (const auto& track = self->videoModel_->selectedAudioURL.value(); track && track->localAudioURL) {
      audio.push_back(*track->localAudioURL);
    }
    if (const auto& speech = self->videoModel_->ttsAudioURL.value()) audio.push_back(*speech);
  }
  std::string file = *video;
  // With the speaker on but no audio file ready, mixing is skipped and the loaded video is saved
  // as it is.
  if (speakerOn && !audio.empty()) {
    if (!self->services_.media.makeCompositeVideo) co_return;
    const std::optional<std::string> merged = co_await self->services_.media.makeCompositeVideo(*video, audio);
    if (!merged) co_return;  // mixing failed: nothing saved, nothing shown
    file = *merged;
  }
  auto saving = self->services_.media.photoSaving;
  if (!saving) co_return;
  // The saver saves a copy, so the cached or merged file stays usable.
  co_await saving->saveVideoToPhotos(localVideoPath(file), self->image_, self->actionsView()->saveButton());
}

// ---- Share ----

void LumoraLightboxViewController::actionsViewDidTapShare() {
  const bool showingVideo = videoModel_->isShowingVideo.value();
  // True only while the video is showing, although the audio addresses are passed on for a still
  // picture too.
  const bool speakerOn = showingVideo && videoModel_->speakerOn.value();
  std::optional<std::string> audio;
  if (const auto& track = videoModel_->selectedAudioURL.value()) audio = track->localAudioURL;
  if (services_.media.shareMedia) {
    services_.media.shareMedia(image_, showingVideo, speakerOn, audio, videoModel_->ttsAudioURL.value(),
                               imageScroll_->image());
  }
}

// ---- Speech editor ----

void LumoraLightboxViewController::actionsViewDidTapTextToSpeech() {
  // The same tap opens and closes the editor. Its visibility changes at once; the spring animates
  // only the frames that the new layout pass sets.
  isTTSControlShown_ = !isTTSControlShown_;
  speechEditingView_->setHidden(!isTTSControlShown_);
  std::weak_ptr<LumoraLightboxViewController> weak = weakSelf();
  springAnimate(0.5, [weak] {
    if (auto self = weak.lock()) self->viewDidLayoutSubviews();
  });
}

void LumoraLightboxViewController::speechEditingViewDidTapSend() {
  // Updates the screen only: the button gives way to the spinner and the prompt is marked as no
  // longer edited. No speech request is started here.
  speechEditingView_->sendButton()->setHidden(true);
  if (loadingIndicator_) loadingIndicator_->startAnimating();
  if (services_.prompts.setEditingPrompt) services_.prompts.setEditingPrompt(false);
}

void LumoraLightboxViewController::speechEditingViewDidBeginEditing() {
  if (services_.prompts.setEditingPrompt) services_.prompts.setEditingPrompt(true);
}

void LumoraLightboxViewController::speechEditingViewDidEndEditing() {
  if (services_.prompts.setEditingPrompt) services_.prompts.setEditingPrompt(false);
}

// ---- Videos ----

void LumoraLightboxViewController::actionsViewDidRequestVideo(const std::optional<std::string>& mode) {
  // The prompt screen gets an empty value before the generation starts, in contrast to
  // actionsViewDidRequestVideoPrompt, which passes it a filled one.
  if (services_.screens.showVideoPrompt) services_.screens.showVideoPrompt(std::nullopt);
  startVideoGeneration(mode, "lightbox");
}

void LumoraLightboxViewController::actionsViewDidRequestVideoPrompt(bool isSpeech) {
  record("image_feed_animate_with_text_clicked", {});
  LumoraPrompt prompt;
  // A fresh id makes this a prompt of its own, although it starts with the picture's text and
  // refers to the picture by address.
  prompt.localID = foundation::Uuid::random().uuidString();
  prompt.prompt = image_.prompt.prompt;
  LumoraProperties properties;
  properties.imageReference = image_.imageURL;
  prompt.properties = properties;
  // Without a picture address nothing opens, but the tap has already been recorded.
  if (image_.imageURL && services_.screens.showVideoPrompt)
    services_.screens.showVideoPrompt(LightboxVideoPrompt{prompt, image_, isSpeech});
}

runtime::Task<void> LumoraLightboxViewController::runVideoGeneration(std::weak_ptr<LumoraLightboxViewController> weak,
                                                                     std::string imageURL,
                                                                     std::optional<std::string> mode,
                                                                     std::string source) {
  std::optional<std::string> running;
  // The cancelling task is created inside the block and awaited outside it, so no strong reference
  // to the lightbox is held during the wait. If the lightbox goes away meanwhile, the second lock
  // fails and no new video starts.
  std::optional<runtime::Task<void>> cancelling;
  {
    auto self = weak.lock();
    if (!self) co_return;
    if (self->services_.generation.videoGenConversationID)
      running = self->services_.generation.videoGenConversationID(imageURL);
    if (running && self->services_.generation.cancelVideoConversation) {
      self->log("Canceling existing video generation conversation: " + *running, false);
      cancelling.emplace(self->services_.generation.cancelVideoConversation(*running));
    }
  }
  // The old conversation's cancellation finishes before makeVideo runs for the same picture; with
  // nothing to cancel, the task goes straight on.
  if (cancelling) co_await std::move(*cancelling);
  auto self = weak.lock();
  if (!self) co_return;
  self->actionsViewDidChangeLike(true, true);
  self->actionsView()->configure(true, false);
  // Set before makeVideo, so this starting value cannot overwrite progress that the generation
  // reports.
  self->actionsView()->updateVideoGenerationProgress(false, 0.01);
  // Drops the audio kept for the picture's earlier video, so those tracks are not found under this
  // address once the new generation begins.
  if (self->services_.generation.imageURLToGeneratedAudioURLs)
    self->services_.generation.imageURLToGeneratedAudioURLs().erase(imageURL);
  self->log("Calling makeVideo for image: " + imageURL, false);
  if (self->services_.generation.makeVideo) self->services_.generation.makeVideo(self->image_, mode, source);
}

// ---- Keyboard ----

void LumoraLightboxViewController::keyboardWillShow(const std::optional<ui::Rect>& endFrame) {
  // The keyboard may have come up for another field, in which case the speech editor needs no
  // scrolling.
  if (!endFrame || !speechEditingView_->textField()->isFirstResponder()) return;
  if (services_.prompts.scrollPromptToAboveKeyboardIfNeeded) {
    services_.prompts.scrollPromptToAboveKeyboardIfNeeded(*speechEditingView_, *endFrame);
  }
}

void LumoraLightboxViewController::applyKeyboardInsets(const appui::KeyboardObserver::Info& info) {
  // keyboardHeight_ and keyboardPlusToolbarHeight_ must already hold the new values when this is
  // called; info supplies only the duration.
  scrollView_->verticalScrollIndicatorInsets.bottom = keyboardPlusToolbarHeight_;
  ui::AnimationParameters parameters{.duration = info.animationDuration, .timing = ui::Timing::easeInOut()};
  std::weak_ptr<LumoraLightboxViewController> weak = weakSelf();
  if (keyboardHeight_ > 0) {
    // Empty space below the content absorbs part of the keyboard. With bounds 800, content 700 and
    // keyboard plus toolbar 350, 100 is free and the overlap is 250; content of 300 leaves 500
    // free and the overlap is 0.
    const double overlap = std::max(
        0.0, keyboardPlusToolbarHeight_ - std::max(0.0, scrollView_->bounds().height() - scrollView_->contentSize().height));
    animator().animate(
        parameters,
        [weak, overlap] {
          auto self = weak.lock();
          if (!self) return;
          auto& scroll = *self->scrollView_;
          ui::EdgeInsets inset = scroll.contentInset();
          inset.bottom = self->keyboardPlusToolbarHeight_;
          scroll.setContentInset(inset);
          // Computed after the new inset is set, because adjustedContentInset has to include it.
          // An adjusted bottom of 350 with content 700 and bounds 800 gives 250, the furthest the
          // offset may go; without the limit, the overlap could scroll past the end.
          const double highest =
              std::max(0.0, scroll.adjustedContentInset().bottom + scroll.contentSize().height - scroll.bounds().height());
          scroll.setContentOffset({scroll.contentOffset().x, std::min(scroll.contentOffset().y + overlap, highest)});
          self->viewDidLayoutSubviews();
        },
        [weak](bool) {
          auto self = weak.lock();
          if (!self) return;
          auto& scroll = *self->scrollView_;
          // Runs when the animation ends and takes the keyboard's height off the content, but
          // never goes below contentTotalHeight_. Content of 1200 with a keyboard of 300 and a
          // total of 850 becomes 900; with a total of 950 it becomes 950.
          scroll.setContentSize({scroll.contentSize().width,
                                 std::max(self->contentTotalHeight_, scroll.contentSize().height - self->keyboardHeight_)});
        });
    return;
  }
  // With no keyboard height, only the bottom inset is reset; the other edges keep their values and
  // the offset is not set here.
  animator().animate(parameters, [weak] {
    auto self = weak.lock();
    if (!self) return;
    ui::EdgeInsets inset = self->scrollView_->contentInset();
    inset.bottom = 0;
    self->scrollView_->setContentInset(inset);
    self->viewDidLayoutSubviews();
  });
}

}  // namespace zorb::imagegen
