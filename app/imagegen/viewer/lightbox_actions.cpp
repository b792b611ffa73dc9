/*
 * Answers the lightbox's buttons and its speech editor, working on the controller's own state
 * through a reference. A tap reads the current image and the video model, then hands the work to
 * the delegate or to a service hook. The liked state lives both in the controller's flag and in
 * the heart of the actions view, and changes arrive from taps as well as from the published list
 * of saved posts. Work that runs later captures the controller instead of this object: strongly
 * where it has to finish, weakly where it may lapse with the lightbox.
 */
#include "app/imagegen/viewer/lightbox_actions.h"

#include <algorithm>

#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "app/imagegen/viewer/unfavorite_confirmation_sheet_view.h"
#include "platform/foundation/uuid.h"

namespace zorb::imagegen {

namespace {

// Two items without an address do not match, so an image that has none never counts as saved in a
// list of posts.
bool sameItem(const LumoraImage& a, const LumoraImage& b) {
  return a.imageURL && b.imageURL && *a.imageURL == *b.imageURL;
}

bool anyPostShows(const std::vector<LumoraPost>& posts, const LumoraImage& item) {
  return std::any_of(posts.begin(), posts.end(), [&](const LumoraPost& post) { return sameItem(post.image, item); });
}

}  // namespace

// Keeps a plain reference, so the controller must outlive this object.
LightboxActions::LightboxActions(LumoraLightboxViewController& lightbox) : lightbox_(lightbox) {}

// ---- Like ----

void LightboxActions::actionsViewDidChangeLike(bool liked, bool automatic) {
  // Set before the delegate hears of it, so a saved-posts update that follows and agrees with the
  // tap finds no difference to act on.
  lightbox_.isLiked_ = liked;
  const LumoraImage& image = lightbox_.image_;
  auto d = lightbox_.delegate.lock();
  // A like is recorded even when no delegate is left to be told.
  if (liked) {
    lightbox_.record("image_feed_image_liked",
                     {{"source", "lightbox"},
                      {"type", automatic ? "auto" : "click"},
                      {"videoGenerationMode", image.videoGenerationMode}},
                     true);
    if (d) d->lightboxDidLike(image, lightbox_.playback_.videoViewModel()->isShowingVideo.value());
    return;
  }
  if (!d) return;
  // The kind of delegate decides: any other one is told of the unlike at once. In the library the
  // heart goes back to filled and is cleared by the sheet's callback, so until that runs it shows
  // the item as still saved.
  if (dynamic_cast<LumoraLibraryLightboxPresenter*>(d.get())) {
    // The library removes a favourite only once the user confirms.
    lightbox_.actionsView()->setLiked(true);
    presentUnfavoriteConfirmation(image);
    return;
  }
  d->lightboxDidUnlike(image);
}

void LightboxActions::presentUnfavoriteConfirmation(const LumoraImage& item) {
  std::weak_ptr<LumoraLightboxViewController> weak = lightbox_.weakSelf();
  // The item is copied, so the unlike concerns the image that was tapped even if the lightbox has
  // moved on to another one meanwhile.
  presentUnfavoriteSheet(lightbox_, [weak, item] {
    if (auto self = weak.lock()) {
      if (auto d = self->delegate.lock()) d->lightboxDidUnlike(item);
    }
    // Locked a second time because the delegate may let go of the lightbox while handling the
    // unlike, and the first strong pointer is gone by then.
    if (auto self = weak.lock()) self->actionsView()->setLiked(false);
  });
}

// Brings flag and heart to a state decided elsewhere, so this method tells no delegate and records
// no event.
void LightboxActions::updateLikedState(bool liked) {
  lightbox_.isLiked_ = liked;
  lightbox_.actionsView()->setLiked(liked);
}

void LightboxActions::savedPostsUpdated(const std::vector<LumoraPost>& posts) {
  runtime::MainLoop& loop = *lightbox_.services_.loop;
  // Worked out where the list is published; every change lands on the
  // main loop's next turn (holding the controller until then).
  const bool saved = anyPostShows(posts, lightbox_.image_);
  // An unchanged state schedules nothing, so a list republished with the same content costs no
  // turn of the loop.
  if (saved != lightbox_.isLiked_) {
    auto self = lightbox_.strongSelf();
    loop.async([self, saved] { self->actions().updateLikedState(saved); });
  }
  lightbox_.prompts_.forEachTile([&](LumoraImageSectionView&, LumoraImageView& tile) {
    if (!tile.image()) return;
    // Each tile is compared on its own. If the list holds A, and A is shown unliked, B liked and C
    // unliked, then A's heart is animated on, B's off, and C is left alone.
    const bool tileSaved = anyPostShows(posts, *tile.image());
    if (tileSaved == tile.isLiked()) return;
    // Keeps the tile alive until the scheduled turn, even if its section is rebuilt before then.
    auto held = std::static_pointer_cast<LumoraImageView>(tile.sharedSelf());
    loop.async([held, tileSaved] { held->animateHeart(tileSaved); });
  });
}

void LightboxActions::setLightboxLiked(const std::string& key, bool liked) {
  const LumoraImage& image = lightbox_.image_;
  // The key may be either the image's address or its asset id. The match is made now, not when the
  // delay ends, so a key for another image schedules nothing.
  const bool matches = (image.imageURL && *image.imageURL == key) || (image.assetId && *image.assetId == key);
  if (!matches) return;
  auto self = lightbox_.strongSelf();
  lightbox_.services_.loop->asyncAfter(std::chrono::milliseconds(500),
                                       [self, liked] { self->actionsView()->setLiked(liked); });
}

void LightboxActions::favoriteItem(const LumoraImage& item) {
  const auto& save = lightbox_.services_.favorites.saveImage;
  if (save) save(item, lightbox_.playback_.videoViewModel()->isShowingVideo.value());
}

bool LightboxActions::isImageSaved(const LumoraImage& item) const {
  const auto& savedPosts = lightbox_.services_.favorites.savedPosts;
  // Without a hook for the saved posts the answer is false.
  return savedPosts && LightboxPhotoSaving::isImageSaved(item, savedPosts());
}

// ---- Save to the photo library ----

void LightboxActions::actionsViewDidTapSave() {
  const LumoraImage& image = lightbox_.image_;
  // Both outcomes of this branch return, so the still picture is not saved in place of a video
  // that is showing.
  if (lightbox_.playback_.videoViewModel()->isShowingVideo.value()) {
    // The address serves here as the sign that there is a video; the file to save is fetched later
    // by saveDisplayedVideo.
    if (image.localVideoURL && !image.localVideoURL->empty()) {
      lightbox_.spawn(saveDisplayedVideo(lightbox_.strongSelf()));
    } else {
      lightbox_.print("No video to save");
    }
    return;
  }
  const std::optional<ui::Image> picture = lightbox_.picture_.imageScrollViewController()->image();
  if (!picture) {
    lightbox_.print("No photo to save");
    return;
  }
  const auto& button = lightbox_.actionsView()->saveButton();
  // Set before the permission check, so it has to be cleared again when saving does not start.
  // Once it starts, the button is handed on still loading and this method does not touch it again.
  button->setLoading(true);
  auto saving = lightbox_.services_.media.photoSaving;
  if (saving && saving->checkPhotoLibraryPermission(button.get())) {
    lightbox_.spawn(saving->saveDisplayedPicture(image, *picture, button));
  } else {
    button->setLoading(false);
  }
}

// Takes a strong pointer by value because it runs on after the tap. The coroutine's frame holds
// it, which keeps the controller, and with it the media reference below, valid across each wait.
runtime::Task<void> LightboxActions::saveDisplayedVideo(std::shared_ptr<LumoraLightboxViewController> self) {
  const LightboxMediaServices& media = self->services_.media;
  if (!media.loadVideoAsync) co_return;
  const std::optional<std::string> video = co_await media.loadVideoAsync(self->image_);
  if (!video) co_return;
  std::vector<std::string> audio;
  const auto& videoModel = self->playback().videoViewModel();
  // Read after the video has loaded, so the sound follows the speaker's state at that moment and
  // not at the tap.
  const bool speakerOn = videoModel->speakerOn.value();
  if (speakerOn) {
    if (const auto& track = videoModel->selectedAudioURL.value(); track && track->localAudioURL) {
      audio.push_back(*track->localAudioURL);
    }
    if (const auto& speech = videoModel->ttsAudioURL.value()) audio.push_back(*speech);
  }
  std::string file = *video;
  // Mixing needs the speaker on and at least one file. Speaker on with a track and speech mixes
  // two files, track first; speaker on with neither, or speaker off, saves the video as it was
  // loaded.
  if (speakerOn && !audio.empty()) {
    if (!media.makeCompositeVideo) co_return;
    const std::optional<std::string> merged = co_await media.makeCompositeVideo(*video, audio);
    if (!merged) co_return;  // mixing failed: nothing saved, nothing shown
    file = *merged;
  }
  auto saving = media.photoSaving;
  if (!saving) co_return;
  // The saver saves a copy, so the cached or merged file stays usable.
  co_await saving->saveVideoToPhotos(localVideoPath(file), self->image_, self->actionsView()->saveButton());
}

// ---- Share ----

void LightboxActions::actionsViewDidTapShare() {
  const auto& videoModel = lightbox_.playback_.videoViewModel();
  const bool showingVideo = videoModel->isShowingVideo.value();
  // For a still the speaker counts as off, whatever the video model says.
  const bool speakerOn = showingVideo && videoModel->speakerOn.value();
  std::optional<std::string> audio;
  if (const auto& track = videoModel->selectedAudioURL.value()) audio = track->localAudioURL;
  const auto& share = lightbox_.services_.media.shareMedia;
  // Track and speech are passed along even with the speaker off, unlike when saving, so the
  // receiver has to go by the speaker flag. The still picture goes too when a video is showing.
  if (share) {
    share(lightbox_.image_, showingVideo, speakerOn, audio, videoModel->ttsAudioURL.value(),
          lightbox_.picture_.imageScrollViewController()->image());
  }
}

// ---- Speech editor ----

void LightboxActions::actionsViewDidTapTextToSpeech() {
  isTTSControlShown_ = !isTTSControlShown_;
  // The editor shows or hides at once; the spring then animates the layout that makes room for it
  // or closes the gap. A lightbox closed before that is left alone.
  lightbox_.views_.speechEditingView->setHidden(!isTTSControlShown_);
  std::weak_ptr<LumoraLightboxViewController> weak = lightbox_.weakSelf();
  lightbox_.springAnimate(0.5, [weak] {
    if (auto self = weak.lock()) self->viewDidLayoutSubviews();
  });
}

void LightboxActions::speechEditingViewDidTapSend() {
  const LightboxViews& views = lightbox_.views_;
  // The loading indicator takes the button's place, and a hidden button cannot be tapped to send
  // the same text twice.
  views.speechEditingView->sendButton()->setHidden(true);
  if (views.loadingIndicator) views.loadingIndicator->startAnimating();
  if (lightbox_.services_.prompts.setEditingPrompt) lightbox_.services_.prompts.setEditingPrompt(false);
}

void LightboxActions::speechEditingViewDidBeginEditing() {
  if (lightbox_.services_.prompts.setEditingPrompt) lightbox_.services_.prompts.setEditingPrompt(true);
}

void LightboxActions::speechEditingViewDidEndEditing() {
  // Editing may already have been reported as over by a send, so the hook has to accept false
  // twice in a row.
  if (lightbox_.services_.prompts.setEditingPrompt) lightbox_.services_.prompts.setEditingPrompt(false);
}

// ---- Videos ----

void LightboxActions::actionsViewDidRequestVideo(const std::optional<std::string>& mode) {
  const auto& showVideoPrompt = lightbox_.services_.screens.showVideoPrompt;
  // The hook gets no prompt here, and gets it before generation starts, whereas the text-to-video
  // path below hands it a filled one.
  if (showVideoPrompt) showVideoPrompt(std::nullopt);
  lightbox_.generation_.startVideoGeneration(mode, "lightbox");
}

void LightboxActions::actionsViewDidRequestVideoPrompt(bool isSpeech) {
  const LumoraImage& image = lightbox_.image_;
  lightbox_.record("image_feed_animate_with_text_clicked", {});
  LumoraPrompt prompt;
  // The prompt is a new one with its own id; it takes over the image's text and refers to the
  // image by address.
  prompt.localID = foundation::Uuid::random().uuidString();
  prompt.prompt = image.prompt.prompt;
  LumoraProperties properties;
  properties.imageReference = image.imageURL;
  prompt.properties = properties;
  const auto& showVideoPrompt = lightbox_.services_.screens.showVideoPrompt;
  // Without an address the prompt would have no picture to refer to, so nothing opens, though the
  // tap has been recorded by then.
  if (image.imageURL && showVideoPrompt) showVideoPrompt(LightboxVideoPrompt{prompt, image, isSpeech});
}

}  // namespace zorb::imagegen
