/*
 * Moves one hosted controller in and out of this container, using the parent link as the only
 * record of whether it is attached.
 */
#include "app/conversation/container/controllable_content_view_controller.h"

#include <utility>

#include "platform/ui/views/view.h"

namespace zorb::conversation {

ControllableContentViewController::ControllableContentViewController(std::shared_ptr<ui::ViewController> hosted,
                                                                     bool enabled)
    : controller(std::move(hosted)), isEnabled(enabled) {}

// A repeated call changes nothing. `isEnabled` is not consulted here, so the caller checks it
// first.
void ControllableContentViewController::attach() {
  if (isAttached()) return;
  addChild(controller);
  auto content = controller->viewShared();
  content->setFrame(view()->bounds());
  content->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  view()->addSubview(content);
  controller->didMoveToParent(this);
}

void ControllableContentViewController::detach() {
  if (!isAttached()) return;
  // The parent link goes last, since `isAttached` reads it.
  controller->willMoveToParent(nullptr);
  controller->view()->removeFromSuperview();
  controller->removeFromParent();
}

}  // namespace zorb::conversation
