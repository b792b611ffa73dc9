#include "app/root/image_engine.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "api/backend/zorb_backend.h"
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/store_channels.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/feed/lumora_camera_roll_view_model.h"
#include "app/imagegen/input/camera_popover.h"
#include "app/imagegen/input/image_input_configuration.h"
#include "app/imagegen/input/image_input_engine.h"
#include "app/imagegen/input/image_mode_input_model.h"
#include "app/imagegen/input/image_mode_input_view.h"
#include "app/imagegen/viewer/lightbox_photo_saving.h"
#include "app/input/toolbar/toolbar_image_controls.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/chat/user/appearance_settings.h"
#include "app/shell/managers/education_manager.h"
#include "app/shell/main/sidebars_manager.h"
#include "app/chat/user/user_manager.h"
#include "app/voice/permissions/zorb_speech_permission_status.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_session.h"
#include "platform/http/url_session.h"
#include "platform/permissions/permission_store.h"
#include "platform/photos/photo_library.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/views/alert_controller.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/window.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/websocket/web_socket_client.h"
#include "app/root/image_page.h"
#include "app/root/image_share_sheet.h"
#include "app/chat/user/user_settings.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/photos/photo_media_saver.h"
#include "platform/shortvideo/short_video_share_sdk.h"

namespace zorb::root {

// What the engine reaches of the chat, filled once both exist.
struct AppImageEngine::Links {
  std::weak_ptr<chat::ConversationsManager> store;
  std::weak_ptr<chat::ChatViewModel> chat;
  // The page in front of the pager, as the feed reads it.
  runtime::CurrentValueSubject<imagegen::SidebarLayout> page{imagegen::SidebarLayout::none};
  // The main screen's pager, held still while a screen stacks over the feed.
  std::weak_ptr<shell::SidebarsManager> sidebars;
  // The feed page made last: what it presents last presents the sheets
  // and alerts of its viewers.
  std::weak_ptr<ui::ViewController> feed;

