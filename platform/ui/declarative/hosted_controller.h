// HostedController: a view controller of the retained tree inside a
// declarative tree (the platform's view-controller representable). The
// controller is made once, when the node first appears, and kept for as long
// as the node stays; its root view fills the node's frame, and its life
// (load, appear, layout) runs as its view enters the window. `update` runs
// on every evaluation with the controller.
//
// Built on the main loop; the host owns the container view, which owns the
// controller.
//
//   Node page = HostedController([image] { return std::make_shared<ImageScrollViewController>(image); },
//                                [image](ViewController& c) { static_cast<ImageScrollViewController&>(c).show(image); });
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/declarative/node.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::ui {

// The view a HostedController node makes: it owns the controller and keeps
// the controller's root view at its bounds.
class ControllerContainerView : public View {
 public:
  explicit ControllerContainerView(std::shared_ptr<ViewController> controller);
  std::string className() const override { return "ControllerContainerView"; }
  ViewController& controller() const { return *controller_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ViewController> controller_;
};

namespace nodes {

Node HostedController(std::function<std::shared_ptr<ViewController>()> make,
                      std::function<void(ViewController&)> update = {});

}  // namespace nodes

}  // namespace zorb::ui
