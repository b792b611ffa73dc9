// AlertController and ActivityViewController: the system's alert (or
// action sheet) and share sheet. Presenting one writes it to the window's
// SystemRecorder instead of showing a view; tests read the record and choose
// an action there, which runs the action's handler.
//
// Lives on the main loop. The records own copies of the actions.
//
//   auto alert = AlertController::make("Delete chat?", "This cannot be undone.");
//   alert->addAction({"Delete", AlertActionStyle::destructive, [&] { remove(); }});
//   alert->addAction({"Cancel", AlertActionStyle::cancel, {}});
//   controller->present(alert, true);
//   window->system().chooseAlertAction(0, "Delete");
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::ui {

class AlertController : public ViewController {
 public:
  static std::shared_ptr<AlertController> make(std::string title, std::string message,
                                               bool actionSheet = false) {
    auto a = std::make_shared<AlertController>();
    a->title = std::move(title);
    a->message = std::move(message);
    a->actionSheet = actionSheet;
    return a;
  }
  std::string className() const override { return "AlertController"; }

  std::string message;
  bool actionSheet = false;
  void addAction(AlertAction action) { actions_.push_back(std::move(action)); }
  // A text field; a secure one never shows what is typed.
  void addTextField(std::string placeholder, bool secure = false) {
    placeholders_.push_back(std::move(placeholder));
    secure_.push_back(secure);
  }
  const std::vector<AlertAction>& actions() const { return actions_; }

 protected:
  bool recordPresentation(Window& window) override;

 private:
  std::vector<AlertAction> actions_;
  std::vector<std::string> placeholders_;
  std::vector<bool> secure_;
};

class ActivityViewController : public ViewController {
 public:
  explicit ActivityViewController(std::vector<std::string> items,
                                  std::vector<std::string> activityNames = {})
      : items_(std::move(items)), activities_(std::move(activityNames)) {}
  std::string className() const override { return "ActivityViewController"; }
  // Called with true when the user shared, false when cancelled.
  std::function<void(bool completed)> completion;
  // Called with the chosen activity type as well (absent when cancelled).
  std::function<void(std::optional<std::string> activityType, bool completed)> completionWithItemsHandler;

 protected:
  bool recordPresentation(Window& window) override;

 private:
  std::vector<std::string> items_;
  std::vector<std::string> activities_;
};

}  // namespace zorb::ui
