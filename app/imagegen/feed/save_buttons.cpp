#include "app/imagegen/feed/save_buttons.h"

#include "platform/runtime/task_group.h"

namespace zorb::imagegen {

bool saveIsAllowed(const SaveButtonServices& services) {
  using photos::PhotoAuthorizationStatus;
  const auto status = services.library->authorizationStatus(photos::PhotoAccessLevel::addOnly);
  if (status != PhotoAuthorizationStatus::restricted && status != PhotoAuthorizationStatus::denied) return true;
  if (services.presentAlert) {
    services.presentAlert(FeedPhotoSaving::Alert{
        .title = "Save to Library",
        .message = "Zorb needs permissions to save photos to your library.",
        .buttons = {{.title = "Settings", .isCancel = false, .action = services.openSettings},
                    {.title = "Cancel", .isCancel = true, .action = {}}}});
  }
  return false;
}

SaveImageButton::SaveImageButton(runtime::MainLoop& loop, SaveButtonServices services, ui::Image image)
    : loop_(loop), services_(std::move(services)), image_(std::move(image)) {}

void SaveImageButton::tap() {
  loop_.assertCurrent();
  if (state_ != ImageSaver::State::normal || saving_) return;
  if (!saveIsAllowed(services_)) return;
  saving_ = true;
  task_ = runtime::spawn(loop_, save());
}

runtime::Task<void> SaveImageButton::save() {
  ImageSaver saver(*services_.pool, *services_.library, services_.logError);
  auto saving = saver.saveImage(image_);
  Result<void> saved = co_await std::move(saving);
  saving_ = false;
  if (saved) {
    state_ = ImageSaver::State::done;
    objectWillChange();
  } else if (services_.logError) {
    services_.logError("Couldn't save image " + saved.error().message());
  }
}

DownloadImageButton::DownloadImageButton(runtime::MainLoop& loop, SaveButtonServices services,
                                         std::vector<models::GeneratedImage> generatedImages,
                                         std::optional<std::map<std::string, std::optional<std::string>>> analytics)
    : loop_(loop), services_(std::move(services)), images_(std::move(generatedImages)), analytics_(std::move(analytics)) {}

void DownloadImageButton::tap() {
  loop_.assertCurrent();
  if (state_ != ImageSaver::State::normal) return;
  if (!saveIsAllowed(services_)) return;
  download();
  if (services_.recordDownload) services_.recordDownload(analytics_);
}

void DownloadImageButton::download() {
  if (state_ != ImageSaver::State::normal) return;
  state_ = ImageSaver::State::loading;
  objectWillChange();
  std::vector<std::string> urls;
  for (const auto& image : images_) {
    if (image.url) urls.push_back(*image.url);
  }
  if (urls.size() < images_.size()) {
    waitingForImageURL_ = true;
    return;
  }
  waitingForImageURL_ = false;
  task_ = runtime::spawn(loop_, downloadAll(std::move(urls)));
}

void DownloadImageButton::imagesChanged(std::vector<models::GeneratedImage> images) {
  loop_.assertCurrent();
  if (images == images_) return;
  images_ = std::move(images);
  task_ = {};
  state_ = ImageSaver::State::normal;
  objectWillChange();
  if (waitingForImageURL_) download();
}

runtime::Task<void> DownloadImageButton::downloadAll(std::vector<std::string> urls) {
  runtime::TaskGroup<void> group(loop_);
  for (auto& url : urls) {
    group.add([](SaveButtonServices services, std::string url) -> runtime::Task<void> {
      if (!services.loadImage) co_return;
      auto loading = services.loadImage(url);
      Result<ui::Image> picture = co_await std::move(loading);
      if (!picture) {
        if (services.logError) services.logError("Couldn't download image for " + url + ": " + picture.error().message());
        co_return;
      }
      ImageSaver saver(*services.pool, *services.library, services.logError);
      auto saving = saver.saveImage(*picture);
      Result<void> saved = co_await std::move(saving);
      if (!saved && services.logError) {
        services.logError("Couldn't download image for " + url + ": " + saved.error().message());
      }
    }(services_, std::move(url)));
  }
  co_await group.waitForAll();
  state_ = ImageSaver::State::done;
  objectWillChange();
}

}  // namespace zorb::imagegen
