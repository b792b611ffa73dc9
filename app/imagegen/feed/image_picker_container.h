// ImagePickerContainer: the screen in which the user picks photos to
// upload: the photo picker limited to images, single selection at first,
// and, with the multi-upload gate on, a "Select" button that switches to up
// to ten photos (for good). The chosen photos are loaded as pictures and
// handed over once, with their photo-library identifiers, in the order
// their loads finished; photos that do not load are left out.
//
// Threading: main loop; picture loads run on the pool. Ownership: lives
// while presented; the presenter sets the callbacks.
//
//   ImagePickerContainer picker(loop, pool, services);
//   picker.onPickedImages = [&](auto items) { ... };
//   picker.didFinishPicking({"<id>/L0/001"});
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/main_loop.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/core/image.h"

namespace zorb::imagegen {

class ImagePickerContainer {
 public:
  static constexpr int kMultipleSelectionLimit = 10;

  struct Services {
    // The gate "ios_lumora_allow_multi_upload".
    std::function<bool()> allowMultiUpload;
    // Loads one library photo (on the pool); none when it cannot.
    std::function<std::optional<ui::Image>(const std::string& identifier)> loadImage;
    std::function<void()> dismiss;
  };

  ImagePickerContainer(runtime::MainLoop& loop, runtime::ThreadPool& pool, Services services);

  std::function<void(std::vector<std::pair<std::string, ui::Image>>)> onPickedImages;
  std::function<void()> onCancel;

  // Builds the screen: the picker and, with the gate on, "Select".
  void viewDidLoad();
  void selectOverlayTapped();
  void closeTapped();
  // The picker's result (identifiers of the chosen photos; empty: cancel).
  void didFinishPicking(const std::vector<std::string>& identifiers);

  int selectionLimit() const { return selectionLimit_; }
  bool showsSelectButton() const { return showsSelectButton_; }

 private:
  runtime::MainLoop& loop_;
  runtime::ThreadPool& pool_;
  Services services_;
  int selectionLimit_ = 1;
  bool showsSelectButton_ = false;
  bool picked_ = false;
  std::shared_ptr<ImagePickerContainer*> self_;
};

}  // namespace zorb::imagegen
