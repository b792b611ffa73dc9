// The lightbox's error box, the retried upload of a photo and the start of
// a video generation, with its failure.
#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"

#include "app/conversation/cells/reply/retry_button.h"
#include "platform/foundation/uuid.h"

namespace zorb::imagegen {

// One box serves repeated errors: if it is already up, only its text and retry action are
// exchanged; otherwise it is built transparent and faded in. The loading overlay goes first so
// that the two do not overlap.
void LumoraLightboxViewController::showUploadError(const std::string& message, std::function<void()> retry) {
  loadingOverlay()->hide();
  if (uploadErrorView_ && uploadErrorContainer_) {
    if (const auto& headline = uploadErrorView_->errorOccurredLabel()) headline->setText(message);
    // The second line is blanked, so no text from an earlier error is left under the new headline.
    if (const auto& line = uploadErrorView_->messageLabel()) line->setText("");
    uploadErrorView_->retryButton()->buttonConfiguration.action = std::move(retry);
  } else {
    uploadErrorContainer_ = ui::View::make();
    uploadErrorContainer_->setBackgroundColor(ui::Color::black().withAlphaComponent(0.5));
    uploadErrorContainer_->setAlpha(0);
    uploadErrorView_ = std::make_shared<conversation::ErrorView>(
        message, conversation::ErrorView::ButtonConfiguration{"Retry", "arrow.clockwise", false, std::move(retry)},
        true);
    uploadErrorView_->setBackgroundColor(ui::Color::clear());
    uploadErrorContainer_->addSubview(uploadErrorView_);
    mediaContainer_->addSubview(uploadErrorContainer_);
  }
  mediaContainer_->bringSubviewToFront(uploadErrorContainer_.get());
  // A new box has no frame yet, so layout runs before it becomes visible.
  viewDidLayoutSubviews();
  // The fade works on this particular box through its own reference, even if hideUploadError
  // clears the member before the fade ends.
  auto container = uploadErrorContainer_;
  if (isViewLoaded()) {
    animator().animate({.duration = kErrorFade}, [container] { container->setAlpha(1); });
  } else {
    container->setAlpha(1);
  }
}

// Safe to call with no box up, which lets startVideoGeneration call it on every start.
void LumoraLightboxViewController::hideUploadError() {
  if (!uploadErrorContainer_) return;
  // The box is let go at once and only the box that faded is removed when
  // the fade ends: a box shown meanwhile is a new one and stays.
  auto fading = std::move(uploadErrorContainer_);
  uploadErrorContainer_.reset();
  uploadErrorView_.reset();
  // The callback's copy keeps the box alive until it has left its superview, since the members are
  // already empty by then.
  auto finish = [fading](bool) { fading->removeFromSuperview(); };
  if (isViewLoaded()) {
    animator().animate({.duration = kErrorFade}, [fading] { fading->setAlpha(0); }, finish);
  } else {
    fading->setAlpha(0);
    finish(true);
  }
}

// Shows the overlay and hands over to the coroutine, which holds the controller strongly for as
// long as the upload runs.
void LumoraLightboxViewController::showUploadingOverlay(const std::string& jpeg, const std::string& source,
                                                        const std::optional<std::string>& photoAssetID) {
  showOverlay("Uploading...");
  spawn(runUploadRetry(strongSelf(), jpeg, source, photoAssetID));
}

// The arguments are taken by value because the coroutine goes on after its caller has returned,
// when references to the caller's strings could be dangling. On success the new item is loaded and
// its video started; on failure an error box offers the same upload again.
runtime::Task<void> LumoraLightboxViewController::runUploadRetry(std::shared_ptr<LumoraLightboxViewController> self,
                                                                 std::string jpeg, std::string source,
                                                                 std::optional<std::string> photoAssetID) {
  if (!self->services_.generation.upload) co_return;
  auto uploading = self->services_.generation.upload(jpeg);
  LumoraImageUpload::Outcome outcome = co_await std::move(uploading);
  if (outcome) {
    const std::string base =
        self->services_.generation.uploadAssetsServer ? self->services_.generation.uploadAssetsServer() : std::string();
    // The two parts are joined as they are, without adding or removing a slash, unlike assetURL.
    const std::string imageURL = base + outcome->fileURI;
    self->print("Uploaded image: " + outcome->fileMetadataID + ", " + imageURL);
    self->record("image_feed_image_uploaded", {{"imageURL", imageURL}});
    // The picture in memory gives the ratio when there is one: 1200 by 800 gives 1.5, and a height
    // of zero gives 0. Otherwise the ratio of the item on display is kept.
    double aspect = self->image_.aspectRatio;
    if (self->originalUIImage_) {
      const ui::Size size = self->originalUIImage_->size();
      aspect = size.height > 0 ? size.width / size.height : 0;
    }
    LumoraImage item = LumoraImageUpload::uploadedItem(*outcome, imageURL, photoAssetID.value_or(""), aspect);
    // Remembers the uploaded item under its photo, so other code can look it up by the photo's
    // asset id.
    if (photoAssetID && self->services_.generation.photoAssetIDToLumoraImage) {
      self->services_.generation.photoAssetIDToLumoraImage()[*photoAssetID] = item;
    }
    // The order matters: startVideoGeneration takes the image URL from image_, so the uploaded
    // item must be loaded before it is called.
    self->loadContent(item);
    self->startVideoGeneration(std::nullopt, source);
    if (self->services_.screens.publishDisplayedImage) self->services_.screens.publishDisplayedImage(item);
    self->showOverlay("Generating video...");
    co_return;
  }
  const LumoraImageUpload::Failure& failure = outcome.error();
  self->print("Error uploading image in retry: " + failure.description);
  // The failure's own properties are copied so that the source can be set to "retry", replacing
  // any source already among them.
  AnalyticsProperties properties = failure.properties;
  properties["source"] = "retry";
  self->record("image_feed_upload_image_error", properties);
  self->loadingOverlay()->hide();
  const std::string message = LumoraImageUpload::failureMessage(failure);
  // The error box belongs to the controller and stores this action, so a strong reference here
  // would keep both alive in a cycle.
  std::weak_ptr<LumoraLightboxViewController> weak = self;
  // The picture's bytes are captured by value, so each retry can send them again without going
  // back to the photo.
  self->showUploadError(message, [weak, jpeg, source, photoAssetID] {
    auto lightbox = weak.lock();
    if (!lightbox) return;
    lightbox->hideUploadError();
    lightbox->showUploadingOverlay(jpeg, source, photoAssetID);
  });
  if (self->services_.screens.showErrorMessage) {
    LumoraToastMessage toast;
    // The moderation message is shown unchanged; other failures get a prefix and the failure's
    // description.
    toast.message = message == "Image moderated" ? message : "Failed to upload image: " + failure.description;
    self->services_.screens.showErrorMessage(toast);
  }
}

// With an image URL it records the start and launches the generation; without one it reports an
// error on the spot. The result does not come back through this method.
void LumoraLightboxViewController::startVideoGeneration(const std::optional<std::string>& mode,
                                                        const std::string& source) {
  log("Starting video generation for image: " + image_.imageURL.value_or("no URL") + ", mode: " +
          mode.value_or("default"),
      false);
  std::string tracks = "[";
  for (std::size_t i = 0; i < image_.audioRemoteURLs.size(); ++i) {
    tracks += (i ? ", " : "") + image_.audioRemoteURLs[i];
  }
  print("Starting:: " + tracks + "]");
  // An error box from an earlier attempt must not stay over the new one, whichever branch follows.
  hideUploadError();
  if (image_.imageURL) {
    // The prompt is the user's own text: it stays out of analytics.
    const bool connected = services_.generation.isConnected && services_.generation.isConnected();
    // A missing mode is recorded as "normal" in analytics, but is passed on to the generation
    // still missing.
    record("lumora_video_gen_start", {{"source", source},
                                      {"mode", mode.value_or("normal")},
                                      {"image_url", *image_.imageURL},
                                      {"websocket_connected", connected ? "true" : "false"}});
    record("image_feed_animate_clicked", {{"mode", mode.value_or("normal")}});
    // Not kept: nothing cancels it from here.
    runtime::spawnDetached(*services_.loop, runVideoGeneration(weakSelf(), *image_.imageURL, mode, source));
    return;
  }
  log("Video generation failed: No image URL", true);
  record("image_feed_video_generation_error",
         {{"readableDescription", "Image URL is missing."}, {"source", source}, {"isClientError", "true"}});
  loadingOverlay()->hide();
  std::weak_ptr<LumoraLightboxViewController> weak = weakSelf();
  // Starting again would fail the same way while there is no URL, so the button only closes the
  // box.
  showUploadError("Unable to generate video: Image not ready", [weak] {
    if (auto self = weak.lock()) self->hideUploadError();
  });
}

// An error for an image other than the one on display is ignored, so it cannot cover a lightbox
// that has since changed its item.
void LumoraLightboxViewController::videoGenerationStreamingError(const std::string& imageURL) {
  if (!image_.imageURL || *image_.imageURL != imageURL) return;
  loadingOverlay()->hide();
  std::weak_ptr<LumoraLightboxViewController> weak = weakSelf();
  showUploadError("Failed to generate video", [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->hideUploadError();
    // The retry starts without a mode, whichever mode the failed attempt used.
    self->startVideoGeneration(std::nullopt, "retry");
  });
}

}  // namespace zorb::imagegen
