// DocumentPicker: shows the system document picker in a sheet while
// `isPresented` is true and reports the documents the person picks. The
// picker opens the files where they live (no copies), so the URLs carry
// the person's own files; whoever reads them takes care of access. A
// cancelled pick reports nothing. The picker keeps the types and selection
// mode it was made with while it is open; closing it (after a pick or a
// cancel) sets the binding back to false.
//
// DocumentPickerViewController is the picker as a node: the system
// controller made once, with a coordinator as its delegate that hands the
// picked URLs, in the picker's order, to `onPickerResult`.
//
// Declarative nodes; built and run on the main loop.
//
//   Node tile = documentPicker(tileContent, {.isPresented = isPresented.binding(),
//       .contentTypes = types, .onPickerResult = [&](auto urls) { attach(urls.front()); }});
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/uniform_type.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/document_picker_view_controller.h"

namespace zorb::appui {

using PickerResult = std::function<void(const std::vector<std::string>& urls)>;

struct DocumentPicker {
  ui::Binding<bool> isPresented;
  std::vector<foundation::UniformType> contentTypes;
  bool allowsMultipleSelection = false;
  PickerResult onPickerResult;
};

// `content` with the picker's sheet attached.
ui::Node documentPicker(ui::Node content, DocumentPicker picker);

struct DocumentPickerViewController {
  // The picker's delegate: reports picks, not cancels.
  class Coordinator : public ui::DocumentPickerDelegate {
   public:
    explicit Coordinator(PickerResult onPickerResult) : onPickerResult_(std::move(onPickerResult)) {}
    void documentPickerDidPickDocumentsAtURLs(ui::DocumentPickerViewController&,
                                              const std::vector<std::string>& urls) override;

   private:
    PickerResult onPickerResult_;
  };

  std::vector<foundation::UniformType> contentTypes;
  bool allowsMultipleSelection = false;
  PickerResult onPickerResult;

  std::shared_ptr<Coordinator> makeCoordinator() const;
  std::shared_ptr<ui::DocumentPickerViewController> makeController(const std::shared_ptr<Coordinator>& coordinator) const;
  ui::Node node() const;
};

}  // namespace zorb::appui
