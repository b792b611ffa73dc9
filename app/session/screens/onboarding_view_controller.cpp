#include "app/session/screens/onboarding_view_controller.h"

#include "app/session/screens/onboarding_view.h"
#include "app/ui/ignores_keyboard_hosting_controller.h"

namespace zorb::session::screens {

using namespace ui::nodes;

OnboardingViewController::OnboardingViewController(std::shared_ptr<OnboardingContext> context)
    : context_(std::move(context)) {}

void OnboardingViewController::loadView() {
  setView(std::make_shared<ui::View>());
  // The screen's view model lives as long as the screen's host.
  auto viewModel = std::make_shared<OnboardingViewModel>();
  // The keyboard's region is ignored by the host itself (it never avoids
  // the keyboard), so the screen neither moves nor shrinks under it.
  ui::Node root = OnboardingView(context_)
                      .font(ui::Font::preferred(ui::TextStyle::body))
                      .environmentObject(viewModel);
  hosting_ = std::make_shared<appui::IgnoresKeyboardHostingController>(root, true);
  addChild(hosting_);
  ui::View* hosted = hosting_->view();
  // The screen and everything in it draw in dark appearance, whatever the
  // system uses.
  hosted->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark);
  view()->addSubview(hosted->sharedSelf());
  hosted->setFrame(view()->bounds());
  hosted->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  hosting_->didMoveToParent(this);
}

}  // namespace zorb::session::screens
