// ControllableContentViewController: a container whose hosted controller its
// owner attaches and releases on demand; `isEnabled` says whether attaching
// is allowed at all. It adds no behaviour of its own (the chat screen uses
// it for the companions page).
//
// Main loop only.
//
//   auto page = std::make_shared<ControllableContentViewController>(companions, true);
//   if (page->isEnabled && !page->isAttached()) page->attach();
#pragma once

#include <memory>
#include <string>

#include "platform/ui/views/view_controller.h"

namespace zorb::conversation {

class ControllableContentViewController : public ui::ViewController {
 public:
  ControllableContentViewController(std::shared_ptr<ui::ViewController> controller, bool isEnabled);
  std::string className() const override { return "ControllableContentViewController"; }

  const std::shared_ptr<ui::ViewController> controller;
  bool isEnabled;

  // The hosted controller is this container's child.
  bool isAttached() const { return controller->parent() == this; }
  // Adds the hosted controller as child, its view filling this one's.
  void attach();
  // Removes the hosted controller and its view; nothing when not attached.
  void detach();
};

}  // namespace zorb::conversation
