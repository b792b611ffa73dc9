// The behaviour of the two save buttons built on ImageSaver: the save
// button (one picture already in memory) and the download button (every
// picture of a generated set, fetched and saved). Both check add-only
// access first and show the "Save to Library" alert when it is refused;
// their label learns when the save is done. Each tells its observers when
// its state changes, so a button drawn over it follows.
//
// Threading: main loop; saves and downloads are tasks there. Ownership: the
// button's view owns its model.
//
//   DownloadImageButton button(loop, services);
//   button.imagesChanged(images);
//   button.tap();
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/imagegen/feed/feed_photo_saving.h"
#include "app/imagegen/feed/image_saver.h"
#include "app/models/generated_image.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/state.h"

namespace zorb::imagegen {

struct SaveButtonServices {
  photos::PhotoLibrary* library = nullptr;
  runtime::ThreadPool* pool = nullptr;
  std::function<void(FeedPhotoSaving::Alert)> presentAlert;
  std::function<void()> openSettings;
  std::function<void(std::string_view)> logError;
  // Download button: a picture by URL through the image pipeline with the
  // user's credentials (none when it cannot be had), and its analytics.
  std::function<runtime::Task<Result<ui::Image>>(std::string url)> loadImage;
  std::function<void(std::optional<std::map<std::string, std::optional<std::string>>> properties)> recordDownload;
};

class SaveImageButton : public ui::ObservableObject {
 public:
  SaveImageButton(runtime::MainLoop& loop, SaveButtonServices services, ui::Image image);
  void tap();
  ImageSaver::State state() const { return state_; }

 private:
  runtime::Task<void> save();
  runtime::MainLoop& loop_;
  SaveButtonServices services_;
  ui::Image image_;
  ImageSaver::State state_ = ImageSaver::State::normal;
  bool saving_ = false;
  runtime::TaskHandle<void> task_;
};

class DownloadImageButton : public ui::ObservableObject {
 public:
  DownloadImageButton(runtime::MainLoop& loop, SaveButtonServices services,
                      std::vector<models::GeneratedImage> generatedImages,
                      std::optional<std::map<std::string, std::optional<std::string>>> analyticsProperties);
  void tap();
  // A new set of images (compared element by element): back to normal, and
  // a download that waited for URLs starts again.
  void imagesChanged(std::vector<models::GeneratedImage> images);
  ImageSaver::State state() const { return state_; }
  bool isDisabled() const { return state_ == ImageSaver::State::loading; }

 private:
  void download();
  runtime::Task<void> downloadAll(std::vector<std::string> urls);
  runtime::MainLoop& loop_;
  SaveButtonServices services_;
  std::vector<models::GeneratedImage> images_;
  std::optional<std::map<std::string, std::optional<std::string>>> analytics_;
  ImageSaver::State state_ = ImageSaver::State::normal;
  bool waitingForImageURL_ = false;
  runtime::TaskHandle<void> task_;
};

// Whether add-only access lets a save go ahead; otherwise presents the
// "Save to Library" alert and answers false.
bool saveIsAllowed(const SaveButtonServices& services);

}  // namespace zorb::imagegen
