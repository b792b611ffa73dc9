// HostedController: a view controller inside a declarative tree, as the
// platform's controller representables put one there. `make` runs once per
// identity; `update` on every evaluation. The controller's view fills the
// space the node is given (it takes all that is offered), and while the
// node is in a window the controller is a child of the nearest controller
// above the host, so it can present and dismiss like any other child.
//
// Lives on the main loop. The node's view owns the controller; leaving the
// tree removes it from its parent.
//
//   Node picker = HostedController([] { return std::make_shared<PickerController>(); });
//   Node screen = Text("Attach").sheet(isPresented, [=] { return picker; });
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/declarative/node.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::ui {

// The view that holds a hosted controller and its view.
class ControllerContainerView : public View {
 public:
  explicit ControllerContainerView(std::shared_ptr<ViewController> controller);
  ~ControllerContainerView() override;
  std::string className() const override { return "ControllerContainerView"; }

  const std::shared_ptr<ViewController>& controller() const { return controller_; }

  void layoutSubviews() override;
  void didMoveToWindow() override;

 private:
  void attach();
  void detach();
  std::shared_ptr<ViewController> controller_;
};

namespace nodes {

Node HostedController(std::function<std::shared_ptr<ViewController>()> make,
                      std::function<void(ViewController&)> update = {});

}  // namespace nodes
}  // namespace zorb::ui
