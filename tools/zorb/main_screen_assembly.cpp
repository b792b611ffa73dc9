#include "tools/zorb/main_screen_assembly.h"

#include <chrono>

#include "app/session/zorb_model.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/shell/settings/settings_app_context.h"
#include "app/shell/settings/zorb_environment_view.h"
#include "app/shell/view_model.h"
#include "app/ui/view_utilities.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/foundation/json_text.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/views/alert_controller.h"

#include "api/backend/streams/response_conversion.h"
#include "app/chat/chat_view_model.h"
#include "app/conversation/conversation_view_controller.h"
#include "app/input/composition_manager.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/models/zorb_card.h"
#include "app/shell/main/main_sidebar.h"
#include "app/shell/managers/text_size_override.h"
#include "app/shell/managers/user_settings.h"
#include "app/shell/navigation/navigation_bar_supplementary_window.h"
#include "app/shell/navigation/navigation_bar_view_controller.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"
#include "tools/zorb/app_toolbar_services.h"
#include "tools/zorb/app_voice_mode.h"
#include "tools/zorb/chat_screen_assembly.h"
#include "tools/zorb/companion_app_call.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "tools/zorb/imagine_app_engine.h"

namespace zorb::tools {

namespace {

// The chat view model's host in the app program: its log lines and events
// go where the app's own go.
class AppChatHost final : public chat::ChatViewModelHost {
 public:
  explicit AppChatHost(AppMainScreenParts parts) : parts_(std::move(parts)) {}
  void log(std::string_view line, telemetry::LogLevel level) override {
    if (parts_.log) parts_.log(line, level);
  }
  void logEvent(const std::string& name, const foundation::Json& properties, const telemetry::Trackers&) override {
    if (parts_.event) parts_.event(name, properties);
  }
  bool checkGate(const std::string& gate) override { return parts_.checkGate && parts_.checkGate(gate); }
  std::optional<foundation::Json> parameter(const std::string&, const std::string&) override { return std::nullopt; }

