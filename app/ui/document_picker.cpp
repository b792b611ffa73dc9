#include "app/ui/document_picker.h"

#include "platform/ui/declarative/hosted_controller.h"

namespace zorb::appui {

using namespace ui::nodes;

void DocumentPickerViewController::Coordinator::documentPickerDidPickDocumentsAtURLs(
    ui::DocumentPickerViewController&, const std::vector<std::string>& urls) {
  if (onPickerResult_) onPickerResult_(urls);
}

std::shared_ptr<DocumentPickerViewController::Coordinator> DocumentPickerViewController::makeCoordinator() const {
  return std::make_shared<Coordinator>(onPickerResult);
}

std::shared_ptr<ui::DocumentPickerViewController> DocumentPickerViewController::makeController(
    const std::shared_ptr<Coordinator>& coordinator) const {
  auto picker = std::make_shared<ui::DocumentPickerViewController>(contentTypes);  // opens in place
  picker->allowsMultipleSelection = allowsMultipleSelection;
  picker->delegate = coordinator;
  return picker;
}

ui::Node DocumentPickerViewController::node() const {
  // Made once per identity; the node keeps the coordinator alive with it.
  auto coordinator = makeCoordinator();
  auto self = *this;
  return HostedController([self, coordinator] { return self.makeController(coordinator); },
                          [coordinator](ui::ViewController&) {});  // updates change nothing
}

ui::Node documentPicker(ui::Node content, DocumentPicker picker) {
  DocumentPickerViewController representable{picker.contentTypes, picker.allowsMultipleSelection,
                                             picker.onPickerResult};
  return content.sheet(picker.isPresented, [representable] { return representable.node(); });
}

}  // namespace zorb::appui
