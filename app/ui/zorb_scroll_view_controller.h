// ZorbScrollViewController: hosts the conversation transcript in a scroll
// view whose content size it controls. A container view defines the
// scrollable height and follows the measured content (or the minimum height
// that lets an aligned item reach the top, and never less than the visible
// height); the hosted content view grows in steps of the options'
// granularity and never shrinks between resets, so a streaming reply does
// not resize the hosted view for every token. The keyboard and the toolbar
// inset the bottom of the content.
//
// Lives on the main loop. Holds its model strongly and its hosted
// controller as a child; keyboard changes are followed only when a keyboard
// publisher is given at creation.
//
//   auto model = ZorbScrollViewModel::make({}, loop);
//   auto controller = std::make_shared<ZorbScrollViewController>(model, transcript, keyboardInfo);
//   window->setRootViewController(controller);
#pragma once

#include <memory>
#include <optional>

#include "app/ui/zorb_scroll_view_model.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {

class ZorbScrollViewController : public ui::ViewController {
 public:
  ZorbScrollViewController(std::shared_ptr<ZorbScrollViewModel> model,
                           std::shared_ptr<ui::ViewController> hostingController,
                           std::optional<runtime::Publisher<ui::KeyboardNotification>> keyboardInfo = std::nullopt);
  ~ZorbScrollViewController() override;
  std::string className() const override { return "ZorbScrollViewController"; }

  const std::shared_ptr<ZorbScrollViewModel>& zorbScrollViewModel() const { return model_; }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  ui::View& contentContainerView() const { return *container_; }
  ui::View& contentView() const { return *content_; }
  // Current container height (defines the scroll view's content size).
  double contentContainerHeight() const { return containerHeight_; }
  // Current height of the hosted content view.
  double contentHeight() const { return contentHeight_; }
  double keyboardHeight() const { return keyboardHeight_; }

  // Applies a measured content height (ignored unless positive); the
  // container follows only when `updateContainer` is set.
  void updateContentHeights(std::optional<double> contentMinimumHeight, bool updateContainer,
                            double contentHeight);
  void handleKeyboardChange(const ui::KeyboardNotification& info);

  void loadView() override;
  void viewDidLayoutSubviews() override;
  void viewSafeAreaInsetsDidChange() override;

 private:
  void handleResetSizes();
  void handleToolbarSizeChange(ui::Size size);
  void updateWithCurrentValues();
  void layoutContent();
  void animateWithKeyboard(const ui::KeyboardNotification& info, const std::function<void()>& changes);

  std::shared_ptr<ZorbScrollViewModel> model_;
  std::shared_ptr<ui::ViewController> hosting_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::View> container_;
  std::shared_ptr<ui::View> content_;
  double containerHeight_ = 1000;
  double contentHeight_;
  double keyboardHeight_ = 0;
  bool resetting_ = false;
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::appui
