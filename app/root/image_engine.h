// The app program's image generation engine: one ImageGenerationManager for
// the running app, on the session's backend and credentials, its feed
// websocket at the server environment's address, its media under the app
// home. The main screen hands its hooks to the conversation store and its
// saved posts to the chat view model, links the chat once both exist, and
// lets it follow the page in front of the pager; the chat screen's image
// page (the feed over this engine and the camera popover) comes from
// `makePage`.
//
// Runs on the main loop. Ownership: the main screen's assembly keeps it for
// the screen's whole life; the store and the chat view model are held
// weakly.
//
//   auto engine = std::make_shared<AppImageEngine>(AppImageEngineParts{.loop = &loop, ...});
//   services.imageGenerationManager = [engine] { return engine->hooks(); };
//   engine->linkChat(store, chat);
//   auto page = engine->makePage(chatController);
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "api/backend/zorb_backend.h"
#include "app/imagegen/model/lumora_image.h"
#include "app/ui/sidebar_layout.h"
#include "platform/audio/virtual_audio_devices.h"
#include "platform/foundation/log_level.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/declarative/node.h"

namespace zorb::chat {
class ChatViewModel;
class ConversationsManager;
struct ImageGenerationHooks;
struct ImageGenerationManager;
}  // namespace zorb::chat

namespace zorb::audio {
class AudioSession;
}

namespace zorb::featureflags {
class FeatureFlagClient;
}

namespace zorb::imagegen {
class ImageGenerationManager;
class ImageInputEngine;
class ImageModeInputModel;
struct ImageInputConfiguration;
class LumoraCameraRollViewModel;
}  // namespace zorb::imagegen

namespace zorb::input {
class ToolbarViewModel;
}

namespace zorb::photos {
class PhotoLibrary;
}

namespace zorb::permissions {
class PermissionStore;
}

namespace zorb::runtime {
class ThreadPool;
}

namespace zorb::ui {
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
  std::function<bool(std::string_view gate)> isGateOn;
  // The gates and the "lumora" values the image input bar reads (its
  // limits, the camera popover); none: their defaults, every gate off.
  const featureflags::FeatureFlagClient* flags = nullptr;
  // The device's microphone, which spoken prompts capture while the app's
  // microphone permission (ZORB_PERMISSION_MICROPHONE) is granted.
  audio::VirtualAudioDevices audio;
  // The app's scene: active, and coming back to the foreground.
  runtime::CurrentValueSubject<bool>* sceneIsActive = nullptr;
  const runtime::Publisher<std::monostate>* sceneDidBecomeActive = nullptr;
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
  std::shared_ptr<chat::ImageGenerationManager> chatSavedPosts() const;
  // The store the video, sound and edit turns run through, and the chat
  // view model whose reconnection resumes them; both held weakly.
  void linkChat(const std::shared_ptr<chat::ConversationsManager>& store, const std::weak_ptr<chat::ChatViewModel>& chat);
  // The feed follows the page the pager shows (its active time, its
  // websocket's life).
  void followPage(runtime::CurrentValueSubject<appui::SidebarLayout>& shown);
  // The chat screen's image page over this engine; what it returns keeps
  // the page alive.
  std::shared_ptr<void> makePage(ui::ViewController& chat);
  // The image tab's input bar over this engine (the prompt field, its
  // counter, generate, the camera, the speak button), for the toolbar's
  // image controls, its touch areas registered with `toolbar`. One bar model
  // for the app, made and started at the first call.
  ui::Node makeInputView(const std::shared_ptr<input::ToolbarViewModel>& toolbar);
  // The assets server's base address (ending in a slash), empty when unknown.
  std::string assetsServer() const { return parts_.uploadAssetsServer ? parts_.uploadAssetsServer() : std::string(); }
  // The picture the full-screen viewer shows, which the toolbar's controls follow.
  runtime::CurrentValueSubject<std::optional<imagegen::LumoraImage>>& lightboxImage();

 private:
  struct Links;
  AppImageEngineParts parts_;
  std::unique_ptr<http::UrlSession> session_;
  std::unique_ptr<audio::AudioSession> audioSession_;
  std::shared_ptr<Links> links_;
  std::unique_ptr<imagegen::ImageGenerationManager> manager_;
  std::shared_ptr<imagegen::ImageInputEngine> input_;
  std::unique_ptr<imagegen::ImageInputConfiguration> configuration_;
  std::shared_ptr<imagegen::ImageModeInputModel> bar_;
  // The photo library of the camera-roll strip ($ZORB_PHOTO_LIBRARY or the
  // home's) and its one model.
  std::unique_ptr<runtime::ThreadPool> pool_;
  std::unique_ptr<photos::PhotoLibrary> library_;
  std::unique_ptr<imagegen::LumoraCameraRollViewModel> cameraRoll_;
  // The camera's permission (ZORB_PERMISSION_CAMERA...) for the image page.
  std::unique_ptr<permissions::PermissionStore> permissions_;
  runtime::Cancellable page_;
};

}  // namespace zorb::root
