// The app program's image generation engine: one ImageGenerationManager for
// the running app, on the session's backend and credentials, its feed
// websocket at the server environment's address, its media under the app
// home. The main screen hands its hooks to the conversation store and its
// saved posts to the chat view model, links the chat once both exist, and
// lets it follow the page in front of the pager; the chat screen's image
// page (the feed over this engine), its camera popover and the toolbar's
// image controls come from `makeFeedPage`, `makeCameraPopover` and
// `makeImageControls`.
//
// Runs on the main loop. Ownership: the main screen's assembly keeps it for
// the screen's whole life; the store and the chat view model are held
// weakly.
//
//   auto engine = std::make_shared<AppImageEngine>(AppImageEngineParts{.loop = &loop, ...});
//   services.imageGenerationManager = [engine] { return engine->hooks(); };
//   engine->linkChat(store, chat);
//   deps.makeFeed = [engine] { return engine->makeFeedPage(); };
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "api/backend/zorb_backend.h"
#include "app/imagegen/feed/save_buttons.h"
#include "app/imagegen/library/video_mode_menu.h"
#include "app/ui/sidebar_layout_alias.h"
#include "platform/audio/virtual_audio_devices.h"
#include "platform/foundation/json_fwd.h"
#include "platform/foundation/log_level.h"
#include "platform/foundation/user_defaults.h"
#include "platform/permissions/permission_store.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/publisher.h"

namespace zorb::chat {
class ChatViewModel;
class ConversationsManager;
struct ImageGenerationHooks;
struct SavedPostsHolder;
class UserManager;
}  // namespace zorb::chat

namespace zorb::audio {
class AudioSession;
}

namespace zorb::imagegen {
class ImageGenerationManager;
class ImageInputEngine;
struct ImageInputConfiguration;
class ImageModeInputModel;
class LightboxPhotoSaving;
class LumoraCameraRollViewModel;
}  // namespace zorb::imagegen
namespace zorb::featureflags {
class FeatureFlagClient;
}
namespace zorb::input {
class ToolbarViewModel;
}

namespace zorb::shell {
class EducationManager;
struct SidebarsManager;
}  // namespace zorb::shell
namespace zorb::photos {
class PhotoLibrary;
class PhotoMediaSaver;
}

namespace zorb::shortvideo {
class ShortVideoShareSdk;
}

namespace zorb::runtime {
class ThreadPool;
}

namespace zorb::ui {
class Node;
class ViewController;
}

namespace zorb::http {
class UrlSession;
}

namespace zorb::root {

struct AppImageEngineParts {
  runtime::MainLoop* loop = nullptr;
  // The app home's root: the video cache and the media folder go below it.
  std::filesystem::path home;
  foundation::UserDefaults* settings = nullptr;
  // The session's backend (its credential headers, turns and uploads).
  std::function<std::shared_ptr<backend::ZorbBackend>()> backend;
  // The image-feed websocket address, read at every connection.
  std::function<std::string()> feedURL;
  // Origins that receive the credentials on downloads.
  std::vector<std::string> assetOrigins;
  // The assets server's base address (ending in a slash): uploaded
  // pictures, and the paths of streamed videos and tracks.
  std::function<std::string()> uploadAssetsServer;
  std::function<bool()> isSignedIn;
  std::function<void(std::string_view, foundation::LogLevel)> log;
  // The app's analytics: the engine's feed events and the share sheet's.
  std::function<void(const std::string& name, const foundation::Json& properties)> event;
  std::function<bool(std::string_view gate)> isGateOn;
  // The flag client the image bar's remote values come from; none: their
  // defaults.
  const featureflags::FeatureFlagClient* flags = nullptr;
  // The device's microphone, which spoken prompts capture while the app's
  // microphone permission (see `permissions`) is granted.
  audio::VirtualAudioDevices audio;
  // The app's scene: active, and coming back to the foreground.
  runtime::CurrentValueSubject<bool>* sceneIsActive = nullptr;
  const runtime::Publisher<std::monostate>* sceneDidBecomeActive = nullptr;
  // The signed-in user as the viewers' video modes menu weighs it (birth
  // year, kids mode), read at each use; none, or no user: no modes menu.
  std::function<std::optional<imagegen::VideoModeFacts::User>()> videoUser;
  // The app's identifier with the photo-sharing service (the app's
  // settings), which the media share sheet's Instagram hand-off names.
  std::string instagramApplicationID;
  // The device's photo library; empty: "PhotoLibrary" in the home.
  std::filesystem::path photoLibrary;
  // The privacy permissions the engine starts from (the microphone of the
  // input bar and the camera of the image page).
  permissions::PermissionSettings permissions;
  // Whether the device has a camera the image page films with.
  bool cameraAvailable = true;
};

// What the toolbar's image controls reach beyond the engine, each
// required: the toolbar they draw in (its touch regions, its size), the
// pager's sidebars (the image page shown, the sidebar dragged out) and the
// user manager whose stored settings count the image page's openings and
// keep the speak and upload tips to one showing.
struct AppImageControlsParts {
  std::shared_ptr<input::ToolbarViewModel> toolbar;
  std::shared_ptr<shell::SidebarsManager> sidebars;
  std::shared_ptr<chat::UserManager> users;
};

class AppImageEngine {
 public:
  explicit AppImageEngine(AppImageEngineParts parts);
  ~AppImageEngine();
  AppImageEngine(const AppImageEngine&) = delete;
  AppImageEngine& operator=(const AppImageEngine&) = delete;

