// ImagePickerContainerViewController: the screen of ImagePickerContainer:
// the system photo picker (images only, one photo at first) filling it over
// the system background, titled "Photos", and, with the multi-upload gate
// on, a "Select" button 12 points inside the safe area's top trailing
// corner that switches the picker to up to ten photos and goes away.
//
// Main loop only. The presenter owns it while it is presented; it closes
// itself once the picker answers.
//
//   auto picker = ImagePickerContainerViewController::make(loop, pool, services);
//   picker->container().onPickedImages = [&](auto items) { ... };
//   feed->present(picker, true);
#pragma once

#include <memory>
#include <string>

#include "app/imagegen/feed/image_picker_container.h"
#include "platform/ui/views/photos_picker_controller.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::appui {
class ZBButton;
}

namespace zorb::imagegen {

class ImagePickerContainerViewController : public ui::ViewController {
 public:
  static constexpr double kSelectInset = 12;

  // `services.dismiss` may stay empty: the screen then dismisses itself.
  static std::shared_ptr<ImagePickerContainerViewController> make(runtime::MainLoop& loop, runtime::ThreadPool& pool,
                                                                  ImagePickerContainer::Services services);
  ~ImagePickerContainerViewController() override;
  std::string className() const override { return "ImagePickerContainerViewController"; }

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  ImagePickerContainer& container() { return *container_; }
  const std::shared_ptr<ui::PhotosPickerController>& picker() const { return picker_; }
  // The "Select" button while it shows.
  const std::shared_ptr<appui::ZBButton>& selectOverlayButton() const { return select_; }

 private:
  ImagePickerContainerViewController() = default;
  void selectTapped();

  std::unique_ptr<ImagePickerContainer> container_;
  std::shared_ptr<ui::PhotosPickerController> picker_;
  std::shared_ptr<appui::ZBButton> select_;
};

}  // namespace zorb::imagegen
