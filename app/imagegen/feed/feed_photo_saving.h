// FeedPhotoSaving: a feed tile's "Download": the picture goes into the
// photo library when add-only access is granted, limited or not yet asked
// for (the system then asks); a refusal is explained in an alert that
// leads to the app's settings. Success shows the "Image saved to Photos"
// toast; a failure is logged.
//
// Threading: main loop; each save is a task there with its own saver.
// Ownership: the feed screen owns it; saves still running when it goes are
// cancelled with it.
//
//   saving.saveImageToPhotos(item, picture);
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/imagegen/feed/image_saver.h"
#include "app/models/imagegen/lumora_image.h"
#include "app/models/imagegen/lumora_toast_message.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"

namespace zorb::imagegen {

class FeedPhotoSaving {
 public:
  // An alert to present: title, message and its buttons, the first with
  // the default style, the last the cancel button.
  struct Alert {
    std::string title;
    std::string message;
    struct Button {
      std::string title;
      bool isCancel = false;
      std::function<void()> action;
    };
    std::vector<Button> buttons;
  };

  struct Services {
    runtime::ThreadPool* pool = nullptr;
    photos::PhotoLibrary* library = nullptr;
    std::function<void(std::string name, std::map<std::string, std::optional<std::string>> properties)> record;
    std::function<void(const LumoraToastMessage&)> showErrorMessage;
    std::function<void(Alert)> presentAlert;
    // Opens the app's page in the system settings.
    std::function<void()> openSettings;
    // App log at the error level.
    std::function<void(std::string_view)> logError;
  };

  FeedPhotoSaving(runtime::MainLoop& loop, Services services);

  void saveImageToPhotos(const LumoraImage& item, ui::Image picture);

 private:
  runtime::Task<void> save(LumoraImage item, ui::Image picture);

  runtime::MainLoop& loop_;
  Services services_;
  std::vector<runtime::TaskHandle<void>> saves_;
};

}  // namespace zorb::imagegen
