/*
 * Keeps a hosted controller's parent in step with the window its container view is in. The
 * controller's view becomes a subview at construction; entering a window attaches the controller
 * to the nearest one above, and leaving the window or being destroyed detaches it.
 */
#include "platform/ui/declarative/hosted_controller.h"

#include "platform/ui/views/window.h"

namespace zorb::ui {

ControllerContainerView::ControllerContainerView(std::shared_ptr<ViewController> controller)
    : controller_(std::move(controller)) {
  if (controller_) addSubview(controller_->viewShared());
}

// Detaching twice is harmless, as detach returns early once the controller has no parent.
ControllerContainerView::~ControllerContainerView() { detach(); }

void ControllerContainerView::layoutSubviews() {
  View::layoutSubviews();
  if (controller_ && controller_->isViewLoaded()) controller_->view()->setFrame(bounds());
}

void ControllerContainerView::didMoveToWindow() {
  View::didMoveToWindow();
  if (window()) {
    attach();
  } else {
    detach();
  }
}

void ControllerContainerView::attach() {
  if (!controller_ || controller_->parent()) return;
  ViewController* parent = nullptr;
  // The search starts above this view and stops at the first controller found. With none, the
  // controller stays without a parent until a later move to a window tries again.
  for (View* v = superview(); v && !parent; v = v->superview()) parent = v->viewController();
  if (!parent) return;
  parent->addChild(controller_);
  controller_->didMoveToParent(parent);
}

void ControllerContainerView::detach() {
  if (!controller_ || !controller_->parent()) return;
  // Told before the removal, while the parent is still set; attach mirrors this by notifying after
  // the child is added.
  controller_->willMoveToParent(nullptr);
  controller_->removeFromParent();
}

namespace nodes {

Node HostedController(std::function<std::shared_ptr<ViewController>()> make,
                      std::function<void(ViewController&)> update) {
  return Hosted([make = std::move(make)] { return std::make_shared<ControllerContainerView>(make()); },
                [update = std::move(update)](View& v) {
                  auto& container = static_cast<ControllerContainerView&>(v);
                  // If make returned null, the container stays empty and update is skipped.
                  if (update && container.controller()) update(*container.controller());
                });
}

}  // namespace nodes
}  // namespace zorb::ui
