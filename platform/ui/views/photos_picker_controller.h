// PhotosPickerController: the system's photo library picker, which hands
// back library items by their identifiers (their data is loaded later, by
// whoever needs it). Headless a test or tool stands in for the person with
// `pick`; an empty pick is a cancel. The picker closes itself afterwards.
//
// Lives on the main loop.
//
//   auto photos = std::make_shared<PhotosPickerController>();
//   photos->didFinishPicking = [&](const std::vector<std::string>& ids) { ... };
//   photos->pick({"IMG_0001"});
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/views/view_controller.h"

namespace zorb::ui {

class PhotosPickerController : public ViewController {
 public:
  enum class Filter { images, videos, any };
  std::string className() const override { return "PhotosPickerController"; }

  Filter filter = Filter::images;
  int selectionLimit = 1;
  std::function<void(const std::vector<std::string>& itemIdentifiers)> didFinishPicking;

  // The person picks items (at most `selectionLimit` are kept) or none.
  void pick(std::vector<std::string> itemIdentifiers) {
    auto keep = shared_from_this();
    if (selectionLimit > 0 && itemIdentifiers.size() > static_cast<std::size_t>(selectionLimit)) {
      itemIdentifiers.resize(static_cast<std::size_t>(selectionLimit));
    }
    if (didFinishPicking) didFinishPicking(itemIdentifiers);
    dismiss(true);
  }
};

}  // namespace zorb::ui
