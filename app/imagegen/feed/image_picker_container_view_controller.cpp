/*
 * Puts the system photo picker on screen and leaves the decisions to an ImagePickerContainer,
 * which it owns. viewDidLoad reads the selection limit and the button's visibility from the
 * container and forwards the picker's result to it. Tapping "Select" changes the container first
 * and then copies the new limit to the picker.
 */
#include "app/imagegen/feed/image_picker_container_view_controller.h"

#include <utility>

#include "app/ui/kit/zb_button.h"
#include "platform/ui/core/font.h"

namespace zorb::imagegen {

std::shared_ptr<ImagePickerContainerViewController> ImagePickerContainerViewController::make(
    runtime::MainLoop& loop, runtime::ThreadPool& pool, ImagePickerContainer::Services services) {
  auto screen = std::shared_ptr<ImagePickerContainerViewController>(new ImagePickerContainerViewController());
  if (!services.dismiss) {
    // The container stores this closure and the screen owns the container, so a strong pointer
    // would keep the screen alive through itself.
    std::weak_ptr<ImagePickerContainerViewController> weak = screen;
    services.dismiss = [weak] {
      if (auto self = weak.lock(); self && self->presentingViewController()) self->dismiss(true);
    };
  }
  // Comes after the default dismiss is filled in, because services is moved away here.
  screen->container_ = std::make_unique<ImagePickerContainer>(loop, pool, std::move(services));
  return screen;
}

ImagePickerContainerViewController::~ImagePickerContainerViewController() = default;

void ImagePickerContainerViewController::viewDidLoad() {
  view()->setBackgroundColor(ui::Color::system(ui::SystemColor::systemBackground));
  title = "Photos";
  // Must run before the picker is set up: it sets the limit and the button flag read below.
  container_->viewDidLoad();

  picker_ = std::make_shared<ui::PhotosPickerController>();
  picker_->filter = ui::PhotosPickerController::Filter::images;
  picker_->selectionLimit = container_->selectionLimit();
  ImagePickerContainer* container = container_.get();
  picker_->didFinishPicking = [container](const std::vector<std::string>& ids) { container->didFinishPicking(ids); };
  addChild(picker_);
  auto pickerView = picker_->viewShared();
  pickerView->setFrame(view()->bounds());
  pickerView->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  view()->addSubview(pickerView);
  picker_->didMoveToParent(this);

  if (!container_->showsSelectButton()) return;
  select_ = std::make_shared<appui::ZBButton>();
  select_->setTitle(std::string("Select"));
  select_->titleLabel().setFont(ui::Font::preferred(ui::TextStyle::body));
  select_->setAccessibilityIdentifier("imagePicker.select");
  // Weak because the screen owns the button that holds this action.
  std::weak_ptr<ImagePickerContainerViewController> weak =
      std::static_pointer_cast<ImagePickerContainerViewController>(shared_from_this());
  select_->addAction(ui::ControlEvent::touchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->selectTapped();
  });
  view()->addSubview(select_);
}

void ImagePickerContainerViewController::viewDidLayoutSubviews() {
  if (!select_) return;
  const ui::EdgeInsets safe = view()->safeAreaInsets();
  // The huge limits let the button report its natural size.
  const ui::Size size = select_->sizeThatFits({1e6, 1e6});
  // Aligned to the right: with a width of 390, no right inset and a button 50 wide, x is 340 minus
  // kSelectInset.
  select_->setFrame({view()->bounds().width() - safe.right - kSelectInset - size.width, safe.top + kSelectInset,
                     size.width, size.height});
}

// The button is removed for good; once select_ is empty, viewDidLayoutSubviews returns at once.
void ImagePickerContainerViewController::selectTapped() {
  container_->selectOverlayTapped();
  if (picker_) picker_->selectionLimit = container_->selectionLimit();
  if (select_) select_->removeFromSuperview();
  select_.reset();
}

}  // namespace zorb::imagegen
