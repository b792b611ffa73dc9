// LumoraFeedScreen: the image page's feed as the chat screen keeps it: a
// view controller over the real engine that makes the feed's logic
// (LumoraFeedViewController with its sections and initial feed), follows
// the engine's subjects (prompts, image sections, picture updates,
// clearing, removal, saved posts, scrolling, reload, the picker, the camera
// and upload requests) and the shown page, and draws the feed (dark in both
// appearances) from what they left, again after every change.
//
// Subscriptions to the engine and the page exist from construction; the
// initial load (signed-in users only) and the scene's activation and
// deactivation (the page's active time) follow once the view loads. The
// initial feed publishes its previews on the engine's
// `initialFeedPreviewURLs`; media made from camera-roll photos are kept
// by `ManagerFeedEngine`.
//
// Main loop only. Ownership: the chat screen owns it; the engine and the
// page subject are borrowed and outlive it.
//
//   auto feed = LumoraFeedScreen::create({.loop = &loop, .manager = &manager, .page = &page});
//   chat.addChild(feed);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/feed/lumora_camera_roll_view_model.h"
#include "app/imagegen/feed/lumora_feed_screen_view.h"
#include "app/imagegen/feed/lumora_feed_view_controller.h"
#include "app/imagegen/feed/lumora_image_picking.h"
#include "app/imagegen/feed/lumora_image_upload.h"
#include "app/imagegen/feed/manager_feed_engine.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/state.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::imagegen {

struct LumoraFeedScreenDependencies {
  runtime::MainLoop* loop = nullptr;
  ImageGenerationManager* manager = nullptr;
  // The page in front of the main pager.
  runtime::CurrentValueSubject<SidebarLayout>* page = nullptr;
  // Whether the app's scene is active; none: always.
  runtime::CurrentValueSubject<bool>* sceneIsActive = nullptr;
  // The app coming back to the foreground: the video generations still
  // recorded resume; none: not followed.
  const runtime::Publisher<std::monostate>* sceneDidBecomeActive = nullptr;
  // The conversation store whose video, progress and sound results of the
  // image-to-video turns the tiles show; none: not shown.
  std::shared_ptr<chat::ConversationsManager> store;
  // The chat's top bar and the toolbar's image controls: their heights are
  // kept clear at the feed's top and bottom; none: no inset there.
  const runtime::CurrentValueSubject<std::optional<ui::Size>>* navigationBarSize = nullptr;
  const runtime::CurrentValueSubject<std::optional<ui::Size>>* toolbarSize = nullptr;
  // The camera-roll strip's model: its height lays the feed out again, its
  // taps open the picker or upload the photo, its gates are counted, and it
  // animates its videos only while the feed is in view. Borrowed; none: no
  // strip.
  LumoraCameraRollViewModel* cameraRoll = nullptr;
  std::function<bool()> isSignedIn;
  // The upload asset server's base address.
  std::function<std::string()> assetsServer;
  // How the camera-roll strip looks; none: nothing decided yet.
  std::function<FeedStripLook()> strip;
  std::function<bool(std::string_view gate)> gate;
  std::function<std::optional<double>(std::string_view key)> configDouble;
  std::function<void(std::string name, std::optional<double> value,
                     std::map<std::string, std::optional<std::string>> properties)>
      record;
  // The app log and standard output.
  std::function<void(std::string_view)> log;
  std::function<void(std::string_view)> print;
  // What the shell and the chat add (composer, bars, presentations); the
  // engine's own operations are filled in where these are empty.
  LumoraFeedViewController::Services services;
  // The camera, the picker and the lightboxes of picking and uploading, and
  // the chat service's upload (`uploadFile`; none: the screen answers no
  // picker, camera or upload request); the engine's and the feed's parts
  // are filled in where these are empty.
  LumoraImagePicking::Services picking;
  LumoraImageUpload::Services upload;
};

class LumoraFeedScreen : public ui::ViewController {
 public:
  static std::shared_ptr<LumoraFeedScreen> create(LumoraFeedScreenDependencies dependencies);
  ~LumoraFeedScreen() override;
  std::string className() const override { return "LumoraFeedViewController"; }

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  LumoraFeedViewController& feed() { return *feed_; }
  LumoraImagePicking& picking() { return *picking_; }
  LumoraImageUpload& upload() { return *upload_; }
  ManagerFeedEngine& engine() { return engine_; }
  // Draws the feed again from its current state (after changes the screen
  // did not see, such as a page of the initial feed).
  void redraw();
  // How many times the feed was drawn again.
  int redraws() const { return redraws_; }

 private:
  explicit LumoraFeedScreen(LumoraFeedScreenDependencies dependencies);
  void setUpSubscriptions();
  void applyBarInsets();
  void followCameraRoll(LumoraCameraRollViewModel& roll);
  void scheduleRedraw();

  struct Redraw : ui::ObservableObject {};

  LumoraFeedScreenDependencies deps_;
  ManagerFeedEngine engine_;
  std::unique_ptr<LumoraFeedViewController> feed_;
  std::unique_ptr<LumoraImageUpload> upload_;
  std::unique_ptr<LumoraImagePicking> picking_;
  std::vector<runtime::TaskHandle<void>> uploads_;
  std::shared_ptr<ui::HostingController> hosting_;
  std::shared_ptr<Redraw> redraw_ = std::make_shared<Redraw>();
  // The top bar's and the toolbar's heights (left and right unused).
  ui::EdgeInsets barInsets_;
  bool redrawPending_ = false;
  int redraws_ = 0;
  runtime::CancellableSet cancellables_;
  std::shared_ptr<LumoraFeedScreen*> self_;
};

}  // namespace zorb::imagegen