  // The top of the feed's presented screens, or null without a feed in a
  // window.
  ui::ViewController* presenter() const {
    auto shown = feed.lock();
    if (!shown || !shown->isViewLoaded() || !shown->view()->window()) return nullptr;
    ui::ViewController* top = shown.get();
    while (top->presentedViewController()) top = top->presentedViewController();
    return top;
  }
};

namespace {

imagegen::SidebarLayout feedLayout(appui::SidebarLayout layout) {
  switch (layout) {
    case appui::SidebarLayout::none: return imagegen::SidebarLayout::none;
    case appui::SidebarLayout::left: return imagegen::SidebarLayout::left;
    case appui::SidebarLayout::lumora: return imagegen::SidebarLayout::lumora;
    case appui::SidebarLayout::companions: return imagegen::SidebarLayout::companions;
  }
  return imagegen::SidebarLayout::none;
}

runtime::Task<Result<void>> reconnectChat(std::weak_ptr<chat::ChatViewModel> weak, std::string localID,
                                          std::string conversationID) {
  auto chat = weak.lock();
  if (!chat) co_return Error("imagegen", "the chat is gone");
  auto reconnected = chat->reconnect(std::move(localID), std::move(conversationID));
  co_return co_await std::move(reconnected);
}

// The chat's cancel of the reply in the conversation with this server id:
// a video's reply task goes by that id, so no local id is handed on (one
// would name a task that does not exist and leave the reply running).
runtime::Task<void> cancelChatReply(std::weak_ptr<chat::ChatViewModel> weak, std::string conversationID) {
  auto chat = weak.lock();
  if (!chat) co_return;
  co_await chat->cancelInflightMessageForCurrentConversation(conversationID, std::nullopt);
}

}  // namespace

AppImageEngine::AppImageEngine(AppImageEngineParts parts)
    : parts_(std::move(parts)), session_(std::make_unique<http::UrlSession>()), links_(std::make_shared<Links>()) {
  auto log = parts_.log;
  auto backend = parts_.backend;
  std::weak_ptr<Links> links = links_;
  imagegen::ImageGenerationManager::Dependencies d{
      .sockets = websocket::WebSocketClient::factory({}, *parts_.loop),
      .session = session_.get(),
      .settings = parts_.settings,
      .feedURL = parts_.feedURL,
      .credentialHeaders =
          [backend] {
            imagegen::MediaRequestOrigins::Headers headers;
            auto api = backend ? backend() : nullptr;
            if (!api) return headers;
            for (const auto& [name, values] : api->headers()) {
              for (const auto& value : values) headers.emplace_back(name, value);
            }
            return headers;
          },
      .assetOrigins = parts_.assetOrigins,
      .isSignedIn = parts_.isSignedIn,
      .backend = [backend]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return backend ? backend() : nullptr; },
      .recordEvent =
          [event = parts_.event](const imagegen::FeedAnalyticsEvent& e) {
            if (event) event(e.name, analyticsProperties(e.properties));
          },
      .home = parts_.home,
      // Both the log and the engine's progress lines go to the app log:
      // standard output carries only what the user asked for.
      .log = imagegen::FeedLog{.log =
                                   [log](std::string_view line, telemetry::LogLevel level) {
                                     if (log) log(line, level);
                                   },
                               .print =
                                   [log](std::string_view line) {
                                     if (log) log(line, telemetry::LogLevel::info);
                                   }},
      .isGateOn = parts_.isGateOn,
      .conversations = [links]() -> std::shared_ptr<chat::ConversationsManager> {
        auto l = links.lock();
        return l ? l->store.lock() : nullptr;
      },
      .reconnectConversation = [links](std::string localID, std::string conversationID) {
        auto l = links.lock();
        return reconnectChat(l ? l->chat : std::weak_ptr<chat::ChatViewModel>(), std::move(localID),
                             std::move(conversationID));
      },
  };
  // A viewer's share: the system's share sheet over the feed's screens,
  // and the apps the system says it can open.
  d.canOpenURL = [links](const std::string& url) {
    auto l = links.lock();
    ui::ViewController* top = l ? l->presenter() : nullptr;
    const auto& canOpen = top ? top->view()->window()->system().canOpenURL : nullptr;
    return canOpen && canOpen(url);
  };
  d.presentSystemShareSheet = [links](std::vector<std::string> items) {
    auto l = links.lock();
    if (ui::ViewController* top = l ? l->presenter() : nullptr) {
      top->present(std::make_shared<ui::ActivityViewController>(std::move(items)), true);
    }
  };
  // A share the engine routes to the feature's sheet: the media share
  // sheet over the feed's screens, on the window's system.
  d.presentMediaShareSheet = [this, links](const imagegen::MediaShareRequest& request) {
    auto l = links.lock();
    ui::ViewController* top = l ? l->presenter() : nullptr;
    if (!top) return;
    const featureflags::FeatureFlagClient* flags = parts_.flags;
    foundation::UserDefaults* settings = parts_.settings;
    auto backend = parts_.backend;
    ImageShareSheetParts sheet{
        .loop = parts_.loop,
        .backend = [backend]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return backend ? backend() : nullptr; },
        .isGateOn = parts_.isGateOn,
        .lumoraParameters =
            [flags] { return flags ? flags->getParameterStore("lumora") : featureflags::ParameterStore("lumora"); },
        .photos = mediaSaver_.get(),
        .identifiers = &savedMediaIdentifiers_,
        .shortVideo = shortVideo_.get(),
        .instagramApplicationID = parts_.instagramApplicationID,
        .hapticsEnabled =
            [settings] {
              const auto& key = chat::keys::hapticFeedbackGeneral.key;
              return !settings || !settings->contains(key) || settings->boolValue(key);
            },
        .log = parts_.log,
        .event = parts_.event,
    };
    top->present(makeImageShareSheet(sheet, request, *top->view()->window()), true);
  };
  // Spoken prompts: the device's microphone, under the app's permission.
  audioSession_ = std::make_unique<audio::AudioSession>();
  d.audioSession = audioSession_.get();
  d.micPermissionGranted = [this] {
    return permissions_ && permissions_->status(permissions::Permission::microphone) == permissions::PermissionStatus::granted;
  };
  d.makeAudioEngine = [loop = parts_.loop, devices = parts_.audio] { return std::make_unique<audio::AudioEngine>(*loop, devices); };
  manager_ = std::make_unique<imagegen::ImageGenerationManager>(*parts_.loop, std::move(d));
  input_ = std::make_shared<imagegen::ImageInputEngine>();
  imagegen::linkImageInputEngine(*input_, *manager_);
  pool_ = std::make_unique<runtime::ThreadPool>(1, *parts_.loop);
  library_ = std::make_unique<photos::PhotoLibrary>(parts_.photoLibrary.empty() ? parts_.home / "PhotoLibrary"
                                                                                : parts_.photoLibrary);
  mediaSaver_ = std::make_unique<photos::PhotoMediaSaver>(*library_);
  shortVideo_ = std::make_unique<shortvideo::ShortVideoShareSdk>();
  cameraRoll_ = std::make_unique<imagegen::LumoraCameraRollViewModel>(*parts_.loop, *pool_, *library_,
                                                                      imagegen::LumoraCameraRollViewModel::Services{});
  permissions_ = std::make_unique<permissions::PermissionStore>(parts_.permissions);
  permissions::PermissionStore* store = permissions_.get();
  // The input bar's speak button listens under the app's microphone
  // permission (without it, it asks for the permission instead).
  input_->micPermissionStatus = [store] { return voice::microphoneStatus(store->status(permissions::Permission::microphone)); };
  photoSaving_ = std::make_shared<imagegen::LightboxPhotoSaving>(imagegen::LightboxPhotoSavingServices{
      .library = library_.get(),
      .pool = pool_.get(),
      .presentAlert =
          [links](std::shared_ptr<ui::AlertController> alert) {
            auto l = links.lock();
            if (ui::ViewController* top = l ? l->presenter() : nullptr) top->present(std::move(alert), true);
          },
      .openSettings = [store] { store->openSettings(); },
      .logEvent = {},
      .logError =
          [log](const std::string& line) {
            if (log) log(line, telemetry::LogLevel::error);
          }});
}