 private:
  AppMainScreenParts parts_;
};

// What the main screen keeps alive beside its view model.
struct ChatParts {
  std::unique_ptr<AppChatHost> host;
  std::shared_ptr<chat::ChatViewModel> chat;
  // The chat's composer and toolbar model, which the toolbar draws.
  std::shared_ptr<input::CompositionManager> composer;
  std::shared_ptr<input::ToolbarViewModel> toolbarModel;
  std::shared_ptr<chat::UserManager> users;
  std::shared_ptr<conversation::MainViewModel> conversationMain = std::make_shared<conversation::MainViewModel>();
  std::shared_ptr<conversation::ToolbarSizes> toolbar = std::make_shared<conversation::ToolbarSizes>();
  runtime::Cancellable barHeight;
  // The main screen's values the chat screen's own model mirrors.
  runtime::CancellableSet mirrored;
  // Voice mode: its session and its layer over the chat.
  std::shared_ptr<AppVoiceMode> voice;
};

// Analytics properties as the app's event hook takes them.
foundation::Json voiceEventProperties(const std::optional<telemetry::AnalyticsProperties>& properties) {
  foundation::Json json = foundation::Json::object();
  if (!properties) return json;
  for (const auto& [key, value] : *properties) {
    if (value) json[key] = telemetry::describeAnalyticsValue(*value);
  }
  return json;
}

// The app's voice mode over the main screen's subjects and the user's
// settings; its realtime address comes from the "voice_mode_config" flag.
std::shared_ptr<AppVoiceMode> makeVoiceMode(const AppMainScreenParts& parts, const std::shared_ptr<session::ZorbModel>& session,
                                            const std::shared_ptr<shell::MainViewModel>& main,
                                            const std::shared_ptr<chat::ConversationsManager>& store,
                                            const std::shared_ptr<AppCompanionCalls>& companionCalls) {
  AppVoiceModeParts v;
  std::weak_ptr<AppCompanionCalls> weakCalls = companionCalls;
  v.sharedVoice = [weakCalls]() -> voice::VoiceManager* {
    auto calls = weakCalls.lock();
    return calls ? calls->voiceManager() : nullptr;
  };
  v.loop = parts.loop;
  std::weak_ptr<session::ZorbModel> weakSession = session;
  v.credentials = [weakSession]() -> std::optional<session::Credentials> {
    auto s = weakSession.lock();
    return s ? s->credentials.value() : std::nullopt;
  };
  auto gate = parts.checkGate;
  v.checkGate = [gate](std::string_view name) { return gate && gate(std::string(name)); };
  const featureflags::FeatureFlagClient* flags = parts.flags;
  v.voiceModeConfig = [flags]() -> std::optional<foundation::Json> {
    if (!flags) return std::nullopt;
    return foundation::orderedJson(flags->getDynamicConfig("voice_mode_config").value);
  };
  v.users = main->userManager();
  v.log = parts.log;
  auto event = parts.event;
  v.logEvent = [event](const std::string& name, const std::optional<telemetry::AnalyticsProperties>& properties,
                       const telemetry::Trackers&) {
    if (event) event(name, voiceEventProperties(properties));
  };
  v.isVoicePresented = &main->isVoicePresented;
  v.isCharacterPresented = &main->isCharacterPresented;
  v.isVoiceSettingsPresented = &main->isVoiceSettingsPresented;
  std::weak_ptr<chat::ConversationsManager> weakStore = store;
  v.selectedCompanionID = [weakStore]() -> std::optional<std::string> {
    auto s = weakStore.lock();
    return s ? s->list().selectedCompanionID().value() : std::nullopt;
  };
  v.selectedConversationID = [weakStore]() -> std::optional<std::string> {
    auto s = weakStore.lock();
    return s ? s->list().selectedConversation().conversationID : std::nullopt;
  };
  v.isMessagesEmpty = [weakStore] {
    auto s = weakStore.lock();
    return !s || s->list().selectedConversation().messages.empty();
  };
  std::weak_ptr<shell::SidebarsManager> sidebars = main->sidebarsManager;
  v.showMiddlePage = [sidebars] {
    if (auto s = sidebars.lock()) s->triggerDetentShown.send(appui::SidebarLayout::none);
  };
  v.backend = [weakSession]() -> std::shared_ptr<backend::ZorbBackendProtocol> {
    auto s = weakSession.lock();
    return s ? s->backend() : nullptr;
  };
  return std::make_shared<AppVoiceMode>(std::move(v));
}

// The chat's toolbar model with its read-aloud manager (replies play on the
// virtual loudspeaker, the chosen speed kept in the user's settings) and its
// typeahead manager (configured by "ios_typeaheads_config"), both over the
// session's current backend.
std::shared_ptr<input::ToolbarViewModel> makeToolbarModel(const AppMainScreenParts& parts,
                                                          const std::shared_ptr<session::ZorbModel>& session,
                                                          const std::shared_ptr<shell::UserManager>& users) {
  std::weak_ptr<session::ZorbModel> weakSession = session;
  auto backend = [weakSession]() -> std::shared_ptr<backend::ZorbBackendProtocol> {
    auto s = weakSession.lock();
    return s ? s->backend() : nullptr;
  };
  AppReadAloudParts readAloud;
  readAloud.loop = parts.loop;
  readAloud.backend = backend;
  if (users) readAloud.defaults = &users->settings().store();
  readAloud.devices.outputSampleRate = 24000;
  AppTypeaheadsParts typeaheads;
  if (parts.flags) {
    auto config = foundation::orderedJson(parts.flags->getDynamicConfig("ios_typeaheads_config").value);
    if (config.is_object() && !config.empty()) typeaheads.config = std::make_shared<const foundation::Json>(std::move(config));
  }
  typeaheads.backend = backend;
  typeaheads.log = parts.log;
  return std::make_shared<input::ToolbarViewModel>(std::make_shared<AppReadAloud>(std::move(readAloud)),
                                                   makeAppTypeaheadsManager(std::move(typeaheads)));
}

// The image page over the app's engine, else the one handed in.
std::function<std::shared_ptr<void>(ui::ViewController&)> imagePageMaker(const AppMainScreenParts& parts) {
  if (!parts.imageEngine) return parts.makeImagePage;
  return [engine = parts.imageEngine](ui::ViewController& chat) { return engine->makePage(chat); };
}

}  // namespace

namespace {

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
    p.conversationsDeleted = [weak] {
      if (auto s = weak.lock()) s->launchNewConversation();
    };
  }
  p.startNewConversation = [weak] {
    if (auto s = weak.lock()) s->launchNewConversation();
  };
  p.openConversation = [weak](std::string id) -> runtime::Task<void> {
    if (auto s = weak.lock()) co_await s->switchToConversation(std::move(id));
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
  screen->mainViewController()->present(controller, true);
}

// The developer sheet over the main screen, editing the process's
// environment; its export goes through the share sheet.
void presentDebugSheet(std::shared_ptr<shell::MainScreenController> screen) {
  if (!screen) return;
  auto controller = std::make_shared<ui::HostingController>();
  std::weak_ptr<ui::HostingController> self = controller;
  auto services = shell::settings::processEnvironmentViewServices([self](const std::filesystem::path& file) {
    if (auto c = self.lock()) c->present(std::make_shared<ui::ActivityViewController>(std::vector<std::string>{file.string()}), true);
  });
  controller->setRoot(shell::settings::DebugView(shell::ZorbEnvironment::shared(), services)
                          .environment(appui::PresentationEnvironment::dismiss(), std::function<void()>([self] {
                            if (auto c = self.lock()) c->dismiss(true);
                          })));
  screen->mainViewController()->present(controller, true);
}

// The top bar's drop-down panel over the chat of this session.
shell::navigation::SupplementaryWindowDependencies supplementaryWindowDependencies(
    const AppMainScreenParts& parts, chat::ChatViewModel& chat, std::shared_ptr<session::ZorbModel> session,
    std::shared_ptr<shell::MainViewModel> main) {
  shell::navigation::SupplementaryWindowDependencies d;
  d.panel.navigationBar = std::shared_ptr<chat::NavigationBarViewModel>(chat.shared_from_this(), &chat.navigationBarViewModel);
  d.panel.userManager = main->userManager();
  d.panel.mainViewModel = main;
  d.panel.checkGate = parts.checkGate;
  d.panel.dynamicConfig = [flags = parts.flags](const std::string& name) {
    return flags ? foundation::orderedJson(flags->getDynamicConfig(name).value) : foundation::Json::object();
  };
  d.panel.credentials = [session] { return session->credentials.value(); };
  d.panel.event = parts.event;
  d.textSize = shell::textSizeOverride(main->userManager());
  d.selectedConversationID = [store = chat.conversationsManager] {
    return store->list().selectedConversation().conversationID;
  };
  d.shortVersion = parts.shortVersion.empty() ? std::nullopt : std::optional(parts.shortVersion);
  d.build = parts.build.empty() ? std::nullopt : std::optional(parts.build);
  if (parts.viewModel) {
    d.sceneDidBecomeActive = &parts.viewModel->sceneDidBecomeActive;
    d.sceneWillResignActive = &parts.viewModel->sceneWillResignActive;
  }
  return d;
}

}  // namespace

