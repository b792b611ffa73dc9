#include "app/root/main_screen_parts.h"

#include <chrono>

#include "app/session/zorb_model.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/shell/main/main_view_model.h"
#include "app/chat/user/companion_settings.h"
#include "app/shell/settings/settings_app_context.h"
#include "app/shell/settings/zorb_environment_view.h"
#include "app/root/image_engine.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/views/window.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/views/alert_controller.h"

namespace zorb::root {

// The settings sheet over the main screen, its pages filled from the app's
// session, user manager, flags and the main screen's hooks.
void presentSettingsSheet(const AppMainScreenParts& parts, std::shared_ptr<session::ZorbModel> session,
                          std::shared_ptr<shell::MainScreenController> screen) {
  if (!screen) return;
  auto vm = screen->mainViewModel();
  shell::settings::SettingsAppParts p;
  p.loop = parts.loop;
  p.session = session;
  p.userManager = vm->userManager();
  p.flags = parts.flags;
  p.event = parts.event;
  p.log = parts.log;
  std::weak_ptr<shell::MainScreenController> weak = screen;
  auto store = vm->conversationsManager();
  if (store) {
    p.reloadConversations = [store]() -> runtime::Task<void> { co_await store->history().reloadConversations(30); };
    // The sidebar's list empties at once and stays empty when the server
    // refuses.
    p.deleteAllConversations = [store] { return store->history().softDeleteAllConversations(); };
    p.conversationsDeleted = [weak] {
      if (auto s = weak.lock()) s->launchNewConversation();
    };
  }
  p.startNewConversation = [weak] {
    if (auto s = weak.lock()) s->launchNewConversation();
  };
  // Adult content switched off: a stored last companion is forgotten and
  // the companions grid asked for, so that no companion call resumes.
  p.clearLastCompanion = [weakVM = std::weak_ptr<shell::MainViewModel>(vm)] {
    auto m = weakVM.lock();
    auto users = m ? m->userManager() : nullptr;
    if (!users || !users->get(chat::keys::lastCompanion)) return;
    m->presentation().isCharactersGridPresented().send(true);
    users->set(chat::keys::lastCompanion, std::nullopt);
  };
  p.openConversation = [weak](std::string id) -> runtime::Task<void> {
    if (auto s = weak.lock()) co_await s->switchToConversation(std::move(id));
  };
  // Kids mode switched: the image feed reloads its content.
  if (auto engine = parts.imageEngine) {
    p.reloadImageGenerations = [weakEngine = std::weak_ptr<AppImageEngine>(engine)] {
      if (auto e = weakEngine.lock()) e->manager().signals().reloadData().send({});
    };
  }
  // The terms and privacy pages open in the system's browser.
  p.openURL = [weak](const std::string& url) {
    auto s = weak.lock();
    auto controller = s ? s->mainViewController() : nullptr;
    ui::Window* window = controller && controller->view() ? controller->view()->window() : nullptr;
    if (window) window->system().openURL(url);
  };
  p.webHost = parts.webHost;
  p.shortVersion = parts.shortVersion;
  p.build = parts.build;
  const std::chrono::year_month_day today{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
  p.currentYear = static_cast<int>(today.year());
  auto controller = std::make_shared<ui::HostingController>();
  std::weak_ptr<ui::HostingController> self = controller;
  controller->setRoot(shell::settings::SettingsView(shell::settings::makeSettingsContext(p))
                          .environment(appui::PresentationEnvironment::dismiss(), std::function<void()>([self] {
                            if (auto c = self.lock()) c->dismiss(true);
                          })));
  // A sheet of the declarative kind: of the form size in a regular width.
  controller->sheetPresentationController().prefersPageSizing = false;
  screen->mainViewController()->present(controller, true);
}
// The developer sheet over the main screen, editing the process's
// environment; its export goes through the share sheet.
void presentDebugSheet(std::shared_ptr<shell::ZorbEnvironment> environment, std::shared_ptr<shell::MainScreenController> screen) {
  if (!screen) return;
  auto controller = std::make_shared<ui::HostingController>();
  std::weak_ptr<ui::HostingController> self = controller;
  auto services = shell::settings::processEnvironmentViewServices([self](const std::filesystem::path& file) {
    if (auto c = self.lock()) c->present(std::make_shared<ui::ActivityViewController>(std::vector<std::string>{file.string()}), true);
  });
  controller->setRoot(shell::settings::DebugView(std::move(environment), services)
                          .environment(appui::PresentationEnvironment::dismiss(), std::function<void()>([self] {
                            if (auto c = self.lock()) c->dismiss(true);
                          })));
  controller->sheetPresentationController().prefersPageSizing = false;
  screen->mainViewController()->present(controller, true);
}

}  // namespace zorb::root
