#include "platform/ui/views/alert_controller.h"

#include "platform/ui/views/window.h"

namespace zorb::ui {

bool AlertController::recordPresentation(Window& window) {
  AlertRecord record;
  record.title = title;
  record.message = message;
  record.actionSheet = actionSheet;
  record.actions = actions_;
  record.textFieldPlaceholders = placeholders_;
  record.textFieldSecure = secure_;
  window.system().alerts.push_back(std::move(record));
  return true;
}

bool ActivityViewController::recordPresentation(Window& window) {
  ShareRecord record;
  record.items = items_;
  record.activityNames = activities_;
  record.completion = completion;
  record.activityCompletion = completionWithItemsHandler;
  const PopoverPresentation& popover = popoverPresentationController();
  if (popover.sourceView) {
    record.popoverSourceRect = popover.sourceRect;
    record.popoverHasArrow = popover.permittedArrowDirections != 0;
  }
  window.system().shares.push_back(std::move(record));
  return true;
}

}  // namespace zorb::ui
