// LumoraFeedScreen: the image page's feed as the chat screen keeps it: a
// view controller over the real engine that makes the feed's logic
// (LumoraFeedViewController with its sections and initial feed), follows
// the engine's subjects (prompts, image sections, picture updates,
// clearing, removal, saved posts, scrolling, reload, the picker, the camera
// and upload requests) and the shown page, and draws the feed (dark in both
// appearances) from what they left, again after every change. Every move of
// the drawn feed's scroll view reaches the feed's scroll handler: whether
// the camera-roll strip is in view, the next page or more images near the
// end, and the sections' sticky headers.
//
// Tile taps, shared posts and the gallery request open the lightbox and
// the library that `stacked` makes, presented full screen behind the gate
// or over the feed's own context, and `dismissToFeed` closes them again.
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
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/imagegen/feed/feed_prompt_section.h"
#include "app/imagegen/feed/feed_stacked_screens.h"
#include "app/imagegen/feed/lumora_feed_stack.h"
#include "app/imagegen/feed/lumora_feed_view_controller.h"
#include "app/imagegen/feed/lumora_image_picking.h"
#include "app/imagegen/feed/lumora_image_upload.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/core/image.h"
#include "platform/ui/core/size.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::audio {
class AudioSession;
}
namespace zorb::chat {
class ConversationsManager;
}
namespace zorb::permissions {
class PermissionStore;
}
namespace zorb::ui {
class GradientView;
class HostingController;
struct ScrollGeometry;
class ScrollViewProxy;
}  // namespace zorb::ui

namespace zorb::imagegen {

class DemoVideoWall;
class ImageGenerationManager;
class LumoraCameraRollViewModel;
class ManagerFeedEngine;
struct FeedStripActions;
struct FeedStripLook;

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
  // How the camera-roll strip looks; none: from `cameraRoll` (its access,
  // its photos and the gate the flags choose), or no strip without one.
  std::function<FeedStripLook()> strip;
  // How often the app was opened ("appOpenCount"): the photo-grid gate
  // collapses after a few openings.
  std::function<int()> appOpenCount;
  // The remote configuration's make-video label and icon the strip's
  // video buttons show; none: not followed.
  const runtime::CurrentValueSubject<std::optional<std::string>>* makeVideoButtonText = nullptr;
  const runtime::CurrentValueSubject<std::optional<std::string>>* makeVideoIcon = nullptr;
  // The shared audio session: the feed's videos play along with other
  // sound (category playback, mixed); none: left as it is.
  audio::AudioSession* audioSession = nullptr;
  // The camera stand-in: its availability (a setting) and the app's camera
  // permission, which also answers requests; with them the feed presents
  // the camera picker itself when `picking` brings none. None: as given.
  std::function<bool()> cameraAvailable;
  permissions::PermissionStore* permissions = nullptr;
  // The demo clips found among the app's resources (`demoVideoURLs`), for
  // the photo-grid gate's video wall; none: stand-ins.
  std::vector<std::string> demoVideos;
  std::function<bool(std::string_view gate)> gate;
  std::function<std::optional<double>(std::string_view key)> configDouble;
  std::function<void(std::string name, std::optional<double> value,
                     std::map<std::string, std::optional<std::string>> properties)>
      record;
  // The app log and standard error.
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
  // The lightbox and the library, made above this folder; without them a
  // tile tap, a shared post or the gallery request opens nothing.
  FeedStackedScreens stacked;
  // The prompt sections' views (the viewer's), made above this folder;
  // none: the feed draws its sections plainly.
  FeedSectionViews sectionViews;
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
  LumoraFeedStack& stack() { return *stack_; }
  // The chain of presented screens, from what the feed presents up.
  std::vector<LumoraFeedStack::Presented> presentedChain();
  ManagerFeedEngine& engine() { return *engine_; }
  // Draws the feed again from its current state (after changes the screen
  // did not see, such as a page of the initial feed).
  void redraw();
  // How many times the feed was drawn again.
  int redraws() const { return redraws_; }
  // The small anchor near the bottom-left corner the library zooms from.
  const std::shared_ptr<ui::View>& librarySourceView() const { return librarySourceView_; }
  // The photo-grid gate's video wall, once made.
  DemoVideoWall* videoWall() { return wall_.get(); }
  // The tile picture of `item` when it has been loaded; the first ask for
  // a final item's picture starts its load, and the feed draws again once
  // it is in. Pictures are kept small (tiles are small) and few.
  std::optional<ui::Image> tilePicture(const LumoraImage& item);
  static constexpr int kTilePictureSize = 320;
  static constexpr std::size_t kTilePictureLimit = 240;

 private:
  explicit LumoraFeedScreen(LumoraFeedScreenDependencies dependencies);
  void setUpSubscriptions();
  void applyBarInsets();
  void followCameraRoll(LumoraCameraRollViewModel& roll);
  FeedStripLook cameraRollLook();
  FeedStripActions cameraRollActions();
  void scheduleRedraw();
  // The feed's scroll view moved: its geometry and the drawn places of the
  // strip and the sections go to the feed's scroll handler.
  void feedDidScroll(const ui::ScrollGeometry& scroll);
  void makeStack();
  void presentStacked(std::shared_ptr<ui::ViewController> screen, bool fullScreen,
                      std::function<std::shared_ptr<ui::View>()> zoomSource);
  FeedLightboxAnswers lightboxAnswers();

  using Weak = std::weak_ptr<LumoraFeedScreen*>;
  struct Redraw;

  LumoraFeedScreenDependencies deps_;
  std::unique_ptr<ManagerFeedEngine> engine_;
  std::unique_ptr<LumoraFeedViewController> feed_;
  std::unique_ptr<LumoraImageUpload> upload_;
  std::unique_ptr<LumoraImagePicking> picking_;
  std::unique_ptr<LumoraFeedStack> stack_;
  std::vector<runtime::TaskHandle<void>> uploads_;
  std::shared_ptr<ui::HostingController> hosting_;
  std::shared_ptr<ui::View> librarySourceView_;
  // The fade of the whole view: in over the top tenth, out over the
  // bottom 15 per cent.
  std::shared_ptr<ui::GradientView> scrollMask_;
  std::shared_ptr<Redraw> redraw_;
  // Scrolls the shown feed to a section's view.
  std::shared_ptr<ui::ScrollViewProxy> scroller_;
  // The top bar's and the toolbar's heights (left and right unused).
  ui::EdgeInsets barInsets_;
  // Tile pictures by item key, oldest first, and the keys asked for.
  std::map<std::string, ui::Image> tilePictures_;
  std::vector<std::string> tilePictureOrder_;
  std::set<std::string> tilePicturesAsked_;
  // The strip's photo pictures by identifier, and those asked for.
  std::map<std::string, ui::Image> stripPictures_;
  std::set<std::string> stripPicturesAsked_;
  // The gate's video wall, made once the screen is in a window, and the
  // last word of the strip's `shouldAnimateVideo`.
  std::unique_ptr<DemoVideoWall> wall_;
  bool wallAnimates_ = false;
  // Starts or stops the wall's turns: while the strip asks for them and
  // the gate shows.
  void animateWall();
  bool redrawPending_ = false;
  int redraws_ = 0;
  runtime::CancellableSet cancellables_;
  std::shared_ptr<LumoraFeedScreen*> self_;
};

}  // namespace zorb::imagegen
