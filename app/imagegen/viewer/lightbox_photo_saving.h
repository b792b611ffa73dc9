// LightboxPhotoSaving: what the lightbox does to save its media to the
// device's photo library: the add-only permission check that explains
// itself in an alert (with a way to the app's settings), the save of a
// video with the save button showing busy, done or idle, and the save of a
// tile's picture; and whether an item is among the saved posts.
//
// Videos go through ImageSaver, which saves a copy, so the engine's cached
// or merged file stays usable afterwards.
//
// Lives on the main loop; the saves are tasks on it that hold the button
// weakly (a save that ends after the lightbox left touches nothing).
//
//   LightboxPhotoSaving saving(services);
//   if (saving.checkPhotoLibraryPermission(button)) spawn(loop, saving.saveVideoToPhotos(file, item, button));
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/imagegen/library/circle_icon_button.h"
#include "app/models/imagegen/lumora_image.h"
#include "app/models/imagegen/lumora_post.h"
#include "platform/photos/photo_library.h"
#include "platform/runtime/task.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/views/alert_controller.h"

namespace zorb::imagegen {

struct LightboxPhotoSavingServices {
  photos::PhotoLibrary* library = nullptr;
  runtime::ThreadPool* pool = nullptr;
  std::function<void(std::shared_ptr<ui::AlertController>)> presentAlert;
  std::function<void()> openSettings;
  std::function<void(const std::string& event, const ImageAnalyticsProperties& properties)> logEvent;
  // An app log line at the error level.
  std::function<void(const std::string&)> logError;
};

class LightboxPhotoSaving {
 public:
  explicit LightboxPhotoSaving(LightboxPhotoSavingServices services);

  // True when saving may go on (not yet asked, authorized or limited);
  // otherwise presents the explaining alert, puts `saveButton` back to idle
  // and answers false.
  bool checkPhotoLibraryPermission(LoadableCircleIconButton* saveButton);
  // Saves the video at `file`: busy, then the checkmark, or idle again with
  // a log line when the save fails.
  runtime::Task<void> saveVideoToPhotos(std::filesystem::path file, LumoraImage item,
                                        std::weak_ptr<LoadableCircleIconButton> saveButton);
  // Saves the picture the lightbox shows (the caller checked the
  // permission and put the button to busy): the checkmark, or idle again
  // with a log line when the save fails.
  runtime::Task<void> saveDisplayedPicture(LumoraImage item, ui::Image picture,
                                           std::weak_ptr<LoadableCircleIconButton> saveButton);
  // Saves a tile's picture (the caller checked the permission); a failure
  // is only logged.
  runtime::Task<void> saveImageToPhotos(LumoraImage item, ui::Image picture);

  // Whether a saved post shows the same picture (by image URL; an item
  // without one is never saved).
  static bool isImageSaved(const LumoraImage& item, const std::vector<LumoraPost>& savedPosts);

 private:
  void logSaved(const LumoraImage& item);
  LightboxPhotoSavingServices services_;
};

}  // namespace zorb::imagegen
