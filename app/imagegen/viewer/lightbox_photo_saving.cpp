#include "app/imagegen/viewer/lightbox_photo_saving.h"

#include <iostream>

#include "app/imagegen/feed/image_saver.h"

namespace zorb::imagegen {

namespace {

// The save button finishes on success; a failure is logged and the button
// stops loading.
void showSaveOutcome(const Result<void>& saved, const std::weak_ptr<LoadableCircleIconButton>& saveButton,
                     const std::function<void(const std::string&)>& logError) {
  auto button = saveButton.lock();
  if (saved) {
    if (button) button->finishLoading();
    return;
  }
  if (logError) logError("Couldn't save image " + saved.error().message());
  if (button) button->setLoading(false);
}

}  // namespace

LightboxPhotoSaving::LightboxPhotoSaving(LightboxPhotoSavingServices services) : services_(std::move(services)) {}

bool LightboxPhotoSaving::checkPhotoLibraryPermission(LoadableCircleIconButton* saveButton) {
  using Status = photos::PhotoAuthorizationStatus;
  const Status status = services_.library ? services_.library->authorizationStatus(photos::PhotoAccessLevel::addOnly)
                                          : Status::denied;
  // Anything the library may report beyond these five refuses, like a denial.
  if (status == Status::notDetermined || status == Status::authorized || status == Status::limited) return true;
  auto alert = ui::AlertController::make("Save to Library", "Zorb needs permission to save photos to your library");
  alert->addAction({"Settings", ui::AlertActionStyle::defaultStyle, [open = services_.openSettings] {
                      if (open) open();
                    }});
  alert->addAction({"Cancel", ui::AlertActionStyle::cancel, {}});
  if (services_.presentAlert) services_.presentAlert(alert);
  if (saveButton) saveButton->setLoading(false);
  return false;
}

void LightboxPhotoSaving::logSaved(const LumoraImage& item) {
  if (!services_.logEvent) return;
  ImageAnalyticsProperties properties{{"source", "lightbox"}};
  for (const auto& [key, value] : item.analyticsProperties()) properties.emplace(key, value);
  services_.logEvent("image_feed_image_saved", properties);
}

runtime::Task<void> LightboxPhotoSaving::saveVideoToPhotos(std::filesystem::path file, LumoraImage item,
                                                           std::weak_ptr<LoadableCircleIconButton> saveButton) {
  std::cerr << "Saving video: " << file.string() << std::endl;
  if (auto button = saveButton.lock()) button->setLoading(true);
  if (!checkPhotoLibraryPermission(saveButton.lock().get())) co_return;
  logSaved(item);
  if (!services_.pool || !services_.library) co_return;
  ImageSaver saver(*services_.pool, *services_.library, [](std::string_view) {});
  const Result<void> saved = co_await saver.saveVideo(file);
  showSaveOutcome(saved, saveButton, services_.logError);
}

runtime::Task<void> LightboxPhotoSaving::saveDisplayedPicture(LumoraImage item, ui::Image picture,
                                                              std::weak_ptr<LoadableCircleIconButton> saveButton) {
  logSaved(item);
  if (!services_.pool || !services_.library) co_return;
  ImageSaver saver(*services_.pool, *services_.library, [](std::string_view) {});
  const Result<void> saved = co_await saver.saveImage(std::move(picture));
  showSaveOutcome(saved, saveButton, services_.logError);
}

runtime::Task<void> LightboxPhotoSaving::saveImageToPhotos(LumoraImage item, ui::Image picture) {
  logSaved(item);
  if (!services_.pool || !services_.library) co_return;
  ImageSaver saver(*services_.pool, *services_.library, [](std::string_view) {});
  const Result<void> saved = co_await saver.saveImage(std::move(picture));
  if (!saved && services_.logError) services_.logError("Couldn't save image " + saved.error().message());
}

bool LightboxPhotoSaving::isImageSaved(const LumoraImage& item, const std::vector<LumoraPost>& savedPosts) {
  if (!item.imageURL) return false;
  for (const auto& post : savedPosts) {
    if (post.image.imageURL && *post.image.imageURL == *item.imageURL) return true;
  }
  return false;
}

}  // namespace zorb::imagegen