  imagegen::ImageGenerationManager& manager() { return *manager_; }
  // What the conversation store reaches of the engine, and the saved posts
  // the chat view model edits.
  std::shared_ptr<chat::ImageGenerationHooks> hooks() const;
  std::shared_ptr<chat::SavedPostsHolder> chatSavedPosts() const;
  // The store the video, sound and edit turns run through, and the chat
  // view model whose reconnection resumes them; both held weakly.
  void linkChat(const std::shared_ptr<chat::ConversationsManager>& store, const std::weak_ptr<chat::ChatViewModel>& chat);
  // The feed follows the page the main screen's pager shows (its active
  // time, its websocket's life), and holds the pager on the image page
  // while a screen stacks over the feed (a viewer, the library): such a
  // screen covers the feed's page only and does not slide with the pages.
  // The sidebars are held weakly.
  void followPager(const std::shared_ptr<shell::SidebarsManager>& sidebars);
  // The chat screen's image feed page over this engine: the feed screen
  // with its viewer and library. One chat screen at a time: a second page
  // replaces what the first kept here.
  std::shared_ptr<ui::ViewController> makeFeedPage();
  // The image page's camera popover; it shows while `shown` holds, which
  // follows the engine's popover state from now on.
  std::shared_ptr<ui::ViewController> makeCameraPopover(runtime::CurrentValueSubject<bool>& shown);
  // The toolbar's image controls with the image tab's input bar. The bar's
  // model is made once per user manager and sidebars; its focus hides the
  // app-wide education tip, its video prompts cancel the image's earlier
  // video turn through the linked chat and announce their progress through
  // the linked store, and its events go to the app's analytics. Missing
  // parts stop the program with a clear message.
  ui::Node makeImageControls(AppImageControlsParts controls);
  // The chat page's education manager, whose tip the image input bar
  // hides; held weakly (none: nothing to hide).
  void linkEducation(const std::shared_ptr<shell::EducationManager>& education);
  std::shared_ptr<shell::EducationManager> education() const;
  // The device's photo library (the parts' folder, else the home's), which
  // the camera-roll strip and the picker show and the viewers save to.
  photos::PhotoLibrary& photoLibrary() { return *library_; }
  // What the lightboxes' Save and Download buttons save with: this photo
  // library and its saving thread, the app's settings page for a refused
  // access, errors to the app log. The caller adds the alert, the loading
  // of pictures and the download's analytics.
  imagegen::SaveButtonServices saveButtonServices();
  // The short-video app's kit the media share sheet's TikTok entry sends
  // its requests to (the app answers through it).
  shortvideo::ShortVideoShareSdk& shortVideo() { return *shortVideo_; }
  // The assets server's base address (ending in a slash), empty when unknown.
  std::string assetsServer() const { return parts_.uploadAssetsServer ? parts_.uploadAssetsServer() : std::string(); }

 private:
  struct Links;
  AppImageEngineParts parts_;
  std::unique_ptr<http::UrlSession> session_;
  std::unique_ptr<audio::AudioSession> audioSession_;
  std::shared_ptr<Links> links_;
  std::unique_ptr<imagegen::ImageGenerationManager> manager_;
  std::shared_ptr<imagegen::ImageInputEngine> input_;
  // The photo library of the camera-roll strip, the thread its reads and
  // saves run on, and the strip's model.
  // The thread goes first: a save still running when the engine goes ends
  // with the library there (the pool waits for its running jobs).
  std::unique_ptr<photos::PhotoLibrary> library_;
  std::unique_ptr<runtime::ThreadPool> pool_;
  std::unique_ptr<imagegen::LumoraCameraRollViewModel> cameraRoll_;
  // The media share sheet's saves into that library, the files it saved
  // (local file to library identifier) and the short-video kit.
  std::unique_ptr<photos::PhotoMediaSaver> mediaSaver_;
  std::map<std::string, std::string> savedMediaIdentifiers_;
  std::unique_ptr<shortvideo::ShortVideoShareSdk> shortVideo_;
  // The viewers' save into that library.
  std::shared_ptr<imagegen::LightboxPhotoSaving> photoSaving_;
  // The app's permissions from the parts: the microphone of the input bar
  // and the camera of the image page.
  std::unique_ptr<permissions::PermissionStore> permissions_;
  runtime::Cancellable page_;
  // What the feed page keeps (its stacked screens), the popover's follow,
  // and the image bar's model with its remote values.
  std::shared_ptr<void> feedScreens_;
  runtime::Cancellable popoverShown_;
  std::unique_ptr<imagegen::ImageInputConfiguration> inputConfiguration_;
  std::shared_ptr<imagegen::ImageModeInputModel> inputBar_;
  // What the bar's model was made over, held weakly: the engine keeps no
  // main screen's parts alive.
  std::weak_ptr<chat::UserManager> inputBarUsers_;
  std::weak_ptr<shell::SidebarsManager> inputBarSidebars_;
  std::shared_ptr<std::weak_ptr<shell::EducationManager>> education_ =
      std::make_shared<std::weak_ptr<shell::EducationManager>>();
};

}  // namespace zorb::root