std::shared_ptr<shell::MainScreenController> makeAppMainScreen(AppMainScreenParts parts) {
  auto chatParts = std::make_shared<ChatParts>();
  auto screenHolder = std::make_shared<std::weak_ptr<shell::MainScreenController>>();
  auto session = parts.session;
  auto companionCalls = std::make_shared<AppCompanionCalls>();
  auto makeModel = [parts, chatParts, session, companionCalls]() {
    runtime::MainLoop& loop = *parts.loop;
    chat::ChatStoreServices services;
    services.parseCard = [&loop](const std::string& json) { return models::parseZorbCard(json, models::Date::now(loop.clock())); };
    services.messageFromResponse = [session](const zorb_api::Response& response, bool fromHistory) {
      auto api = session->backend();
      return backend::messageFromResponse(response, fromHistory, api->context(), backend::ConversionHooks{});
    };
    services.log = parts.log;
    auto engine = parts.imageEngine;
    if (engine) services.imageGenerationManager = [engine] { return engine->hooks(); };
    services.companionSystemPrompt = companionCalls->systemPromptHook();
    auto store = chat::ConversationsManager::create(
        loop, [session]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return session->backend(); }, services);
    chatParts->host = std::make_unique<AppChatHost>(parts);
    chatParts->composer = input::CompositionManager::create({.clock = loop.clock(), .assets = nullptr});
    // One user manager, one sidebars manager and one window model for the
    // chat and the main screen.
    auto users = parts.makeUserManager();
    shell::MainViewModelDependencies d;
    d.loop = parts.loop;
    d.userManager = users;
    d.conversationsManager = store;
    d.isTemporaryChat = [chatParts] {
      return chatParts->chat && chatParts->chat->chatConversationManager.isTemporaryChat.value();
    };
    d.endTemporaryChat = [chatParts] {
      if (chatParts->chat) chatParts->chat->chatConversationManager.isTemporaryChat.send(false);
    };
    d.sentUserMessage = [chatParts](const models::Message& message) {
      if (chatParts->chat) chatParts->chat->chatConversationManager.sentUserMessage.send(message);
    };
    d.requestReload = [session] { session->reloadData.send(true); };
    d.showAgeVerification = &session->showAgeVerification;
    d.viewModel = parts.viewModel;
    d.flags = parts.flags;
    // The voice session and its companion objects come with the first call.
    d.voiceManager = [companionCalls] { return companionCalls->voiceManager(); };
    d.companions = [companionCalls] { return companionCalls->mainCompanions(); };
    d.backend = [session]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return session->backend(); };
    d.isSignedIn = [session] {
      const auto credentials = session->credentials.value();
      return credentials && credentials->isAuthed();
    };
    if (!parts.shortVersion.empty()) d.appVersion = parts.shortVersion;
    if (engine) {
      d.imageGeneration.reloadData = [engine] { engine->manager().reloadData.send({}); };
      d.imageGeneration.reset = [engine] { engine->manager().reset(); };
      d.imageGeneration.setHasCreatedAVideo = [engine](bool made) { engine->manager().hasCreatedAVideo.send(made); };
    }
    d.log = parts.log;
    d.event = parts.event;
    auto main = shell::MainViewModel::create(std::move(d));
    chatParts->users = users ? std::shared_ptr<chat::UserManager>(users) : std::make_shared<chat::UserManager>();
    chatParts->toolbarModel = makeToolbarModel(parts, session, users);
    // The app's window model is process-wide: held without ownership.
    std::shared_ptr<chat::AppViewModel> appViewModel =
        parts.viewModel ? std::shared_ptr<chat::AppViewModel>(std::shared_ptr<void>(), parts.viewModel)
                        : std::make_shared<chat::AppViewModel>();
    chatParts->chat = chat::ChatViewModel::create(
        {.loop = loop,
         .host = *chatParts->host,
         .sidebarsManager = main->sidebarsManager,
         .conversationsManager = store,
         .userManager = chatParts->users,
         .imageGenerationManager =
             engine ? engine->chatSavedPosts() : std::make_shared<chat::ImageGenerationManager>(),
         .appViewModel = appViewModel,
         .session = session,
         .compositionManager = chatParts->composer,
         .toolbarViewModel = chatParts->toolbarModel});
    if (engine) engine->linkChat(store, chatParts->chat);
    if (engine) engine->followPage(main->sidebarsManager->isSidebarShown);
    // The chat screen reads the pager's position, voice mode and the
    // companions switch from its own model: they follow the main screen's.
    {
      auto conversationMain = chatParts->conversationMain;
      chatParts->mirrored.push_back(main->sidebarsManager->rightbarShownPercent.sink(
          [conversationMain](double r) { conversationMain->rightbarShownPercent.send(r); }));
      chatParts->mirrored.push_back(
          main->isVoicePresented.sink([conversationMain](bool v) { conversationMain->isVoicePresented.send(v); }));
      chatParts->mirrored.push_back(
          main->enableAvatarsPublisher().sink([conversationMain](bool v) { conversationMain->enableAvatars.send(v); }));
    }
    std::weak_ptr<shell::MainViewModel> weakMain = main;
    companionCalls->make({parts.loop, session, parts.flags, users, store, parts.log, parts.event, parts.viewModel,
                          [weakMain] { return weakMain.lock(); }});
    // Voice mode draws and drives the app's one voice session, the one the
    // main view model starts and closes.
    chatParts->voice = makeVoiceMode(parts, session, main, store, companionCalls);
    return main;
  };
  auto makeController = [parts, chatParts, session, screenHolder](std::shared_ptr<shell::MainViewModel> model) {
    shell::MainViewControllerDependencies c;
    c.mainViewModel = std::move(model);
    c.viewModel = parts.viewModel;
    // After a clone opens its conversation, the chat's transcript shows its end.
    c.scrollChatToBottom = [chatParts] {
      if (!chatParts->chat) return;
      appui::ZorbScrollViewModel& scroll = *chatParts->chat->zorbScrollViewModel;
      auto view = scroll.scrollView();
      if (!view) return;
      scroll.scrollToBottomSubject.send({});
      scroll.scrollToBottom(view->contentSize());
    };
    c.isSignedIn = [session] {
      const auto credentials = session->credentials.value();
      return credentials && credentials->isAuthed();
    };
    c.makeContent = [parts, chatParts, session, main = c.mainViewModel](const std::shared_ptr<shell::MainViewModel>&) {
      ChatScreenParts p;
      p.loop = parts.loop;
      p.chat = chatParts->chat;
      p.composer = chatParts->composer;
      p.toolbar = chatParts->toolbarModel;
      p.users = chatParts->users;
      std::weak_ptr<shell::UserManager> settingsOwner = main->userManager();
      p.observeSettings = [settingsOwner](std::function<void()> changed) {
        auto users = settingsOwner.lock();
        if (!users) return runtime::Cancellable();
        return users->settings().store().observeAnyKey([changed = std::move(changed)](std::string_view) { changed(); });
      };
      p.session = session;
      p.main = chatParts->conversationMain;
      p.sizes = chatParts->toolbar;
      p.checkGate = parts.checkGate;
      p.dynamicConfig = [flags = parts.flags](const std::string& name) {
        return flags ? foundation::orderedJson(flags->getDynamicConfig(name).value) : foundation::Json::object();
      };
      std::weak_ptr<shell::MainViewModel> weakMain = main;
      p.sidebarLayout = [weakMain] {
        auto m = weakMain.lock();
        return m ? m->sidebarsManager->isSidebarShown.value() : appui::SidebarLayout::none;
      };
      p.makeImagePage = imagePageMaker(parts);
      // The top bar's height reaches each transcript made.
      p.transcriptMade = [chatParts](const std::shared_ptr<conversation::ConversationViewController>& transcript) {
        std::weak_ptr<conversation::ConversationViewController> weak = transcript;
        chatParts->barHeight = chatParts->chat->navigationBarViewModel.navigationBarTotalContentWithSafeAreaSize.sink(
            [weak](const std::optional<ui::Size>& size) {
              if (auto t = weak.lock(); t && size) t->setNavigationBarHeight(size->height);
            });
      };
      p.addWindow = parts.addWindow;
      p.textSize = shell::textSizeOverride(main->userManager());
      p.enableImproveModel = [settingsOwner] {
        auto users = settingsOwner.lock();
        return users && users->get(shell::settings::enableImproveModel);
      };
      if (parts.viewModel) {
        p.featureFlagsUpdated = runtime::Publisher<std::monostate>(parts.viewModel->featureFlagsUpdated);
        p.sceneDidBecomeActive = runtime::Publisher<std::monostate>(parts.viewModel->sceneDidBecomeActive);
        p.sceneWillResignActive = runtime::Publisher<std::monostate>(parts.viewModel->sceneWillResignActive);
      }
      p.log = parts.log;
      p.event = [event = parts.event](const std::string& name) {
        if (event) event(name, foundation::Json::object());
      };
      auto content = makeChatScreenContent(std::move(p));
      if (chatParts->voice) return chatParts->voice->wrap(content);
      return content;
    };
    c.makeNavigationBar = [parts, chatParts, session, screenHolder](const std::shared_ptr<shell::MainViewModel>& model) {
      shell::navigation::NavigationBarDependencies b;
      b.mainViewModel = model;
      b.navigationBarViewModel =
          std::shared_ptr<chat::NavigationBarViewModel>(chatParts->chat, &chatParts->chat->navigationBarViewModel);
      b.credentials = &session->credentials;
      b.isTemporaryChat = &chatParts->chat->chatConversationManager.isTemporaryChat;
      b.checkGate = parts.checkGate;
      // "Sign in": the sign-in screen, and a share link of the conversation
      // on screen (once it has a reply) to take into the account.
      b.signIn = [session, viewModel = parts.viewModel, loop = parts.loop, screenHolder] {
        auto screen = screenHolder->lock();
        if (!screen) return;
        screen->resignComposer();
        session->showLogin();
        screen->forgetSavedShareLink();
        auto keep = screen->conversationToKeep();
        if (!keep) return;
        runtime::spawnDetached(*loop, [](std::shared_ptr<shell::MainScreenController> screen, shell::ViewModel* vm,
                                         std::string conversation, std::string response) -> runtime::Task<void> {
          auto url = co_await screen->shareConversation(conversation, response);
          if (url && vm) vm->savedAnonConversationURL = *url;
        }(screen, viewModel, keep->first, keep->second));
      };
      return shell::navigation::NavigationBarViewController::create(std::move(b));
    };
    c.makeSidebar = [parts, session, screenHolder](const std::shared_ptr<shell::MainViewModel>& model) {
      shell::MainSidebarDependencies s;
      s.credentials = &session->credentials;
      s.checkGate = parts.checkGate;
      s.textSize = shell::textSizeOverride(model->userManager());
      s.presentSettings = [parts, session, screenHolder] { presentSettingsSheet(parts, session, screenHolder->lock()); };
      s.presentDebug = [screenHolder] { presentDebugSheet(screenHolder->lock()); };
      return shell::makeMainSidebar(model, std::move(s));
    };
    c.backend = [session]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return session->backend(); };
    c.makeSupplementaryWindow = [parts, chatParts, session, main = c.mainViewModel](ui::Window& window) {
      if (!parts.addWindow) return;
      auto panel = shell::navigation::NavigationBarSupplementaryWindow::createBeside(
          window, supplementaryWindowDependencies(parts, *chatParts->chat, session, main));
      const double level = panel->windowLevel();
      parts.addWindow(std::move(panel), level);
    };
    c.webHost = parts.webHost;
    c.presentAlert = parts.presentAlert;
    {
      auto age = std::make_shared<shell::AgeVerificationModifierServices>();
      age->users = c.mainViewModel->userManager();
      age->requests = &session->showAgeVerification;
      age->dynamicConfig = [flags = parts.flags](const std::string& name) {
        return flags ? foundation::orderedJson(flags->getDynamicConfig(name).value) : foundation::Json::object();
      };
      age->log = parts.log;
      age->event = parts.event;
      age->signOut = [session, loop = parts.loop] { runtime::spawnDetached(*loop, session->logout()); };
      c.ageVerification = age;
    }
    c.reloadData = runtime::Publisher<bool>(session->reloadData);
    c.refreshAuthStatus = [session] { session->refreshAuthStatus(); };
    c.checkGate = parts.checkGate;
    c.useAnonymousFlagUser = parts.useAnonymousFlagUser;
    return std::make_shared<shell::MainViewController>(std::move(c));
  };
  auto screen = std::make_shared<shell::MainScreenController>(std::move(makeModel), std::move(makeController));
  *screenHolder = screen;
  screen->startCompanion = [companionCalls](std::string id, std::optional<models::CompanionFollowup> followup) {
    return companionCalls->starter()(std::move(id), std::move(followup));
  };
  screen->backend = [session]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return session->backend(); };
  screen->viewModel = parts.viewModel;
  screen->webHost = parts.webHost;
  if (auto engine = parts.imageEngine) {
    screen->openMediaPost = [engine, loop = parts.loop](const std::string& postID) {
      runtime::spawnDetached(*loop, engine->manager().openSharedMediaPost(postID));
    };
    screen->uploadImage = [engine](const foundation::Data& image, const std::string& source) {
      engine->manager().requestUpload(std::string(image.begin(), image.end()), source);
    };
    screen->showUploadGallery = [engine] { engine->manager().showUploadImageGallery.send({}); };
  }
  return screen;
}

}  // namespace zorb::tools