AppImageEngine::~AppImageEngine() {
  page_.cancel();
  popoverShown_.cancel();
  inputBar_.reset();
  // The input link reads the engine: it goes first.
  input_.reset();
  manager_.reset();
}

std::shared_ptr<chat::ImageGenerationHooks> AppImageEngine::hooks() const { return manager_->hooks(); }

imagegen::SaveButtonServices AppImageEngine::saveButtonServices() {
  permissions::PermissionStore* store = permissions_.get();
  auto log = parts_.log;
  return {.library = library_.get(),
          .pool = pool_.get(),
          .presentAlert = {},
          .openSettings = [store] { store->openSettings(); },
          .logError = [log](std::string_view line) {
            if (log) log(line, telemetry::LogLevel::error);
          }};
}

std::shared_ptr<chat::SavedPostsHolder> AppImageEngine::chatSavedPosts() const {
  return manager_->chatSavedPosts();
}

void AppImageEngine::linkChat(const std::shared_ptr<chat::ConversationsManager>& store,
                              const std::weak_ptr<chat::ChatViewModel>& chat) {
  ZORB_ASSERT_UI_THREAD();
  links_->store = store;
  links_->chat = chat;
}

void AppImageEngine::followPager(const std::shared_ptr<shell::SidebarsManager>& sidebars) {
  ZORB_ASSERT_UI_THREAD();
  links_->sidebars = sidebars;
  std::weak_ptr<Links> links = links_;
  page_ = sidebars->isSidebarShown.sink([links](appui::SidebarLayout layout) {
    auto l = links.lock();
    if (l && l->page.value() != feedLayout(layout)) l->page.send(feedLayout(layout));
  });
}

