#include "app/root/main_screen_parts.h"

#include <chrono>
#include <cmath>

#include "api/backend/zorb_backend.h"
#include "app/cards/card_parsers.h"
#include "app/chat/assets_manager.h"
#include "app/companions/appearance/controller/avatar_appearance_controller.h"
#include "app/companions/characters/companion_call.h"
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/conversation/screen/lumora_intro.h"
#include "app/shell/startup/app_hooks.h"
#include "app/markdown/content/main_screen_reading.h"
#include "app/shell/tasks/tasks_manager.h"
#include "app/ui/authenticated_asset_requests.h"
#include "platform/http/url_session.h"
#include "platform/ui/views/main_loop_timeline.h"
#include "platform/runtime/task_handle.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/chat/assets_manager_attachment_store.h"
#include "app/input/composition_manager.h"
#include "app/input/photo_asset_services.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/markdown/content/markdown_content_services.h"
#include "app/models/zorb_card.h"
#include "app/session/zorb_model.h"
#include "app/shell/main/main_view_model.h"
#include "app/shell/view_model.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_document.h"
#include "app/root/attachment_sources.h"
#include "app/root/card_kinds.h"
#include "app/root/companion_calls.h"
#include "app/root/dictation.h"
#include "app/root/image_engine.h"
#include "app/root/store_services.h"
#include "app/root/whats_new_sheets.h"

