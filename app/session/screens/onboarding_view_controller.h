// OnboardingViewController: the controller the root view controller shows
// while nobody is signed in. It hosts the onboarding screen across its
// whole view, with body text by default, in dark appearance whatever the
// system uses, and without any reaction to the keyboard; the hosted screen
// follows the controller's view as it resizes.
//
// Lives on the main loop.
//
//   auto onboarding = std::make_shared<OnboardingViewController>(context);
//   window->setRootViewController(onboarding);
#pragma once

#include <memory>

#include "app/session/screens/app_shell_hooks.h"
#include "app/session/screens/onboarding_view_model.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::ui {
class HostingController;
}

namespace zorb::session::screens {

class OnboardingViewController : public ui::ViewController {
 public:
  explicit OnboardingViewController(std::shared_ptr<OnboardingContext> context);
  std::string className() const override { return "OnboardingViewController"; }
  void loadView() override;

  // The hosting controller of the screen; null before the view is loaded.
  ui::HostingController* hostingController() const { return hosting_.get(); }

 private:
  std::shared_ptr<OnboardingContext> context_;
  std::shared_ptr<ui::HostingController> hosting_;
};

}  // namespace zorb::session::screens
