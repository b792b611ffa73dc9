// AlertPresenter: the alerts and the share sheet any screen can show without
// holding a view controller. Alerts go on the top-most controller of the
// app window (the root, then whatever it presents, and so on); the share
// sheet goes on the window's top view controller, anchored at the centre of
// that controller's view on tablets, with no arrow. Without a window or a
// root controller nothing is shown.
//
// `presentErrorAlert` and `presentAlert` may be called from any thread: the
// alert is presented in a job on the main loop. Everything else runs on the
// main loop. Holds the main executor and a reader of the app window (the
// app-wide window model's weak reference), both borrowed.
//
//   AlertPresenter alerts(mainLoop, [&] { return windowModel.window(); });
//   alerts.presentErrorAlert("Could not rename the chat.");
//   alerts.presentShareSheet({"https://zorb.app/share/1"}, [](const std::string& type) { log(type); });
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/executor.h"
#include "platform/ui/core/image.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {

class AlertPresenter {
 public:
  using WindowReader = std::function<std::shared_ptr<ui::Window>()>;

  AlertPresenter(runtime::Executor& main, WindowReader window);

  // "Error" with `message` and one "Ok" that only closes it.
  void presentErrorAlert(std::string message) const;
  // `title`, the message when there is one, and the actions in order.
  void presentAlert(std::string title, std::optional<std::string> message, std::vector<ui::AlertAction> actions) const;
  // Presents `controller`, animated, on the top-most controller (main loop).
  void presentTopMost(std::shared_ptr<ui::ViewController> controller) const;
  // The system share sheet with `items`; `completion` gets the chosen
  // activity type when the user completed one (never on cancel). Main loop.
  void presentShareSheet(std::vector<std::string> items,
                         std::function<void(const std::string& activityType)> completion = {}) const;

  // The root, then whatever each controller presents, to the last.
  static ui::ViewController* topMostController(ui::Window& window);

 private:
  runtime::Executor& main_;
  WindowReader window_;
};

// A shared link with a title and an icon for the sheet's preview. The item
// shared for every activity is the URL itself.
class URLWithImagePreviewItemSource {
 public:
  struct LinkMetadata {
    std::string url;
    ui::Image icon;
    std::string title;
  };

  URLWithImagePreviewItemSource(std::string url, ui::Image image, std::string title)
      : url_(std::move(url)), image_(std::move(image)), title_(std::move(title)) {}

  const std::string& placeholderItem() const { return url_; }
  const std::string& item(const std::string& activityType) const {
    (void)activityType;
    return url_;
  }
  LinkMetadata linkMetadata() const { return {url_, image_, title_}; }

 private:
  std::string url_;
  ui::Image image_;
  std::string title_;
};

}  // namespace zorb::appui
