#include "app/ui/error_alert.h"

#include "platform/ui/views/alert_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {

void presentErrorAlert(ui::Window* window, const std::string& message) {
  if (!window || !window->rootViewController()) return;
  auto alert = ui::AlertController::make("Error", message);
  alert->addAction({"Ok", ui::AlertActionStyle::defaultStyle, {}});
  window->topViewController()->present(alert, true);
}

}  // namespace zorb::appui