std::shared_ptr<ui::ViewController> AppImageEngine::makeFeedPage() {
  ZORB_ASSERT_UI_THREAD();
  auto log = parts_.log;
  ImageTabPageParts page{.loop = parts_.loop,
                         .manager = manager_.get(),
                         .input = input_,
                         .page = &links_->page,
                         .isSignedIn = parts_.isSignedIn,
                         .print = [log](std::string_view line) {
                           if (log) log(line, telemetry::LogLevel::info);
                         },
                         .sceneIsActive = parts_.sceneIsActive,
                         .sceneDidBecomeActive = parts_.sceneDidBecomeActive,
                         .store = links_->store.lock()};
  page.cameraRoll = cameraRoll_.get();
  // A second video of a picture first stops the first one's reply.
  std::weak_ptr<Links> links = links_;
  page.cancelVideoConversation = [links](std::string conversationID) {
    auto l = links.lock();
    return cancelChatReply(l ? l->chat : std::weak_ptr<chat::ChatViewModel>(), std::move(conversationID));
  };
  // Picked and taken photos upload through the chat service.
  auto backend = parts_.backend;
  page.upload.uploadFile = [backend](std::string jpeg) -> runtime::Task<backend::CallOutcome<models::UploadedFile>> {
    return uploadImageTabPicture(backend ? backend() : nullptr, std::move(jpeg));
  };
  page.upload.assetsServer = parts_.uploadAssetsServer;
  // The feed's and the viewer's streamed videos and tracks are paths on the
  // same assets server.
  page.assetsServer = parts_.uploadAssetsServer;
  // The camera is there unless the settings say the device has none.
  page.cameraAvailable = [available = parts_.cameraAvailable] { return available; };
  page.permissions = permissions_.get();
  page.checkGate = parts_.isGateOn;
  page.mainViewModelExists = [links] {
    auto l = links.lock();
    return l && !l->chat.expired();
  };
  page.photoSaving = photoSaving_;
  // A viewer over the feed hides the chat's top bar (its back button lies
  // there) and keeps the input bar, through which its picture is edited or
  // given a video prompt.
  if (auto user = parts_.videoUser) {
    page.videoModeFacts = [user, gate = parts_.isGateOn]() -> std::optional<imagegen::VideoModeFacts> {
      imagegen::VideoModeFacts facts;
      facts.checkGate = [gate](std::string_view name) { return gate && gate(name); };
      facts.user = user();
      return facts;
    };
  }
  // A screen stacked over the feed holds the pager on the image page: it
  // covers the feed's page, and a swipe that moved the pager on would slide
  // the pages away from under it (the companions page over it took its
  // touches).
  page.setBars = [links](bool, bool disablePaging, bool showNavigationBar) {
    auto l = links.lock();
    auto viewModel = l ? l->chat.lock() : nullptr;
    auto* shown = viewModel ? &viewModel->navigationBarViewModel().showNavigationBar : nullptr;
    if (shown && shown->value() != showNavigationBar) shown->send(showNavigationBar);
    auto sidebars = l ? l->sidebars.lock() : nullptr;
    if (sidebars && sidebars->disableHorizontalPaging.value() != disablePaging) {
      sidebars->disableHorizontalPaging.send(disablePaging);
    }
  };
  if (auto* settings = parts_.settings) {
    page.appOpenCount = [settings] { return static_cast<int>(settings->integer("appOpenCount")); };
  }
  // The chat's bars: the feed keeps clear of them.
  if (auto viewModel = links_->chat.lock()) {
    page.navigationBarSize = &viewModel->navigationBarViewModel().navigationBarTotalContentSize;
    if (auto toolbar = std::dynamic_pointer_cast<input::ToolbarViewModel>(viewModel->toolbarViewModel())) {
      page.toolbarSize = &toolbar->toolbarImageControlsSize;
    }
  }
  auto feed = makeImageFeedScreen(std::move(page), feedScreens_);
  links_->feed = feed;
  return feed;
}

