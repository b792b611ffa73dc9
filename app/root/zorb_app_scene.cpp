/*
 * Wires the app's window and root screen to its parts. The first step only collects dependencies
 * and factories in a scene delegate; the window, the root and the image loader are made when their
 * factories are called. Once the delegate has a window, the second step publishes it to the slot
 * the cards use and puts the shared values into its environment. The factories borrow the app by
 * raw pointer, so it must outlive their use.
 */
#include "app/root/zorb_app.h"

#include <memory>

#include "app/root/zorb_app_parts.h"
#include "app/session/screens/onboarding_view_controller.h"
#include "app/session/screens/recoverable_auth_status_view.h"
#include "app/session/zorb_model.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/shell/startup/app_hooks.h"
#include "app/shell/startup/scene_delegate.h"
#include "app/shell/view_model.h"
#include "platform/foundation/notification_center.h"
#include "app/input/keyboard_tracking_view_model.h"
#include "app/ui/alert_presenter.h"
#include "app/ui/app_environment.h"
#include "app/ui/control_menu_host_view_controller.h"
#include "app/ui/file_attachment_view.h"
#include "app/ui/image_loader_pipeline.h"
#include "platform/foundation/json_document.h"
#include "platform/http/url_session.h"
#include "platform/image/image_loader.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/views/main_loop_timeline.h"
#include "platform/ui/views/window.h"

namespace zorb::root {

void ZorbApp::buildScene() {
  Parts& p = *parts_;
  // The view model must exist by now: it is dereferenced here, and its address goes to the
  // delegate and to the root, so the object may not be replaced while either is in use.
  shell::ViewModel& vm = *p.viewModel;
  auto hooks = p.hooks;
  auto model = p.model;
  shell::SceneDependencies sd;
  sd.loop = options_.loop;
  sd.background = p.pool.get();
  sd.viewModel = &vm;
  sd.session = model;
  sd.store = options_.defaults;
  // The window host posts there as its window is hidden and shown again.
  sd.lifecycle = &foundation::NotificationCenter::defaultCenter();
  sd.makeWindow = [this] {
    // A timeline in the options takes precedence. Without one, parts_->timeline is dereferenced
    // and must be set by the time a window is made.
    ui::Timeline& timeline = options_.timeline ? *options_.timeline : *parts_->timeline;
    auto window = ui::Window::make(options_.screen, options_.safeArea, timeline, options_.traits);
    window->setTextMeasurer(options_.textMeasurer);
    return window;
  };
  // Each call builds a new root controller. The screens inside are factories again, which read
  // parts_ when they are called, so onboarding and main may be filled in after buildScene returns.
  sd.makeRoot = [this, &vm, hooks, model] {
    shell::RootDependencies r;
    r.loop = options_.loop;
    r.viewModel = &vm;
    r.session = model;
    r.makeOnboarding = [this] {
      return std::make_shared<session::screens::OnboardingViewController>(parts_->onboarding);
    };
    // Unlike the factories around it, this one makes nothing: it hands out whatever main screen
    // parts_ holds.
    r.makeMainScreen = [this]() -> std::shared_ptr<shell::MainScreen> { return parts_->main; };
    r.makeRecoverableOverlay = [this] {
      auto overlay =
          std::make_shared<ui::HostingController>(session::screens::RecoverableAuthStatusView(parts_->onboarding));
      // Opaque in the system background, as the platform's hosting
      // controllers are: the page lies over everything and hides it.
      overlay->view()->setBackgroundColor(ui::Color::system(ui::SystemColor::systemBackground));
      return overlay;
    };
    r.log = parts_->log;
    r.event = [hooks](const std::string& name) { hooks->event(name, foundation::Json::object()); };
    r.checkGate = [hooks](const std::string& gate) { return hooks->checkGate(gate); };
    r.presentAlert = [this](std::string title, std::string message, std::vector<ui::AlertAction> actions) {
      // Must come before the presenter call, which moves title and message away; in the other
      // order this would send moved-from strings.
      alerts.send({title, message});
      parts_->alerts->presentAlert(std::move(title), std::move(message), std::move(actions));
    };
    return std::make_shared<shell::RootViewController>(r);
  };
  // Looked up at each call and lent as raw pointers: ownership stays with parts_.
  sd.links = [this] { return parts_->links.get(); };
  sd.notifications = [this] { return parts_->notifications.get(); };
  // Needs parts_->pool when it is called. It has to run before finishSceneConnection for the
  // window to receive this loader; the reply renderer's getter finds it whenever it is made.
  sd.configureImagePipeline = [this] {
    parts_->images = std::make_shared<image::ImageLoader>(
        image::ImageLoaderConfiguration{.diskFolder = options_.home->caches() / "images"}, http::UrlSession::shared(),
        *parts_->pool);
  };
  sd.temporaryFolder = options_.home->temporary();
  sd.tips = &p.tips;
  sd.adNetwork = &p.adNetwork;
  sd.log = p.log;
  p.scene = std::make_unique<shell::SceneDelegate>(sd);
}

void ZorbApp::finishSceneConnection() {
  Parts& p = *parts_;
  // What the app's shared views find in their environment on every screen
  // of its window: the image pipeline, the gate check and the folder of the
  // attachment previews.
  const std::shared_ptr<ui::Window>& window = p.scene->window();
  // buildScene must have run, since p.scene is dereferenced above. Without a window the slot and
  // the environment stay as they were. With one, the assignment below fills the slot that
  // usersCardActions reads, and from then on the users card can open links.
  if (!window) return;
  *p.window = window;
  p.keyboardTracking = std::make_shared<input::KeyboardTrackingViewModel>(*window);
  // Skipped while there is no loader, which is the case if configureImagePipeline has not run.
  if (p.images) window->setEnvironmentValue(appui::AppEnvironment::imagePipeline().name, appui::makeImagePipeline(*p.images));
  // Wrapping the closure in std::function gives the value a type that can be named where it is
  // read. It captures the hooks themselves, not the app.
  window->setEnvironmentValue(appui::AppEnvironment::featureGate().name,
                              std::function<bool(const std::string&)>(
                                  [hooks = p.hooks](const std::string& gate) { return hooks->checkGate(gate); }));
  window->setEnvironmentValue(appui::attachmentTemporaryFolderKey().name, options_.home->temporary());
  shareAppEnvironment(*window);
}

// Depends on parts_ alone and not on the scene, so it works for whichever window it is given.
void ZorbApp::shareAppEnvironment(ui::Window& window) const {
  window.setEnvironmentValue(appui::ControlMenuEnvironment::controlMenuHost().name, parts_->controlMenus);
}

}  // namespace zorb::root
