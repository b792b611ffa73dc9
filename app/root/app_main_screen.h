// The app program's main screen: the main view model over a conversation
// store and the chat view model of the signed-in (or anonymous) session,
// the main view controller with the chat screen (the transcript, the bottom
// toolbar and its panel window), the top bar over it and the
// conversation sidebar, as the start-up's root controller asks for it; the
// sidebar's settings button presents the settings sheet over it.
//
// Runs on the main loop; the returned screen owns everything it made.
//
//   AppMainScreen main = makeAppMainScreen({.loop = &loop, .session = model, ...});
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/root/companion_call_support.h"
#include "app/telemetry/analytics_value.h"
#include "app/telemetry/log_level.h"
#include "platform/audio/virtual_audio_devices.h"
#include "platform/featureflags/feature_flag_fwd.h"
#include "platform/foundation/json_fwd.h"
#include "platform/permissions/permission_store.h"

namespace zorb::appui {
class AuthenticatedAssetRequests;
class ControlMenuHost;
}  // namespace zorb::appui
namespace zorb::camera {
class CameraSystem;
class FrameFeed;
}  // namespace zorb::camera
namespace zorb::conversation {
struct KeyboardChanges;
}
namespace zorb::image {
class ImageLoader;
}
namespace zorb::markdown {
struct MainScreenReading;
struct MarkdownContentServices;
}
namespace zorb::runtime {
class Executor;
class MainLoop;
}
namespace zorb::session {
class ZorbModel;
}
namespace zorb::session::screens {
struct OnboardingContext;
}
namespace zorb::chat {
class UserManager;
}  // namespace zorb::chat
namespace zorb::shell {
class AppHooks;
class MainScreenController;
class ViewModel;
class ZorbEnvironment;
}  // namespace zorb::shell
namespace zorb::ui {
class Image;
class ViewController;
class Window;
}  // namespace zorb::ui