std::shared_ptr<ui::ViewController> AppImageEngine::makeCameraPopover(runtime::CurrentValueSubject<bool>& shown) {
  ZORB_ASSERT_UI_THREAD();
  popoverShown_ = input_->isPresentingCameraPopover.sink([&shown](bool presented) {
    if (shown.value() != presented) shown.send(presented);
  });
  auto log = parts_.log;
  return std::make_shared<imagegen::CameraPopoverSupplementaryViewController>(
      input_, [log](const std::string& name, const foundation::Json&) {
        if (log) log("image page: " + name, telemetry::LogLevel::info);
      });
}

namespace {

// Hides the education tip of the linked manager, while one lives.
std::function<void()> educationTipHider(std::shared_ptr<std::weak_ptr<shell::EducationManager>> slot) {
  return [slot = std::move(slot)] {
    if (auto education = slot->lock(); education && education->showEducation.value()) {
      education->showEducation.send(std::nullopt);
    }
  };
}

}  // namespace

void AppImageEngine::linkEducation(const std::shared_ptr<shell::EducationManager>& education) { *education_ = education; }

std::shared_ptr<shell::EducationManager> AppImageEngine::education() const { return education_->lock(); }

ui::Node AppImageEngine::makeImageControls(AppImageControlsParts controls) {
  ZORB_ASSERT_UI_THREAD();
  if (!controls.toolbar || !controls.sidebars || !controls.users) {
    std::fprintf(stderr, "zorb: the image controls were made without their toolbar, sidebars or user manager\n");
    std::abort();
  }
  if (!inputConfiguration_) {
    // One configuration for every bar: a bar drawn earlier still reads it.
    inputConfiguration_ = std::make_unique<imagegen::ImageInputConfiguration>();
    if (parts_.flags) inputConfiguration_->load(*parts_.flags);
  }
  if (!inputBar_ || inputBarUsers_.lock() != controls.users || inputBarSidebars_.lock() != controls.sidebars) {
    if (inputBar_) inputBar_->stop();
    inputBarUsers_ = controls.users;
    inputBarSidebars_ = controls.sidebars;
    auto log = parts_.log;
    std::weak_ptr<Links> links = links_;
    inputBar_ = std::make_shared<imagegen::ImageModeInputModel>(imagegen::ImageModeInputServices{
        .loop = parts_.loop,
        .engine = input_,
        .configuration = inputConfiguration_.get(),
        .sidebars = controls.sidebars,
        .settings = &controls.users->settings(),
        .hideEducation = educationTipHider(education_),
        .cancelInflightMessage = [links](std::optional<std::string> conversationID) -> runtime::Task<void> {
          auto l = links.lock();
          auto chat = l ? l->chat.lock() : nullptr;
          if (!chat) co_return;
          co_await chat->cancelInflightMessageForCurrentConversation(std::move(conversationID), std::nullopt);
        },
        .videoProgressUpdated =
            [links](const std::string& key, const std::optional<std::string>& postID, double progress) {
              auto l = links.lock();
              if (auto store = l ? l->store.lock() : nullptr) {
                store->channels().announceVideoProgress(chat::VideoProgress{key, postID, progress});
              }
            },
        .event = parts_.event,
        .log = [log](const std::string& line) {
          if (log) log(line, telemetry::LogLevel::info);
        }});
    inputBar_->start();
  }
  auto bar = inputBar_;
  auto toolbar = controls.toolbar;
  std::weak_ptr<chat::UserManager> users = controls.users;
  auto event = parts_.event;
  return input::ToolbarImageControls(
      {.toolbar = toolbar,
       .makeInputView =
           [bar, toolbar, users, event, hide = educationTipHider(education_)] {
             auto manager = users.lock();
             chat::UserSettings* settings = manager ? &manager->settings() : nullptr;
             return imagegen::ImageModeInputView(
                 bar, {.toolbar = toolbar, .settings = settings, .hideEducation = hide, .event = event});
           },
       .currentLightboxDisplayedImage = &manager_->signals().currentLightboxDisplayedImage()});
}

}  // namespace zorb::root
