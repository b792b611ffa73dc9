// DocumentPickerViewController: the system's document picker, opening the
// person's own files in place (the URLs handed back are those of the files
// where they live, not of copies). Headless it shows nothing of its own: a
// test or tool stands in for the person with `pick` or `cancel`. A pick is
// refused, as the system picker would not allow it, when it is empty, holds
// a file whose type conforms to none of the content types, or holds several
// files without multiple selection. After a pick or a cancel the picker
// tells its delegate and closes itself.
//
// Lives on the main loop. The delegate is held weakly.
//
//   auto picker = std::make_shared<DocumentPickerViewController>(types);
//   picker->delegate = coordinator;
//   controller->present(picker, true);
//   picker->pick({"file:///Users/me/Scan.PDF"});
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/uniform_type.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::ui {

class DocumentPickerViewController;

class DocumentPickerDelegate {
 public:
  virtual ~DocumentPickerDelegate() = default;
  virtual void documentPickerDidPickDocumentsAtURLs(DocumentPickerViewController&, const std::vector<std::string>& urls) {
    (void)urls;
  }
  virtual void documentPickerWasCancelled(DocumentPickerViewController&) {}
};

class DocumentPickerViewController : public ViewController {
 public:
  // A picker for opening documents of `contentTypes` in place.
  explicit DocumentPickerViewController(std::vector<foundation::UniformType> contentTypes)
      : contentTypes_(std::move(contentTypes)) {}
  std::string className() const override { return "DocumentPickerViewController"; }

  const std::vector<foundation::UniformType>& contentTypes() const { return contentTypes_; }
  bool allowsMultipleSelection = false;
  std::weak_ptr<DocumentPickerDelegate> delegate;

  // Whether the picker would let the file at `url` be chosen.
  bool allows(const std::string& url) const;
  // The person picks `urls`; false (and nothing happens) when refused.
  bool pick(const std::vector<std::string>& urls);
  void cancel();

 private:
  std::vector<foundation::UniformType> contentTypes_;
};

}  // namespace zorb::ui
