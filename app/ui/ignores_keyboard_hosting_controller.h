// IgnoresKeyboardHostingController: a hosting controller whose content can
// be told to keep its geometry while the keyboard shows. With
// `ignoresKeyboard` false its host lays the content out above the keyboard,
// as hosts of declarative content do; with true it does not react to the
// keyboard at all, so a root view that draws its own keyboard handling (or
// none) neither moves nor shrinks.
//
// Lives on the main loop, like every controller.
//
//   auto controller = std::make_shared<IgnoresKeyboardHostingController>(overlay, true);
#pragma once

#include "platform/ui/declarative/hosting_view.h"

namespace zorb::appui {

class IgnoresKeyboardHostingController : public ui::HostingController {
 public:
  IgnoresKeyboardHostingController(ui::Node rootView, bool ignoresKeyboard)
      : ui::HostingController(std::move(rootView)), ignoresKeyboard_(ignoresKeyboard) {}
  std::string className() const override { return "IgnoresKeyboardHostingController"; }

  bool ignoresKeyboard() const { return ignoresKeyboard_; }
  void loadView() override {
    ui::HostingController::loadView();
    hostingView().setAvoidsKeyboard(!ignoresKeyboard_);
  }

 private:
  bool ignoresKeyboard_;
};

}  // namespace zorb::appui
