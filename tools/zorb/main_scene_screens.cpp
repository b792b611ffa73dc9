#include "tools/zorb/main_scene_screens.h"

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/conversation/conversation_view_controller.h"
#include "app/shell/main/main_sidebar.h"
#include "app/shell/main/main_view_controller.h"
#include "app/shell/main/main_view_model.h"
#include "app/shell/managers/text_size_override.h"
#include "app/shell/navigation/navigation_bar_supplementary_window.h"
#include "app/shell/navigation/navigation_bar_view_controller.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_text.h"
#include "platform/ui/declarative/system_version.h"
#include "platform/ui/testing/test_app.h"
#include "app/root/chat_screen.h"

namespace zorb::tools {

namespace {

using appui::SidebarLayout;

// The panel's gates: the customisation entry, the speed menu and the
// autoplay switch shown, models from the backend's list.
bool panelGate(const std::string& name) {
  return name == "ios_use_backend_models" || name == "customize_zorb_enabled" ||
         name == "allow_voice_speed_selection" || name == "voice_mode_autoplay_suggestions_enabled";
}

constexpr const char* kPanelVoices = R"({"voices": [
    {"id": "juniper", "name": "Juniper", "description": "Open and upbeat"},
    {"id": "breeze", "name": "Breeze", "description": "Calm and clear"},
    {"id": "ember", "name": "Ember", "description": "Warm and confident"}], "personalities": []})";

}  // namespace

Screens::Screens(runtime::MainLoop& loop, const SceneRun& run, std::shared_ptr<chat::ChatViewModel> chat,
                 std::shared_ptr<input::CompositionManager> composer,
                 std::shared_ptr<input::ToolbarViewModel> toolbarModel, std::shared_ptr<chat::ConversationsManager> store,
                 std::shared_ptr<shell::UserManager> users, std::shared_ptr<session::ZorbModel> session)
    : loop_(loop),
      run_(run),
      chat_(std::move(chat)),
      composer_(std::move(composer)),
      toolbarModel_(std::move(toolbarModel)),
      store_(store) {
  for (const ScreenLook& look : run.looks) {
    auto screen = std::make_unique<Screen>();
    screen->app = std::make_unique<ui::TestApp>(testAppOptions(look, *run.fonts));
    shell::MainViewModelDependencies d;
    d.loop = &loop;
    d.userManager = users;
    d.conversationsManager = store;
    d.isTemporaryChat = [chat = chat_] { return chat->chatConversationManager.isTemporaryChat.value(); };
    screen->model = shell::MainViewModel::create(std::move(d));
    shell::MainViewControllerDependencies c;
    c.mainViewModel = screen->model;
    c.isSignedIn = [this] { return signedIn_; };
    auto* raw = screen.get();
    c.makeContent = [this, raw, &loop, session, model = screen->model](const std::shared_ptr<shell::MainViewModel>&) {
      root::ChatScreenParts p;
      p.loop = &loop;
      p.chat = chat_;
      p.composer = composer_;
      p.toolbar = toolbarModel_;
      p.users = chat_->userManager;
      p.session = session;
      p.main = conversationMain_;
      p.sizes = toolbar_;
      p.checkGate = chatGate;
      p.textSize = shell::textSizeOverride(model->userManager());
      std::weak_ptr<shell::MainViewModel> weakModel = model;
      p.sidebarLayout = [weakModel] {
        auto m = weakModel.lock();
        return m ? m->sidebarsManager->isSidebarShown.value() : SidebarLayout::none;
      };
      p.transcriptMade = [raw](const std::shared_ptr<conversation::ConversationViewController>& transcript) {
        raw->transcript = transcript;
      };
      // The toolbar's panel window stays out of the pictures.
      p.addWindow = [](std::shared_ptr<ui::Window>, double) {};
      return root::makeChatScreenContent(std::move(p));
    };
    c.makeNavigationBar = [this, raw](const std::shared_ptr<shell::MainViewModel>& model) {
      shell::navigation::NavigationBarDependencies b;
      b.mainViewModel = model;
      b.navigationBarViewModel = std::shared_ptr<chat::NavigationBarViewModel>(chat_, &chat_->navigationBarViewModel);
      b.credentials = &credentials_;
      b.isTemporaryChat = &chat_->chatConversationManager.isTemporaryChat;
      b.checkGate = [this](const std::string& gate) { return glass_ && gate == "ios_26_glass_navigation_bar_enabled"; };
      raw->bar = shell::navigation::NavigationBarViewController::create(std::move(b));
      return raw->bar;
    };
    c.makeSidebar = [this](const std::shared_ptr<shell::MainViewModel>& model) {
      shell::MainSidebarDependencies s;
      s.credentials = &credentials_;
      s.textSize = shell::textSizeOverride(model->userManager());
      return shell::makeMainSidebar(model, std::move(s));
    };
    c.makeSupplementaryWindow = [this, raw, users, store](ui::Window& window) {
      shell::navigation::SupplementaryWindowDependencies p;
      p.panel.navigationBar = std::shared_ptr<chat::NavigationBarViewModel>(chat_, &chat_->navigationBarViewModel);
      p.panel.userManager = users;
      p.panel.mainViewModel = raw->model;
      p.panel.checkGate = panelGate;
      p.panel.dynamicConfig = [](const std::string& name) {
        return name == "voice_mode_config" ? foundation::parseJsonOrDiscarded(kPanelVoices)
                                           : foundation::Json::object();
      };
      p.panel.credentials = [this] { return credentials_.value(); };
      p.selectedConversationID = [store] { return store->list().selectedConversation().conversationID; };
      p.textSize = shell::textSizeOverride(users);
      p.shortVersion = "1.0";
      p.build = "1";
      raw->panel = shell::navigation::NavigationBarSupplementaryWindow::createBeside(window, std::move(p));
    };
    screen->controller = std::make_shared<shell::MainViewController>(std::move(c));
    screen->app->setRoot(screen->controller);
    screen->barHeight = chat_->navigationBarViewModel.navigationBarTotalContentWithSafeAreaSize.sink(
        [raw](const std::optional<ui::Size>& size) {
          if (auto t = raw->transcript.lock(); t && size) t->setNavigationBarHeight(size->height);
        });
    screen->app->advance(0.1);
    screens_.push_back(std::move(screen));
  }
  // Drawn as a signed-in account whatever the development sign-in gave.
  (void)session;
  credentials_.send(session::Credentials::authed({}));
}

Screens::~Screens() { screens_.clear(); }

void Screens::closePanel() {
  chat_->navigationBarViewModel.isPresentingSupplementary.send(false);
  each([](Screen& s) { s.app->advance(0.6); });
}

void Screens::setGlass(bool glass) {
  glass_ = glass;
  each([glass](Screen& s) {
    if (s.bar) s.bar->setSystemVersion(glass ? std::optional(ui::SystemVersion{26, 0}) : std::nullopt);
  });
}

void Screens::setAnonymous(bool temporary) {
  signedIn_ = false;
  credentials_.send(session::Credentials::authless({}));
  each([](Screen& s) { s.controller->reloadSession(true); });
  chat_->chatConversationManager.isTemporaryChat.send(temporary);
}

}  // namespace zorb::tools
