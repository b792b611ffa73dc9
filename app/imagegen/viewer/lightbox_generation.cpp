/*
 * Repeats a photo upload, starts a video of the shown item, and puts one error box over the media
 * when either fails. A finished upload loads its new item into the lightbox and goes straight on
 * to the video start; a failed one opens the box, whose button runs the upload again with the same
 * bytes. The video start first cancels a conversation still writing for that image, then hands the
 * item to the engine, whose failures come back later by image URL. The box's container and error
 * view are set and cleared together, so both exist or neither does.
 */
#include "app/imagegen/viewer/lightbox_generation.h"

#include <algorithm>
#include <limits>

#include "app/conversation/cells/reply/retry_button.h"
#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "platform/ui/animation/view_animator.h"

namespace zorb::imagegen {

LightboxGeneration::LightboxGeneration(LumoraLightboxViewController& lightbox) : lightbox_(lightbox) {}

// A box already on screen is reused with the new text and action, so repeated failures don't stack
// boxes. The loading overlay goes first, since the work it announced has ended.
void LightboxGeneration::showUploadError(const std::string& message, std::function<void()> retry) {
  lightbox_.loadingOverlay()->hide();
  const auto& media = lightbox_.views_.mediaContainer;
  if (errorView_ && errorContainer_) {
    if (const auto& headline = errorView_->errorOccurredLabel()) headline->setText(message);
    if (const auto& line = errorView_->messageLabel()) line->setText("");
    // The action must change along with the text: a box left from a failed upload would otherwise
    // upload again when its button is pressed for a failed generation.
    errorView_->retryButton()->buttonConfiguration.action = std::move(retry);
  } else {
    errorContainer_ = ui::View::make();
    errorContainer_->setBackgroundColor(ui::Color::black().withAlphaComponent(0.5));
    errorContainer_->setAlpha(0);
    errorView_ = std::make_shared<conversation::ErrorView>(
        message, conversation::ErrorView::ButtonConfiguration{"Retry", "arrow.clockwise", false, std::move(retry)},
        true);
    errorView_->setBackgroundColor(ui::Color::clear());
    errorContainer_->addSubview(errorView_);
    media->addSubview(errorContainer_);
  }
  media->bringSubviewToFront(errorContainer_.get());
  // A new box has no frame yet, so the layout runs before the fade makes it visible.
  lightbox_.viewDidLayoutSubviews();
  // The animation holds the box itself, not the member, which `hideUploadError` may clear in the
  // meantime.
  auto container = errorContainer_;
  if (lightbox_.isViewLoaded()) {
    lightbox_.animator().animate({.duration = LightboxMetrics::kErrorFade}, [container] { container->setAlpha(1); });
  } else {
    container->setAlpha(1);
  }
}

void LightboxGeneration::hideUploadError() {
  // Hiding twice, or with no box shown, does nothing, so callers needn't check first.
  if (!errorContainer_) return;
  // The box is let go at once and only the box that faded is removed when
  // the fade ends: a box shown meanwhile is a new one and stays.
  auto fading = std::move(errorContainer_);
  errorContainer_.reset();
  errorView_.reset();
  auto finish = [fading](bool) { fading->removeFromSuperview(); };
  if (lightbox_.isViewLoaded()) {
    lightbox_.animator().animate(
        {.duration = LightboxMetrics::kErrorFade}, [fading] { fading->setAlpha(0); }, finish);
  } else {
    fading->setAlpha(0);
    finish(true);
  }
}

void LightboxGeneration::layout() {
  if (!errorContainer_ || !errorView_) return;
  errorContainer_->setFrame(lightbox_.views_.mediaContainer->bounds());
  // Before the media has a size the container is 0 wide, and subtracting the margin would give a
  // negative width; the clamp keeps it at 0.
  const double width = std::max(0.0, errorContainer_->bounds().size.width - LightboxMetrics::kErrorSideMargin);
  const ui::Size size = errorView_->sizeThatFits({width, std::numeric_limits<double>::max()});
  const ui::Rect box = errorContainer_->bounds();
  // In a 400 by 300 container, a view measuring 200 by 100 lands at (100, 100).
  errorView_->setFrame(
      {(box.size.width - size.width) / 2, (box.size.height - size.height) / 2, size.width, size.height});
}

void LightboxGeneration::showUploadingOverlay(const std::string& jpeg, const std::string& source,
                                              const std::optional<std::string>& photoAssetID) {
  lightbox_.showOverlay("Uploading...");
  lightbox_.spawn(runUploadRetry(lightbox_.strongSelf(), jpeg, source, photoAssetID));
}

// The arguments are taken by value because the coroutine runs on after its caller's references
// have ended. The strong `self` also keeps `services`, a reference into the lightbox, valid across
// the wait for the upload.
runtime::Task<void> LightboxGeneration::runUploadRetry(std::shared_ptr<LumoraLightboxViewController> self,
                                                       std::string jpeg, std::string source,
                                                       std::optional<std::string> photoAssetID) {
  const LightboxServices& services = self->services_;
  if (!services.generation.upload) co_return;
  auto uploading = services.generation.upload(jpeg);
  LumoraImageUpload::Outcome outcome = co_await std::move(uploading);
  if (outcome) {
    const auto& uploadBase = services.generation.uploadAssetsServer;
    const std::string base = uploadBase ? uploadBase() : std::string();
    // The two parts are joined without a separator, so the slash has to come from the base; with
    // no base function the URL is the bare file path.
    const std::string imageURL = base + outcome->fileURI;
    self->print("Uploaded image: " + outcome->fileMetadataID + ", " + imageURL);
    self->record("image_feed_image_uploaded", {{"imageURL", imageURL}});
    double aspect = self->image_.aspectRatio;
    // The picture's real size wins over the item's stored ratio: 1200 by 800 gives 1.5. A height
    // of 0 gives 0 instead of a division by zero, and without a picture the stored ratio stays.
    if (const auto& original = self->picture().originalUIImage()) {
      const ui::Size size = original->size();
      aspect = size.height > 0 ? size.width / size.height : 0;
    }
    LumoraImage item = LumoraImageUpload::uploadedItem(*outcome, imageURL, photoAssetID.value_or(""), aspect);
    // The table comes back by reference, so this writes into the engine's own table; an upload
    // without a photo asset has no key and is not entered.
    if (photoAssetID && services.generation.photoAssetIDToLumoraImage) {
      services.generation.photoAssetIDToLumoraImage()[*photoAssetID] = item;
    }
    // Loading comes before the start because `startVideoGeneration` reads the lightbox's current
    // item, which until here is the one shown before the upload.
    self->loadContent(item);
    self->generation().startVideoGeneration(std::nullopt, source);
    if (services.screens.publishDisplayedImage) services.screens.publishDisplayedImage(item);
    self->showOverlay("Generating video...");
    co_return;
  }
  const LumoraImageUpload::Failure& failure = outcome.error();
  self->print("Error uploading image in retry: " + failure.description);
  AnalyticsProperties properties = failure.properties;
  properties["source"] = "retry";
  self->record("image_feed_upload_image_error", properties);
  self->loadingOverlay()->hide();
  const std::string message = LumoraImageUpload::failureMessage(failure);
  // The lightbox owns the box and the box owns this action, so a strong capture would keep all of
  // them alive for as long as the box is kept.
  std::weak_ptr<LumoraLightboxViewController> weak = self;
  self->generation().showUploadError(message, [weak, jpeg, source, photoAssetID] {
    auto lightbox = weak.lock();
    if (!lightbox) return;
    lightbox->generation().hideUploadError();
    lightbox->generation().showUploadingOverlay(jpeg, source, photoAssetID);
  });
  if (services.screens.showErrorMessage) {
    LumoraToastMessage toast;
    // A moderated picture gets its message unchanged; another failure is shown with the prefix and
    // its description.
    toast.message = message == "Image moderated" ? message : "Failed to upload image: " + failure.description;
    services.screens.showErrorMessage(toast);
  }
}

void LightboxGeneration::startVideoGeneration(const std::optional<std::string>& mode, const std::string& source) {
  const LumoraImage& image = lightbox_.image_;
  lightbox_.log("Starting video generation for image: " + image.imageURL.value_or("no URL") +
                    ", mode: " + mode.value_or("default"),
                false);
  std::string tracks = "[";
  for (std::size_t i = 0; i < image.audioRemoteURLs.size(); ++i) {
    tracks += (i ? ", " : "") + image.audioRemoteURLs[i];
  }
  lightbox_.print("Starting:: " + tracks + "]");
  hideUploadError();
  if (image.imageURL) {
    // The prompt is the user's own text: it stays out of analytics.
    const auto& isConnected = lightbox_.services_.generation.isConnected;
    // The connection state is only recorded: a feed that isn't connected does not stop the start.
    const bool connected = isConnected && isConnected();
    lightbox_.record("lumora_video_gen_start", {{"source", source},
                                                {"mode", mode.value_or("normal")},
                                                {"image_url", *image.imageURL},
                                                {"websocket_connected", connected ? "true" : "false"}});
    lightbox_.record("image_feed_animate_clicked", {{"mode", mode.value_or("normal")}});
    // Not kept: nothing cancels it from here.
    runtime::spawnDetached(*lightbox_.services_.loop,
                           runVideoGeneration(lightbox_.weakSelf(), *image.imageURL, mode, source));
    return;
  }
  lightbox_.log("Video generation failed: No image URL", true);
  lightbox_.record("image_feed_video_generation_error",
                   {{"readableDescription", "Image URL is missing."}, {"source", source}, {"isClientError", "true"}});
  lightbox_.loadingOverlay()->hide();
  std::weak_ptr<LumoraLightboxViewController> weak = lightbox_.weakSelf();
  // Another try would meet the same missing URL, so the button here only closes the box.
  showUploadError("Unable to generate video: Image not ready", [weak] {
    if (auto self = weak.lock()) self->generation().hideUploadError();
  });
}

// The task is detached and may outlive the lightbox, so it holds it strongly only between waits,
// never during one.
runtime::Task<void> LightboxGeneration::runVideoGeneration(std::weak_ptr<LumoraLightboxViewController> weak,
                                                           std::string imageURL, std::optional<std::string> mode,
                                                           std::string source) {
  std::optional<std::string> running;
  // Declared outside the block so that the cancellation is awaited after the inner `self` is
  // released; a slow cancel then doesn't keep a closed lightbox alive.
  std::optional<runtime::Task<void>> cancelling;
  {
    auto self = weak.lock();
    if (!self) co_return;
    const LightboxGenerationServices& generation = self->services_.generation;
    if (generation.videoGenConversationID) running = generation.videoGenConversationID(imageURL);
    if (running && generation.cancelVideoConversation) {
      self->log("Canceling existing video generation conversation: " + *running, false);
      cancelling.emplace(generation.cancelVideoConversation(*running));
    }
  }
  if (cancelling) co_await std::move(*cancelling);
  // The lightbox may have gone during the cancellation, in which case no new video is started.
  auto self = weak.lock();
  if (!self) co_return;
  const LightboxGenerationServices& generation = self->services_.generation;
  self->actions().actionsViewDidChangeLike(true, true);
  self->actionsView()->configure(true, false);
  self->actionsView()->updateVideoGenerationProgress(false, 0.01);
  // Tracks of the previous video are dropped before the new one is asked for, so they can't be
  // taken for its sound.
  if (generation.imageURLToGeneratedAudioURLs) generation.imageURLToGeneratedAudioURLs().erase(imageURL);
  self->log("Calling makeVideo for image: " + imageURL, false);
  if (generation.makeVideo) generation.makeVideo(self->image_, mode, source);
}

void LightboxGeneration::videoGenerationStreamingError(const std::string& imageURL) {
  const LumoraImage& image = lightbox_.image_;
  // Failures for other images arrive here too; an item without a URL matches none of them.
  if (!image.imageURL || *image.imageURL != imageURL) return;
  lightbox_.loadingOverlay()->hide();
  std::weak_ptr<LumoraLightboxViewController> weak = lightbox_.weakSelf();
  showUploadError("Failed to generate video", [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->generation().hideUploadError();
    self->generation().startVideoGeneration(std::nullopt, "retry");
  });
}

}  // namespace zorb::imagegen
