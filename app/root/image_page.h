// The chat screen's image page of the app program: the feed screen over the
// real engine and the camera popover, as the chat screen's `makeImagePage`
// builds it, and the chat service's upload of the page's pictures.
//
// Runs on the program's main loop; the page borrows the engine, which
// outlives it.
//
//   auto page = attachImageTabPage(chat, {.loop = &loop, .manager = &manager, ...});
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/backend/zorb_backend_protocol.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/feed/lumora_feed_screen.h"
#include "app/imagegen/input/camera_popover.h"
#include "app/imagegen/input/image_input_engine.h"
#include "app/imagegen/library/video_mode_menu.h"
#include "app/imagegen/viewer/lightbox_photo_saving.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::root {

// What the chat screen's image page is made of.
struct ImageTabPageParts {
  runtime::MainLoop* loop = nullptr;
  imagegen::ImageGenerationManager* manager = nullptr;
  std::shared_ptr<imagegen::ImageInputEngine> input;
  runtime::CurrentValueSubject<imagegen::SidebarLayout>* page = nullptr;
  std::function<bool()> isSignedIn;
  std::function<void(std::string_view)> print;
  // The camera, the picker, the lightboxes and the upload (none: no
  // picking or uploading on this page).
  imagegen::LumoraImagePicking::Services picking;
  imagegen::LumoraImageUpload::Services upload;
  // The app's scene and the chat's store and bars (none: not followed).
  runtime::CurrentValueSubject<bool>* sceneIsActive = nullptr;
  const runtime::Publisher<std::monostate>* sceneDidBecomeActive = nullptr;
  std::shared_ptr<chat::ConversationsManager> store;
  const runtime::CurrentValueSubject<std::optional<ui::Size>>* navigationBarSize = nullptr;
  const runtime::CurrentValueSubject<std::optional<ui::Size>>* toolbarSize = nullptr;
  // Base of the paths the generation streams (the feed's and the viewer's
  // videos and tracks).
  std::function<std::string()> assetsServer;
  // The chat's cancel of a video conversation's reply (none: a second video
  // of a picture does not stop the first).
  std::function<runtime::Task<void>(std::string conversationID)> cancelVideoConversation;
  // The camera-roll strip's model (none: no strip) and the app's openings.
  imagegen::LumoraCameraRollViewModel* cameraRoll = nullptr;
  std::function<int()> appOpenCount;
  // The camera stand-in's availability and the app's permissions (none:
  // the camera is what `picking` says).
  std::function<bool()> cameraAvailable;
  permissions::PermissionStore* permissions = nullptr;
  // The app's feature gates, read at each use (none: every gate off), and
  // what the page's viewers use of the app (`FeedStackedParts`).
  std::function<bool(std::string_view gate)> checkGate;
  std::function<bool()> mainViewModelExists;
  std::shared_ptr<imagegen::LightboxPhotoSaving> photoSaving;
  // The app's bars as the screens over the feed want them (a viewer hides
  // the top bar and keeps the input bar); none: the bars stay.
  std::function<void(bool showUpload, bool disablePaging, bool showNavigationBar)> setBars;
  // What the viewers' video modes menu knows of the gates and the user
  // (none: the menu lists nothing).
  std::function<std::optional<imagegen::VideoModeFacts>()> videoModeFacts;
};

// The feed screen (filling the chat screen, under what it shows) and the
// camera popover (over everything, hidden until it opens).
struct ImageTabPage {
  // The viewer and the library the feed opens (kept for the page's life).
  std::shared_ptr<void> stackedScreens;
  std::shared_ptr<imagegen::LumoraFeedScreen> feed;
  std::shared_ptr<imagegen::CameraPopoverSupplementaryViewController> popover;
  runtime::CancellableSet subscriptions;
};

std::shared_ptr<ImageTabPage> attachImageTabPage(ui::ViewController& chat, ImageTabPageParts parts);

// The feed screen alone, as the chat screen's image page: its stacked
// screens (the viewer, the library) run on the feed's own window; `keep`
// receives what must live as long as the feed.
std::shared_ptr<imagegen::LumoraFeedScreen> makeImageFeedScreen(ImageTabPageParts parts, std::shared_ptr<void>& keep);

// The chat service's upload of a picture of the image tab: a fresh name,
// JPEG, not public; unavailable while signed out (`backend` null).
runtime::Task<backend::CallOutcome<models::UploadedFile>> uploadImageTabPicture(
    std::shared_ptr<backend::ZorbBackendProtocol> backend, std::string jpeg);

}  // namespace zorb::root
