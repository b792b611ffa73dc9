/*
 * Builds the main view controller by filling one dependency record with closures and shared
 * objects, then moving that record into the controller. The top bar, the sidebar and the drop-down
 * panel's window are given as factories, so their bodies run when the factories are called. Taps
 * in those parts travel back through the closures to the session, the chat, the tasks manager or
 * the image engine. The chat and tasks manager in ChatParts must exist before the factories run,
 * which makeAppMainViewModel sees to. Subscriptions made here are kept in ChatParts' mirrored
 * list.
 */
#include "app/root/main_screen_parts.h"

#include "api/backend/zorb_backend.h"
#include "app/chat/chat_view_model.h"
#include "app/root/image_engine.h"
#include "app/session/zorb_model.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/shell/main/main_sidebar.h"
#include "app/shell/main/main_view_model.h"
#include "app/models/theme_mode.h"
#include "app/chat/user/appearance_settings.h"
#include "app/shell/managers/text_size_override.h"
#include "app/chat/user/user_manager.h"
#include "app/chat/user/user_settings.h"
#include "app/shell/navigation/navigation_bar_supplementary_window.h"
#include "app/shell/navigation/navigation_bar_view_controller.h"
#include "app/shell/tasks/tasks_manager.h"
#include "app/voice/realtime/voice_mode_entry_point.h"
#include "app/shell/view_model.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_text.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/views/impact_feedback_generator.h"
#include "platform/ui/views/window.h"
#include "app/session/zorb_environment.h"