namespace zorb::root {

class AppImageEngine;

struct AppMainScreenParts {
  runtime::MainLoop* loop = nullptr;
  std::shared_ptr<session::ZorbModel> session;
  shell::ViewModel* viewModel = nullptr;
  std::function<std::shared_ptr<chat::UserManager>()> makeUserManager;
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  std::function<void(const std::string&, const foundation::Json&)> event;
  // An event to the destinations its caller chose (text a person or a
  // model wrote goes to product analytics only); none: to all, by `event`.
  std::function<void(const std::string&, const foundation::Json&, const telemetry::Trackers&)> trackedEvent;
  std::function<bool(const std::string&)> checkGate;
  // Required: the app's hooks, through which the conversation store records
  // its analytics (events with values, the first- and last-token timers)
  // and reads the dynamic configs.
  std::shared_ptr<shell::AppHooks> hooks;
  // Required: the environment's assets server ("https://assets.example"),
  // which the paths of videos streamed into the chat are on.
  std::function<std::string()> assetsServer;
  // The app's server environment, which the developer sheet edits and the
  // sidebar's developer row reads.
  std::shared_ptr<shell::ZorbEnvironment> environment;
  // Where the chat puts its model of the main screen for the reply views
  // (the renderer services' `mainViewModel` reads it).
  std::shared_ptr<std::weak_ptr<markdown::MainScreenReading>> replyMain;
  // The feature-flag client the settings sheet's pages read; none: pages
  // that need one are left out.
  const featureflags::FeatureFlagClient* flags = nullptr;
  // Gives the flag client a user with only the device's locale (an
  // anonymous session); none: the user stays.
  std::function<void()> useAnonymousFlagUser;
  // The version the settings list's footer shows.
  std::string shortVersion;
  std::string build;
  // The product's web host (share links) and the error alert.
  std::string webHost;
  std::function<void(std::string title, std::string message)> presentAlert;
  // Puts a window of the main screen's own (the top bar's drop-down panel)
  // into the scene at `level`; none: no such windows.
  std::function<void(std::shared_ptr<ui::Window> window, double level)> addWindow;
  // The app's image generation engine (required): the store's hooks, the
  // chat's saved posts, the image feed page, its camera popover and the
  // toolbar's image controls.
  std::shared_ptr<AppImageEngine> imageEngine;
  // The device's microphone and loudspeaker, for read-aloud, dictation and
  // voice mode.
  audio::VirtualAudioDevices audio;
  // The device's cameras and what they film (voice mode's camera); none:
  // a phone's cameras filming a test pattern.
  std::shared_ptr<camera::CameraSystem> cameras;
  std::shared_ptr<const camera::FrameFeed> cameraFeed;
  // The app's caches folder (the dictation's language model files).
  std::filesystem::path caches;
  // Required: the temporary folder (pictures written for the share sheet)
  // and the folder the share hand-off's files are kept in once the links
  // manager took them out of the app group's transfer folder.
  std::filesystem::path temporaryFolder;
  std::filesystem::path sharedFilesFolder;
  // Required: the app's markdown renderer services, which every reply of
  // the chat is rendered with, and the background queue its content loader
  // renders on.
  std::shared_ptr<const markdown::MarkdownContentServices> markdown;
  runtime::Executor* renderQueue = nullptr;
  // The app's handling of a link followed inside it (the what's-new
  // sheet's button); none: such links go nowhere.
  std::function<void(const std::string& url)> openLink;
  // Required: the key windows of the app's connected scenes, in scene
  // order (the what's-new sheet measures its content in the first).
  std::function<std::vector<std::shared_ptr<ui::Window>>()> connectedKeyWindows;
  // Required: a picture by URL through the app's image pipeline with the
  // signed-in user's credentials where they may go (the lightboxes'
  // Download); nothing when it cannot be had. Answers on the main loop.
  std::function<void(const std::string& url, std::function<void(std::optional<ui::Image>)> done)> loadImage;
  // Required: the app's requests for protected assets, with the signed-in
  // user's credentials (the attachment store's downloads of sent files).
  std::function<const appui::AuthenticatedAssetRequests*()> assetRequests;
  // Required: the app's image pipeline (none until the scene connects),
  // through which the replies' "Download Images" loads their pictures.
  std::function<std::shared_ptr<image::ImageLoader>()> images;
  // Scheme and host of the favicon service the replies' source chips take
  // their site icons from; empty leaves the icons blank.
  std::string faviconOrigin;
  // Required: the window's keyboard tracker (none until the scene
  // connects), which the chat's transcripts follow.
  std::function<std::shared_ptr<conversation::KeyboardChanges>()> keyboard;
  // Required: the session's sign-in context (made after the main screen),
  // through which the push-permission prompt over the chat asks.
  std::function<std::shared_ptr<session::screens::OnboardingContext>()> onboarding;
  // The app's control-menu host, which the main screen's overlay
  // registers with (the app's windows hand it to their views).
  std::shared_ptr<appui::ControlMenuHost> controlMenus;
  // The device's time-zone identifier, which proposed tasks are scheduled
  // in; empty: "UTC".
  std::string timeZone;
  // What the companion calls take from the app: its home folder, their
  // dialogue service's address, where their engine, bundle and resources
  // are, and the photo library and permissions of their share sheet.
  std::filesystem::path home;
  std::string companionService;
  CompanionPaths companionPaths;
  std::filesystem::path photoLibrary;
  permissions::PermissionSettings permissions;
};

struct ChatParts;

// The main screen, and the chat's parts it makes with its view model (empty
// until the view model is made, when the screen first shows).
struct AppMainScreen {
  std::shared_ptr<shell::MainScreenController> controller;
  std::shared_ptr<ChatParts> chat;
};

// A missing loop, session, image engine, hooks, user manager, key windows,
// temporary or shared files folder stops the program with a clear message; so does a conversation store made without
// one of its services (`requireAppStoreServices`).
AppMainScreen makeAppMainScreen(AppMainScreenParts parts);

}  // namespace zorb::root
