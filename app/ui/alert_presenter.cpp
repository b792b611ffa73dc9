/*
 * Shows alerts and the share sheet by looking up the app window at the moment of presenting. The
 * two alert functions post a job that ends in presentOnTopMost, as presentTopMost does directly;
 * the share sheet takes its own path through the window's top view controller. If the lookup finds
 * nothing, the request is dropped, not queued.
 */
#include "app/ui/alert_presenter.h"

#include "platform/ui/views/alert_controller.h"

namespace zorb::appui {

AlertPresenter::AlertPresenter(runtime::Executor& main, WindowReader window)
    : main_(main), window_(std::move(window)) {}

ui::ViewController* AlertPresenter::topMostController(ui::Window& window) {
  ui::ViewController* current = window.rootViewController();
  while (current && current->presentedViewController()) current = current->presentedViewController();
  return current;
}

namespace {
// Jobs hold the window reader, not the presenter, which may be gone first.
void presentOnTopMost(const AlertPresenter::WindowReader& reader, std::shared_ptr<ui::ViewController> controller) {
  auto window = reader ? reader() : nullptr;
  // The local shared pointer keeps the window alive while its controllers are walked and the new
  // one is presented.
  if (!window) return;
  if (ui::ViewController* top = AlertPresenter::topMostController(*window)) top->present(std::move(controller), true);
}
}  // namespace

void AlertPresenter::presentTopMost(std::shared_ptr<ui::ViewController> controller) const {
  presentOnTopMost(window_, std::move(controller));
}

void AlertPresenter::presentErrorAlert(std::string message) const {
  main_.post([reader = window_, message = std::move(message)] {
    // The alert is built inside the job, so the calling thread only moves the message.
    auto alert = ui::AlertController::make("Error", message);
    alert->addAction({"Ok", ui::AlertActionStyle::defaultStyle, [] {}});
    presentOnTopMost(reader, alert);
  });
}

void AlertPresenter::presentAlert(std::string title, std::optional<std::string> message,
                                  std::vector<ui::AlertAction> actions) const {
  auto alert = ui::AlertController::make(std::move(title), message.value_or(""));
  for (auto& action : actions) alert->addAction(std::move(action));
  // Here the alert is complete before posting; the job shares ownership of it, which keeps it
  // alive until it is presented.
  main_.post([reader = window_, alert] { presentOnTopMost(reader, alert); });
}

void AlertPresenter::presentShareSheet(std::vector<std::string> items,
                                       std::function<void(const std::string&)> completion) const {
  auto sheet = std::make_shared<ui::ActivityViewController>(std::move(items));
  sheet->completionWithItemsHandler = [completion](std::optional<std::string> activityType, bool completed) {
    // The callback may be empty, and a completed share without an activity type is not reported.
    if (completed && activityType && completion) completion(*activityType);
  };
  auto window = window_ ? window_() : nullptr;
  if (!window) return;
  ui::ViewController* top = window->topViewController();
  if (!top) return;
  if (window->windowTraits().userInterfaceIdiom == ui::UserInterfaceIdiom::pad) {
    auto& popover = sheet->popoverPresentationController();
    ui::View* view = top->view();
    popover.sourceView = view;
    // A zero-sized rectangle at the centre: bounds of 800 by 600 starting at the origin give the
    // point (400, 300).
    popover.sourceRect = {view->bounds().midX(), view->bounds().midY(), 0, 0};
    popover.permittedArrowDirections = 0;
  }
  top->present(sheet, true);
}

}  // namespace zorb::appui