namespace zorb::root {

namespace {

// The top bar's drop-down panel over the chat of this session.
shell::navigation::SupplementaryWindowDependencies supplementaryWindowDependencies(
    const AppMainScreenParts& parts, chat::ChatViewModel& chat, std::shared_ptr<session::ZorbModel> session,
    std::shared_ptr<shell::MainViewModel> main) {
  shell::navigation::SupplementaryWindowDependencies d;
  // This pointer shares ownership of the whole chat while pointing at its navigation bar model, so
  // the model cannot outlive its owner. shared_from_this requires that the chat is already held by
  // a shared pointer.
  d.panel.navigationBar =
      std::shared_ptr<chat::NavigationBarViewModel>(chat.shared_from_this(), &chat.navigationBarViewModel());
  d.panel.userManager = main->userManager();
  d.panel.mainViewModel = main;
  d.panel.checkGate = parts.checkGate;
  d.panel.dynamicConfig = [flags = parts.flags](const std::string& name) {
    // Without a flag client the panel gets an empty object, so it reads a config with no keys
    // instead of having to handle a missing one.
    return flags ? foundation::orderedJson(flags->getDynamicConfig(name).value) : foundation::Json::object();
  };
  d.panel.credentials = [session] { return session->credentials.value(); };
  d.panel.event = parts.event;
  d.panel.showCustomizeZorb = [weak = std::weak_ptr<shell::MainViewModel>(main)] {
    if (auto m = weak.lock()) m->presentation().showCustomizeZorb().send(std::monostate{});
  };
  d.textSize = shell::textSizeOverride(main->userManager());
  // The closure keeps the store itself and reads the selection at each call, so it follows the
  // user from one conversation to the next.
  d.selectedConversationID = [store = chat.conversationsManager()] {
    return store->list().selectedConversation().conversationID;
  };
  // An empty version or build string becomes no value: "" gives nullopt, while "1.2" is passed on
  // as it is.
  d.shortVersion = parts.shortVersion.empty() ? std::nullopt : std::optional(parts.shortVersion);
  d.build = parts.build.empty() ? std::nullopt : std::optional(parts.build);
  if (parts.viewModel) {
    // These are plain addresses inside the window model, which is not owned here; it has to
    // outlive the panel. Without a window model both are left as they were.
    d.sceneDidBecomeActive = &parts.viewModel->sceneDidBecomeActive;
    d.sceneWillResignActive = &parts.viewModel->sceneWillResignActive;
  }
  return d;
}

}  // namespace

std::shared_ptr<shell::MainViewController> makeAppMainViewController(
    const AppMainScreenParts& parts, const std::shared_ptr<ChatParts>& chatParts,
    const std::shared_ptr<session::ZorbModel>& session,
    const std::shared_ptr<std::weak_ptr<shell::MainScreenController>>& screenHolder,
    std::shared_ptr<shell::MainViewModel> model) {
  shell::MainViewControllerDependencies c;
  // From here on the parameter is empty, so the lines below read c.mainViewModel. The lines that
  // use it must therefore stay after this one.
  c.mainViewModel = std::move(model);
  c.viewModel = parts.viewModel;
  c.controlMenus = parts.controlMenus;
  // After a clone opens its conversation, the chat's transcript shows its end.
  c.scrollChatToBottom = [chatParts] {
    if (!chatParts->chat) return;
    appui::ZorbScrollViewModel& scroll = *chatParts->chat->zorbScrollViewModel();
    auto view = scroll.scrollView();
    // With no scroll view there is no content size to scroll to, so nothing is sent either.
    if (!view) return;
    scroll.scrollToBottomSubject.send({});
    scroll.scrollToBottom(view->contentSize());
  };
  c.isSignedIn = [session] {
    const auto credentials = session->credentials.value();
    return credentials && credentials->isAuthed();
  };
  c.makeContent = chatContentMaker(parts, chatParts, session, c.mainViewModel);
  c.textSize = shell::textSizeOverride(c.mainViewModel->userManager());
  // The parts are captured by value because the factory can run after this function has returned,
  // when the caller's reference may be gone.
  c.makeNavigationBar = [parts, chatParts, session, screenHolder](const std::shared_ptr<shell::MainViewModel>& model) {
    shell::navigation::NavigationBarDependencies b;
    b.mainViewModel = model;
    b.navigationBarViewModel =
        std::shared_ptr<chat::NavigationBarViewModel>(chatParts->chat, &chatParts->chat->navigationBarViewModel());
    // The bar gets the addresses of the live subjects, not copies of their values, so the session
    // and the chat must outlive it.
    b.credentials = &session->credentials;
    b.isTemporaryChat = &chatParts->chat->chatConversationManager().isTemporaryChat;
    b.checkGate = parts.checkGate;
    // "Sign in": the sign-in screen, and a share link of the conversation
    // on screen (once it has a reply) to take into the account.
    b.signIn = [session, viewModel = parts.viewModel, loop = parts.loop, screenHolder] {
      // The holder is shared and its weak pointer is read at the tap, so the screen may be put
      // into it after this closure is made. An empty holder makes the tap do nothing.
      auto screen = screenHolder->lock();
      if (!screen) return;
      screen->resignComposer();
      session->showLogin();
      // This comes before the check for a conversation to keep, so it also happens when there is
      // none and the closure returns early.
      screen->forgetSavedShareLink();
      auto keep = screen->conversationToKeep();
      if (!keep) return;
      // The coroutine takes its values as parameters, not captures: parameters are copied into its
      // frame, while captures would die with the temporary lambda at its first suspension. The
      // screen is held strongly until the share call has finished.
      runtime::spawnDetached(*loop, [](std::shared_ptr<shell::MainScreenController> screen, shell::ViewModel* vm,
                                       std::string conversation, std::string response) -> runtime::Task<void> {
        auto url = co_await screen->shareConversation(conversation, response);
        // When sharing yields no link, the saved one is not touched here.
        if (url && vm) vm->savedAnonConversationURL = *url;
      }(screen, viewModel, keep->first, keep->second));
    };
    return shell::navigation::NavigationBarViewController::create(std::move(b));
  };
  c.makeSidebar = [parts, chatParts, session, screenHolder](const std::shared_ptr<shell::MainViewModel>& model) {
    shell::MainSidebarDependencies s;
    s.credentials = &session->credentials;
    s.checkGate = parts.checkGate;
    s.textSize = shell::textSizeOverride(model->userManager());
    // The screen is looked up at the tap; presentSettingsSheet returns at once when it is gone.
    s.presentSettings = [parts, session, screenHolder] { presentSettingsSheet(parts, session, screenHolder->lock()); };
    s.presentDebug = [environment = parts.environment, screenHolder] { presentDebugSheet(environment, screenHolder->lock()); };
    // A new conversation asked for from the sidebar during voice mode
    // starts a new voice conversation.
    s.startNewAudioConversation = [weak = std::weak_ptr<shell::MainViewModel>(model)] {
      if (auto main = weak.lock())
        main->voiceMode().startNewAudioConversation(voice::VoiceModeEntryPoint::newConversation);
    };
    s.showTasks = [tasks = std::weak_ptr<shell::tasks::TasksManager>(chatParts->tasks)] {
      if (auto manager = tasks.lock()) manager->showTasks.send(std::monostate{});
    };
    // A conversation opened from the sidebar, or a new one, closes the
    // screens stacked over the image feed (its viewers, its library): they
    // lie over the whole chat screen, not the feed's page only, so they
    // stayed over the conversation the sidebar opened and over every page
    // the pager moved to after it.
    s.hideImageGallery = [engine = std::weak_ptr<AppImageEngine>(parts.imageEngine)] {
      if (auto e = engine.lock()) e->manager().signals().dismissToFeed().send({});
    };
    // The developer menu's row shows while the environment's override file
    // is in use.
    s.customEnvironmentInUse = [environment = parts.environment] {
      // No environment counts as no override file, so the answer is false.
      return environment && environment->file.value().has_value();
    };
    // The empty history's "Retry": the session's status check, restarting
    // an unreachable backend up to `retries` times.
    s.checkAuthStatus = [loop = parts.loop, weak = std::weak_ptr<session::ZorbModel>(session)](int retries) {
      // The session is checked here to avoid starting a pointless task, and again inside the task,
      // because it may go away before the task runs. Once locked there, it stays alive until the
      // status call ends.
      if (!weak.lock()) return;
      runtime::spawnDetached(*loop, [](std::weak_ptr<session::ZorbModel> weak, int retries) -> runtime::Task<void> {
        if (auto model = weak.lock()) (void)co_await model->fetchAuthStatus(retries);
      }(weak, retries));
    };
    // The sidebar's taps play the light impact on the app window.
    s.playLightImpact = [vm = parts.viewModel] {
      // The window is held weakly under another type, so it is locked and cast; if either fails,
      // the tap has no haptic.
      auto window = vm ? std::dynamic_pointer_cast<ui::Window>(vm->window.lock()) : nullptr;
      if (window) ui::ImpactFeedbackGenerator(ui::ImpactStyle::light, window->system()).impactOccurred();
    };
    auto made = shell::makeMainSidebar(model, std::move(s));
    // ChatParts gets the sidebar only when this factory runs; until then its field is not filled
    // from here.
    chatParts->sidebar = made->sidebar();
    return made;
  };
  c.backend = [session]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return session->backend(); };
  // The main view model is captured as a copy of the pointer, since c itself is moved away at the
  // end of the function.
  c.makeSupplementaryWindow = [parts, chatParts, session, main = c.mainViewModel](ui::Window& window) {
    if (!parts.addWindow) return;
    auto panel = shell::navigation::NavigationBarSupplementaryWindow::createBeside(
        window, supplementaryWindowDependencies(parts, *chatParts->chat, session, main));
    // The panel follows the user's theme, as the main window does.
    if (const auto& users = main->userManager()) {
      // The subscription below lives in ChatParts, so a strong pointer here would keep the panel
      // alive as long as the chat's parts.
      std::weak_ptr<ui::Window> weakPanel = panel;
      auto apply = [weakPanel](models::ThemeMode mode) {
        auto w = weakPanel.lock();
        if (!w) return;
        switch (models::interfaceStyle(mode)) {
          case models::InterfaceStyle::light: w->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::light); break;
          case models::InterfaceStyle::dark: w->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark); break;
          // No value removes the override, so going from dark to an unspecified style does not
          // leave the panel dark.
          case models::InterfaceStyle::unspecified: w->setOverrideUserInterfaceStyle(std::nullopt); break;
        }
      };
      // The stored theme is applied first, so the panel has the right look without waiting for a
      // change; the subscription then handles later ones.
      apply(users->get(chat::keys::themeMode));
      chatParts->mirrored.push_back(users->updateThemeMode.sink(apply));
    }
    // The level is read before the call because the order of arguments is not fixed: the panel
    // could already be moved from when its level was asked for.
    const double level = panel->windowLevel();
    parts.addWindow(std::move(panel), level);
  };
  c.webHost = parts.webHost;
  c.presentAlert = parts.presentAlert;
  {
    auto age = std::make_shared<shell::AgeVerificationModifierServices>();
    age->users = c.mainViewModel->userManager();
    // This is the same subject makeAppMainViewModel hands to the main view model, so both work on
    // one request.
    age->requests = &session->showAgeVerification;
    age->dynamicConfig = [flags = parts.flags](const std::string& name) {
      return flags ? foundation::orderedJson(flags->getDynamicConfig(name).value) : foundation::Json::object();
    };
    age->log = parts.log;
    age->event = parts.event;
    // Logging out runs as a detached task; the closure returns without waiting for it.
    age->signOut = [session, loop = parts.loop] { runtime::spawnDetached(*loop, session->logout()); };
    c.ageVerification = age;
  }
  // The main view model's requestReload sends true into this same subject, which is how a reload
  // asked for there reaches the controller.
  c.reloadData = runtime::Publisher<bool>(session->reloadData);
  c.refreshAuthStatus = [session] { session->statusChecks().refreshAuthStatus(); };
  c.checkGate = parts.checkGate;
  c.useAnonymousFlagUser = parts.useAnonymousFlagUser;
  return std::make_shared<shell::MainViewController>(std::move(c));
}

}  // namespace zorb::root
