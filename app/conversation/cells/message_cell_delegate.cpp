#include "app/conversation/cells/message_cell_delegate.h"

#include "platform/ui/views/view_controller.h"

namespace zorb::conversation {

void presentAsSheet(ui::ViewController& presenter, std::shared_ptr<ui::ViewController> controller) {
  controller->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
  ui::SheetPresentation& sheet = controller->sheetPresentationController();
  sheet.detents = {ui::SheetDetent::medium(), ui::SheetDetent::large()};
  sheet.prefersGrabberVisible = true;
  presenter.present(std::move(controller), true);
}

}  // namespace zorb::conversation
