/*
 * Runs a save in two stages: saveImageToPhotos checks the library's authorization and either
 * presents an alert and stops, or spawns save on the main loop and keeps its handle in saves_.
 * save records the event, passes the picture to an ImageSaver, waits for the result and reports it
 * through services_. The callbacks called here may be empty and are tested first, while pool and
 * library must be set because they are dereferenced directly.
 */
#include "app/imagegen/feed/feed_photo_saving.h"

#include <algorithm>

namespace zorb::imagegen {

FeedPhotoSaving::FeedPhotoSaving(runtime::MainLoop& loop, Services services)
    : loop_(loop), services_(std::move(services)) {}

void FeedPhotoSaving::saveImageToPhotos(const LumoraImage& item, ui::Image picture) {
  loop_.assertCurrent();
  using photos::PhotoAuthorizationStatus;
  const auto status = services_.library->authorizationStatus(photos::PhotoAccessLevel::addOnly);
  if (status == PhotoAuthorizationStatus::restricted || status == PhotoAuthorizationStatus::denied) {
    if (!services_.presentAlert) return;
    services_.presentAlert(Alert{
        .title = "Save to Library",
        .message = "Zorb needs permission to save photos to your library",
        .buttons = {{.title = "Settings", .isCancel = false, .action = services_.openSettings},
                    {.title = "Cancel", .isCancel = true, .action = {}}}});
    return;
  }
  // Handles of finished saves are dropped when the next one starts, so the list does not grow with
  // each picture saved.
  std::erase_if(saves_, [](const runtime::TaskHandle<void>& h) { return h.isDone(); });
  saves_.push_back(runtime::spawn(loop_, save(item, std::move(picture))));
}

// Both arguments are taken by value because the coroutine can outlive the call that spawned it.
runtime::Task<void> FeedPhotoSaving::save(LumoraImage item, ui::Image picture) {
  std::map<std::string, std::optional<std::string>> properties = item.analyticsProperties();
  properties["source"] = "feed";
  properties["videoGenerationMode"] = item.videoGenerationMode;  // null when absent
  // Recorded before the save begins, so a save that then fails is counted too.
  if (services_.record) services_.record("image_feed_image_saved", std::move(properties));
  ImageSaver saver(*services_.pool, *services_.library, services_.logError);
  auto saving = saver.saveImage(std::move(picture));
  Result<void> saved = co_await std::move(saving);
  if (!saved) {
    if (services_.logError) services_.logError("Couldn't save image " + saved.error().message());
    co_return;
  }
  if (services_.showErrorMessage) {
    services_.showErrorMessage(LumoraToastMessage{.kind = LumoraToastMessage::Kind::success,
                                                  .message = "Image saved to Photos",
                                                  .moderatedPrompt = std::nullopt,
                                                  .videoGenerationErrorDetails = std::nullopt,
                                                  .overrideShowDuration = std::nullopt,
                                                  .retryHandler = {}});
  }
}

}  // namespace zorb::imagegen
