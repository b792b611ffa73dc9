/*
 * Builds the feedback alert and, on "Ok", passes the typed text to the callback. The text is read
 * back from the window system's record of the alert, found by its position.
 */
#include "app/imagegen/engine/lumora_feedback_popup.h"

#include "app/ui/alert_presenter.h"
#include "platform/ui/views/alert_controller.h"

namespace zorb::imagegen {

void presentLumoraFeedbackPopup(const std::shared_ptr<ui::Window>& window,
                                std::function<void(const std::string& feedback)> recordFeedback) {
  if (!window || !window->rootViewController()) return;
  ui::ViewController* top = appui::AlertPresenter::topMostController(*window);
  if (!top) return;
  auto alert = ui::AlertController::make("Give us feedback on Lumora?", "Let us know your thoughts");
  alert->addTextField("Type your feedback here...");
  alert->addAction({"Cancel", ui::AlertActionStyle::cancel, {}});
  // The alert's record is where its field's text is kept while it shows.
  const std::size_t index = window->system().alerts.size();
  // Weak, so the alert's action does not keep the window alive. The index beside it is taken
  // before presenting: with two alerts recorded it is 2, the next free position.
  std::weak_ptr<ui::Window> weakWindow = window;
  alert->addAction({"Ok", ui::AlertActionStyle::defaultStyle, [weakWindow, index, record = std::move(recordFeedback)] {
                      std::string text;
                      // With the window gone or no such record, the text stays empty and is still
                      // recorded.
                      if (auto w = weakWindow.lock(); w && index < w->system().alerts.size()) {
                        const auto& texts = w->system().alerts[index].textFieldTexts;
                        if (!texts.empty()) text = texts.front();
                      }
                      if (record) record(text);
                    }});
  top->present(alert, true);
}

}  // namespace zorb::imagegen