namespace zorb::root {

std::optional<foundation::Json> AppChatHost::parameter(const std::string& store, const std::string& key) {
  if (!parts_.flags) return std::nullopt;
  return parts_.flags->getParameterStore(store).value(key);
}

void AppChatHost::logInputTime(std::optional<bool> showingTypeaheads) {
  if (parts_.hooks) parts_.hooks->inputTime(showingTypeaheads);
}

void AppChatHost::turnSent() {
  if (parts_.hooks) parts_.hooks->turnSent();
}

std::string AppChatHost::assetsServer() { return parts_.assetsServer ? parts_.assetsServer() : std::string(); }

chat::ConversationsManager* AppChatHost::store() const {
  auto chat = chat_.lock();
  return chat && chat->chat ? chat->chat->conversationsManager().get() : nullptr;
}

bool AppChatHost::mainStoreHasSelectedCompanion() {
  chat::ConversationsManager* s = store();
  return s && s->list().selectedCompanionID().value().has_value();
}

std::optional<std::string> AppChatHost::selectedCompanionCharacterID() {
  chat::ConversationsManager* s = store();
  auto chat = chat_.lock();
  if (!s || !chat || !chat->companionCalls) return std::nullopt;
  auto id = s->list().selectedCompanionID().value();
  if (!id || !chat->companionCalls->systemPrompt(*id)) return std::nullopt;
  return id;
}

std::string AppChatHost::customPersonalityForRequest() {
  chat::ConversationsManager* s = store();
  return s ? s->customPersonalityForRequest().value_or(std::string()) : std::string();
}

runtime::Task<Result<std::vector<std::string>>> AppChatHost::fileAttachmentIDs(
    std::vector<models::MessageAttachment> attachments) {
  auto store = assets_.lock();
  if (!store) co_return co_await ChatViewModelHost::fileAttachmentIDs(std::move(attachments));
  co_return co_await store->getFileAttachmentIDs(std::move(attachments));
}

std::optional<chat::AttachmentAsset> AppChatHost::assetWithRemoteID(const std::string& fileID) {
  auto store = assets_.lock();
  if (!store) return std::nullopt;
  for (const models::Asset& asset : store->assets.value()) {
    if (asset.remoteID != fileID) continue;
    chat::AttachmentAsset found{.remoteKey = asset.remoteKey};
    if (asset.dimensions) found.dimensions = std::pair(asset.dimensions->width, asset.dimensions->height);
    return found;
  }
  return std::nullopt;
}

void AppChatHost::addAttachments(const std::vector<models::MessageAttachment>& attachments) {
  if (auto store = assets_.lock()) chat::AssetsManagerAttachmentStore(store).addAttachments(attachments);
}

void AppChatHost::cancelLocalLoadingTasks() {
  if (auto store = assets_.lock()) store->cancelLoadingTasks();
}

ChatParts::~ChatParts() = default;

namespace {

// The parameter store "composition" of the flag client: the uploads' size
// limit and the document picker's types.
featureflags::ParameterStore compositionParameters(const featureflags::FeatureFlagClient* flags) {
  return flags ? flags->getParameterStore("composition") : featureflags::ParameterStore("composition");
}

}  // namespace

std::shared_ptr<shell::MainViewModel> makeAppMainViewModel(const AppMainScreenParts& parts,
                                                           const std::shared_ptr<ChatParts>& chatParts,
                                                           const std::shared_ptr<session::ZorbModel>& session,
                                                           const std::shared_ptr<AppCompanionCalls>& companionCalls) {
  runtime::MainLoop& loop = *parts.loop;
  // One user manager, one sidebars manager and one window model for the
  // chat and the main screen; the user manager first, for the store's
  // hooks into it.
  auto users = parts.makeUserManager();
  chat::ChatStoreServices services;
  // One card decoder, the card library's, for streamed cards and for the
  // cards of stored replies.
  auto now = [&loop] { return models::Date::now(loop.clock()); };
  services.parseCard = cards::storeCardParser(cards::sharedZorbCardDecoder(), now);
  services.log = parts.log;
  services.checkGate = parts.checkGate;
  auto engine = parts.imageEngine;
  if (engine) services.imageGenerationManager = [engine] { return engine->hooks(); };
  services.companionSystemPrompt = companionCalls->systemPromptHook();
  addAppStoreHooks(services, {.hooks = parts.hooks, .users = users, .viewModel = parts.viewModel, .chat = chatParts});
  requireAppStoreServices(services, "the app's conversation store");
  auto store = chat::ConversationsManager::create(
      loop, [session]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return session->backend(); }, services);
  // The app's one attachment store: what the composer attaches is loaded
  // and uploaded at once, and a send waits for its file ids.
  const featureflags::FeatureFlagClient* flags = parts.flags;
  chat::AssetsManagerServices assets{
       .loop = &loop,
       // The session held weakly: the store may outlive the app's teardown.
       .backend = [weak = std::weak_ptr<session::ZorbModel>(session)]() -> std::shared_ptr<backend::ZorbBackendProtocol> {
         auto s = weak.lock();
         return s ? s->backend() : nullptr;
       },
       .log = parts.log,
       .logEvent = [event = parts.event](const std::string& name, const telemetry::AnalyticsProperties&) {
         if (event) event(name, foundation::Json::object());
       },
       .parameterInt = [flags](const std::string& store, const std::string& key, std::int64_t fallback) {
         return store == "composition" ? compositionParameters(flags).getInt(key, fallback) : fallback;
       },
       // A sent file's key, resolved against the assets server, with the
       // signed-in user's credentials and a 60-second time-out.
       .makeAuthenticatedURLRequest = [requests = parts.assetRequests](const std::string& key)
           -> std::optional<http::HttpRequest> {
         const appui::AuthenticatedAssetRequests* assets = requests();
         auto request = assets ? assets->makeAuthenticatedURLRequest(key) : std::nullopt;
         if (!request) return std::nullopt;
         http::HttpRequest out{.url = request->url.absoluteString()};
         out.headers.assign(request->headers.begin(), request->headers.end());
         out.timeout = std::chrono::milliseconds(std::llround(request->timeoutSeconds * 1000));
         return out;
       },
       .presentErrorAlert = [alert = parts.presentAlert](const std::string& message) {
         if (alert) alert("Error", message);
       }};
  // Pictures are read from the device's photo library (the image engine's,
  // kept alive with it) and encoded off the main loop.
  input::PhotoAssetServices::fill(assets, std::shared_ptr<photos::PhotoLibrary>(engine, &engine->photoLibrary()),
                                  *parts.renderQueue);
  chatParts->assets = chat::AssetsManager::create(std::move(assets));
  chatParts->host = std::make_unique<AppChatHost>(parts, chatParts->assets, chatParts);
  // The composer is focused while its own text view has the keyboard: from
  // the moment it begins editing until it ends.
  auto keyboard = chatParts->composerKeyboard;
  chatParts->composer = input::CompositionManager::create(
      {.clock = loop.clock(),
       .assets = std::make_shared<chat::AssetsManagerAttachmentStore>(chatParts->assets),
       .keyboardPresented = runtime::Publisher<bool>(*keyboard)});
  appui::ResizableTextFieldModel& field = chatParts->composer->resizableTextFieldModel();
  chatParts->mirrored.push_back(field.didBeginEditing.sink([keyboard](const std::string&) {
    if (!keyboard->value()) keyboard->send(true);
  }));
  chatParts->mirrored.push_back(field.didEndEditing.sink([keyboard](const std::string&) {
    if (keyboard->value()) keyboard->send(false);
  }));
  shell::MainViewModelDependencies d;
  d.loop = parts.loop;
  d.userManager = users;
  d.conversationsManager = store;
  d.isTemporaryChat = [chatParts] {
    return chatParts->chat && chatParts->chat->chatConversationManager().isTemporaryChat.value();
  };
  d.endTemporaryChat = [chatParts] {
    if (chatParts->chat) chatParts->chat->chatConversationManager().isTemporaryChat.send(false);
  };
  d.sentUserMessage = [chatParts](const models::Message& message) {
    if (chatParts->chat) chatParts->chat->chatConversationManager().sentUserMessage.send(message);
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
    d.imageGeneration.reloadData = [engine] { engine->manager().signals().reloadData().send({}); };
    d.imageGeneration.reset = [engine] { engine->manager().reset(); };
    d.imageGeneration.setHasCreatedAVideo = [engine](bool made) {
      engine->manager().signals().hasCreatedAVideo().send(made);
    };
  }
  d.log = parts.log;
  d.event = parts.event;
  // Closing voice mode records the time the user was active with it.
  d.logUserActiveTime = [hooks = parts.hooks] { hooks->userActiveTime(); };
  auto main = shell::MainViewModel::create(std::move(d));
  chatParts->main = main;
  const std::string timeZone = parts.timeZone.empty() ? std::string("UTC") : parts.timeZone;
  chatParts->tasks = shell::tasks::TasksManager::create(
      {.loop = parts.loop,
       .backend = [session] { return session->backend(); },
       .log = parts.log,
       .event = [event = parts.event](const std::string& name) {
         if (event) event(name, foundation::Json::object());
       },
       .timeZoneIdentifier = [zone = timeZone] { return zone; },
       .offerNotificationsRequest = [loop = parts.loop, weak = std::weak_ptr<session::ZorbModel>(session)] {
         if (auto model = weak.lock()) runtime::spawnDetached(*loop, model->requestNotificationsIfNeeded(true));
       }});
  chatParts->tasks->showTasks
      .sink([weak = std::weak_ptr<conversation::MainScreenState>(chatParts->conversationMain)](const std::monostate&) {
        if (auto content = weak.lock()) content->showTasks.send(std::monostate{});
      })
      .store(chatParts->mirrored);
  // A reply's task card: its proposal shows the tasks and, a moment later,
  // the editor filled in from it, through the app's one tasks manager.
  chatParts->replyTimeline = std::make_shared<ui::MainLoopTimeline>(*parts.loop);
  chatParts->replyMain = std::make_shared<markdown::MainScreenReading>();
  chatParts->replyMain->tasksManager = markdown::TasksManager::make(*chatParts->replyTimeline, parts.markdown);
  chatParts->replyMain->tasksManager->timeZoneIdentifier = [timeZone] { return timeZone; };
  {
    std::weak_ptr<shell::tasks::TasksManager> tasks = chatParts->tasks;
    chatParts->replyMain->tasksManager->showTasks
        .sink([tasks](const std::monostate&) {
          if (auto manager = tasks.lock()) manager->showTasks.send(std::monostate{});
        })
        .store(chatParts->mirrored);
    chatParts->replyMain->tasksManager->editTask
        .sink([tasks](const std::optional<models::TaskWithSchedule>& task) {
          if (auto manager = tasks.lock()) manager->editTask.send(task);
        })
        .store(chatParts->mirrored);
  }
  if (parts.replyMain) *parts.replyMain = chatParts->replyMain;
  chatParts->whatsNew = AppWhatsNewSheets::create(
      {.loop = parts.loop,
       .markdown = parts.markdown,
       .users = users,
       .appVersion = parts.shortVersion,
       .openLink = parts.openLink,
       .connectedKeyWindows = parts.connectedKeyWindows});
  chatParts->whatsNew->follow(main->presentation().showWhatsNew(), chatParts->conversationMain);
  chatParts->users = users ? std::shared_ptr<chat::UserStateSource>(users) : std::make_shared<chat::UserStateSource>();
  chatParts->toolbarModel = makeToolbarModel(parts, session, users);
  chatParts->attachmentSources = AppAttachmentSources::create(
      {.toolbar = chatParts->toolbarModel,
       .composer = chatParts->composer,
       .logEvent = [event = parts.event](const std::string& name, bool) {
         if (event) event(name, foundation::Json::object());
       },
       .log = parts.log,
       .presentErrorAlert = [alert = parts.presentAlert](const std::string& message) {
         if (alert) alert("Error", message);
       },
       .allowedTypeIdentifiers = [flags]() -> std::optional<std::vector<std::string>> {
         const auto store = compositionParameters(flags);
         if (!store.has("upload_allowed_type_identifiers")) return std::nullopt;
         return store.getStringArray("upload_allowed_type_identifiers", {});
       }});
  // The app's window model is process-wide: held without ownership.
  std::shared_ptr<chat::AppViewModel> appViewModel =
      parts.viewModel ? std::shared_ptr<chat::AppViewModel>(std::shared_ptr<void>(), parts.viewModel)
                      : std::make_shared<chat::AppViewModel>();
  chatParts->chat = chat::ChatViewModel::create(
      {.loop = loop,
       .host = *chatParts->host,
       .sidebarsManager = main->sidebarsManager(),
       .conversationsManager = store,
       .userManager = chatParts->users,
       .imageGenerationManager = engine ? engine->chatSavedPosts() : std::make_shared<chat::SavedPostsHolder>(),
       .appViewModel = appViewModel,
       .session = session,
       .renderQueue = parts.renderQueue,
       .rendering = parts.markdown->renderer,
       .compositionManager = chatParts->composer,
       .toolbarViewModel = chatParts->toolbarModel});
  // A shared conversation's own chat view model: a new store over the same
  // services (the shared turns stay out of the user's history until
  // continued), side bars, image holder and composer of its own, the
  // user manager and toolbar model of the main chat.
  {
    std::weak_ptr<ChatParts> weakParts = chatParts;
    runtime::MainLoop* mainLoop = &loop;
    runtime::Executor* renderQueue = parts.renderQueue;
    auto renderer = parts.markdown->renderer;
    chatParts->makePrivateChat = [weakParts, mainLoop, services, session, appViewModel, renderQueue,
                                  renderer]() -> std::shared_ptr<chat::ChatViewModel> {
      auto owner = weakParts.lock();
      if (!owner || !owner->host) return nullptr;
      auto privateStore = chat::ConversationsManager::create(
          *mainLoop, [session]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return session->backend(); },
          services);
      return chat::ChatViewModel::create(
          {.loop = *mainLoop,
           .host = *owner->host,
           .sidebarsManager = std::make_shared<chat::SidebarsManager>(),
           .conversationsManager = privateStore,
           .userManager = owner->users,
           .imageGenerationManager = std::make_shared<chat::SavedPostsHolder>(),
           .appViewModel = appViewModel,
           .session = session,
           .renderQueue = renderQueue,
           .rendering = renderer,
           .compositionManager = input::CompositionManager::create({.clock = mainLoop->clock()}),
           .toolbarViewModel = owner->toolbarModel});
    };
  }
  // The app's primary chat: the one the screens over the chat and the
  // session's hooks reach.
  chatParts->conversationMain->primaryChat = chatParts->chat;
  if (engine) engine->linkChat(store, chatParts->chat);
  if (engine) engine->followPager(main->sidebarsManager());
  // The chat screen reads the pager's position, voice mode and the
  // companions switch from its own model: they follow the main screen's.
  {
    auto conversationMain = chatParts->conversationMain;
    chatParts->mirrored.push_back(main->sidebarsManager()->rightbarShownPercent.sink(
        [conversationMain](double r) { conversationMain->rightbarShownPercent.send(r); }));
    chatParts->mirrored.push_back(main->presentation().isVoicePresented().sink(
        [conversationMain](bool v) { conversationMain->isVoicePresented.send(v); }));
    chatParts->mirrored.push_back(main->presentation().isVoicePresented().sink(
        [reply = chatParts->replyMain](bool v) { reply->isVoicePresented.send(v); }));
    // A companion call closed before its voice session ran says what it
    // kept unsent.
    chatParts->mirrored.push_back(main->presentation().isVoicePresented().sink(
        [calls = std::weak_ptr<AppCompanionCalls>(companionCalls)](bool v) {
          auto c = calls.lock();
          if (!v && c && c->hasVoiceManager()) c->voiceManager()->textMessages().reportUnsent();
        }));
    chatParts->mirrored.push_back(main->companionsSwitch().enableAvatarsPublisher().sink(
        [conversationMain](bool v) { conversationMain->enableAvatars.send(v); }));
    // The presentations the chat page makes on the main screen's requests:
    // the customise sheet, the sidebar in a sheet and the image gallery.
    chatParts->mirrored.push_back(main->presentation().showCustomizeZorb().sink(
        [conversationMain](const std::monostate&) { conversationMain->showCustomizeZorb.send(std::monostate{}); }));
    chatParts->mirrored.push_back(main->sidebarsManager()->triggerSidebarShownInSheet.sink(
        [conversationMain](bool shown) { conversationMain->triggerSidebarShownInSheet.send(shown); }));
    chatParts->mirrored.push_back(main->generatedContentManager()->showImageGallery.sink(
        [conversationMain](bool shown) { conversationMain->showImageGallery.send(shown); }));
    // The page the pager shows, and the gate of the image tab's intro, read
    // now and at each update of the remote flags.
    chatParts->mirrored.push_back(main->sidebarsManager()->isSidebarShown.sink(
        [conversationMain](appui::SidebarLayout layout) { conversationMain->isSidebarShown.send(layout); }));
    auto readIntroGate = [conversationMain, gate = parts.checkGate] {
      const std::optional<bool> on = gate ? std::optional(gate(conversation::screen::kLumoraIntroGate)) : std::nullopt;
      if (conversationMain->iosShowTryItNowImageTabToAltavo.value() != on) {
        conversationMain->iosShowTryItNowImageTabToAltavo.send(on);
      }
    };
    readIntroGate();
    if (parts.viewModel) {
      chatParts->mirrored.push_back(parts.viewModel->featureFlagsUpdated.sink(
          [loop = parts.loop, readIntroGate](const std::monostate&) { loop->async(readIntroGate); }));
    }
    // The appearance editor's fitting mode and its full-screen mode: the
    // companion's Outfit control turns them on in the main screen's model;
    // the chat page shows its Cancel and Done while they are on, and those
    // turn them off, with the paging switch, in its own. Each pair follows
    // the other (an equal value is not sent again, so neither echoes).
    std::weak_ptr<shell::MainViewModel> screen = main;
    std::weak_ptr<conversation::MainScreenState> page = conversationMain;
    using Flag = runtime::CurrentValueSubject<bool>;
    auto follow = [&](Flag& from, std::function<Flag*()> to) {
      chatParts->mirrored.push_back(from.sink([to](bool on) {
        if (Flag* f = to(); f && f->value() != on) f->send(on);
      }));
    };
    follow(main->presentation().isFittingModeEnabled(), [page]() -> Flag* {
      auto p = page.lock();
      return p ? &p->isFittingModeEnabled : nullptr;
    });
    follow(conversationMain->isFittingModeEnabled, [screen]() -> Flag* {
      auto m = screen.lock();
      return m ? &m->presentation().isFittingModeEnabled() : nullptr;
    });
    follow(main->presentation().isFullscreenModeEnabled(), [page]() -> Flag* {
      auto p = page.lock();
      return p ? &p->isFullscreenModeEnabled : nullptr;
    });
    follow(conversationMain->isFullscreenModeEnabled, [screen]() -> Flag* {
      auto m = screen.lock();
      return m ? &m->presentation().isFullscreenModeEnabled() : nullptr;
    });
    std::weak_ptr<shell::SidebarsManager> sidebars = main->sidebarsManager();
    chatParts->mirrored.push_back(conversationMain->disableHorizontalPaging.sink([sidebars](bool off) {
      if (auto s = sidebars.lock(); s && s->disableHorizontalPaging.value() != off) s->disableHorizontalPaging.send(off);
    }));
    // Cancel rolls the companion's appearance back to the one it had
    // before the editor opened, then leaves fitting mode.
    std::weak_ptr<AppCompanionCalls> calls = companionCalls;
    conversationMain->stopAppearanceFitting = [calls, loop = parts.loop](std::function<void()> done) {
      auto c = calls.lock();
      companions::CompanionCall* call = c ? c->call() : nullptr;
      std::shared_ptr<companions::AvatarAppearanceController> controller =
          call ? call->avatarViewModel().appearanceController : nullptr;
      if (!controller) {
        done();
        return;
      }
      runtime::spawnDetached(*loop, [](std::shared_ptr<companions::AvatarAppearanceController> controller,
                                       std::function<void()> done) -> runtime::Task<void> {
        co_await controller->cancel();
        done();
      }(controller, std::move(done)));
    };
    // The input bar's size, which the transcript keeps clear at its bottom,
    // as the toolbar reports it.
    auto sizes = chatParts->toolbar;
    chatParts->mirrored.push_back(chatParts->toolbarModel->toolbarVoiceChatInputSize.sink(
        [sizes](const std::optional<ui::Size>& size) { sizes->toolbarVoiceChatInputSize.send(size); }));
  }
  std::weak_ptr<shell::MainViewModel> weakMain = main;
  companionCalls->make({.loop = parts.loop,
                        .session = session,
                        .flags = parts.flags,
                        .users = users,
                        .store = store,
                        .log = parts.log,
                        .event = parts.event,
                        .viewModel = parts.viewModel,
                        .mainViewModel = [weakMain] { return weakMain.lock(); },
                        .audio = parts.audio,
                        .home = parts.home,
                        .serviceURL = parts.companionService,
                        .paths = parts.companionPaths,
                        .photoLibrary = parts.photoLibrary,
                        .permissions = parts.permissions});
  // Voice mode draws and drives the app's one voice session, the one the
  // main view model starts and closes.
  chatParts->voice = makeVoiceMode(parts, session, main, store, companionCalls);
  chatParts->dictation =
      makeAppDictation({.loop = parts.loop,
                        .composer = chatParts->composer,
                        .audio = parts.audio,
                        .caches = parts.caches,
                        .checkGate = parts.checkGate,
                        .log = parts.log,
                        .event =
                            [event = parts.event](const std::string& name) {
                              if (event) event(name, foundation::Json::object());
                            },
                        .voicePresented = runtime::Publisher<bool>(main->presentation().isVoicePresented())});
  return main;
}

}  // namespace zorb::root
