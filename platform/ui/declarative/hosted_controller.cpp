#include "platform/ui/declarative/hosted_controller.h"

namespace zorb::ui {

ControllerContainerView::ControllerContainerView(std::shared_ptr<ViewController> controller)
    : controller_(std::move(controller)) {
  View* root = controller_->view();
  root->autoresizingMask = Autoresizing::flexibleWidth | Autoresizing::flexibleHeight;
  addSubview(controller_->viewShared());
}

void ControllerContainerView::layoutSubviews() {
  View::layoutSubviews();
  View* root = controller_->view();
  if (root->frame() != bounds()) root->setFrame(bounds());
}

namespace nodes {

Node HostedController(std::function<std::shared_ptr<ViewController>()> make,
                      std::function<void(ViewController&)> update) {
  return Hosted([make] { return std::make_shared<ControllerContainerView>(make()); },
                [update](View& v) {
                  if (update) update(static_cast<ControllerContainerView&>(v).controller());
                });
}

}  // namespace nodes

}  // namespace zorb::ui
