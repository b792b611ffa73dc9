// LumoraFeedScreen's drawing: the hosted feed view, its layout and bar
// insets, the camera-roll strip's look and actions, and the tile pictures.
#include "app/imagegen/feed/lumora_feed_screen.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/feed/camera_roll_layout.h"
#include "app/imagegen/feed/demo_video_tiles.h"
#include "app/imagegen/feed/demo_video_wall.h"
#include "app/imagegen/feed/lumora_camera_roll_view_model.h"
#include "app/imagegen/feed/lumora_feed_screen_redraw.h"
#include "app/imagegen/feed/lumora_feed_screen_view.h"
#include "platform/audio/audio_session.h"
#include "platform/image/bounded_image_decoder.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/gradient_view.h"
#include "platform/ui/views/window.h"

namespace zorb::imagegen {

using namespace ui::nodes;

namespace {

// The first view under `root` (itself included) with `identifier`.
const ui::View* firstView(const ui::View& root, const std::string& identifier) {
  // Depth first and in subview order: a view is tested before its children, and the first match
  // ends the search.
  if (root.accessibilityIdentifier() == identifier) return &root;
  for (const auto& sub : root.subviews()) {
    if (const ui::View* found = firstView(*sub, identifier)) return found;
  }
  return nullptr;
}

}  // namespace

void LumoraFeedScreen::animateWall() {
  // The wall is made late, by cameraRollLook, so calls before that have nothing to start or stop.
  if (!wall_) return;
  // The wall turns only while its gate shows: once access is given (or
  // refused) the strip shows no wall, and its turns would draw the feed
  // again every few seconds for nothing.
  const LumoraCameraRollViewModel* roll = deps_.cameraRoll;
  // Without a strip model the status counts as denied, which keeps the wall still.
  const auto status = roll ? roll->authorizationStatus.value() : photos::PhotoAuthorizationStatus::denied;
  const bool gateShows = status != photos::PhotoAuthorizationStatus::denied && !photos::allowsAccess(status);
  wall_->setShouldAnimate(wallAnimates_ && gateShows);
}

// Runs while the hosted view builds itself (unless the dependencies give their own strip) and
// again when Continue is pressed. It does more than describe: it may make the video wall and ask
// for thumbnails, so it has to stay cheap and harmless to repeat.
FeedStripLook LumoraFeedScreen::cameraRollLook() {
  LumoraCameraRollViewModel* roll = deps_.cameraRoll;
  if (!roll) return {};
  const auto status = roll->authorizationStatus.value();
  FeedStripLook look;
  // Ahead of the returns below, so that a wall still turning is stopped once the status no longer
  // calls for the gate.
  animateWall();
  if (status == photos::PhotoAuthorizationStatus::denied) {
    look.kind = FeedStripLook::Kind::deniedFallback;
    return look;
  }
  if (!photos::allowsAccess(status)) {
    // The wall runs on the window's timeline, so it can't be made before the view is in a window.
    // Until then the gate is drawn without `videos`, and a later drawing tries again.
    if (!wall_ && !deps_.demoVideos.empty() && isViewLoaded() && view()->window()) {
      wall_ = std::make_unique<DemoVideoWall>(view()->window()->timeline(), deps_.demoVideos);
      wall_->setOnChange([weak = Weak(self_)](bool) {
        if (auto self = weak.lock()) (*self)->scheduleRedraw();
      });
      // `wallAnimates_` may have been set before there was a wall; the new one takes that value up
      // here.
      animateWall();
    }
    look.moving = !deps_.sceneIsActive || deps_.sceneIsActive->value();
    if (wall_) {
      DemoVideoWall* wall = wall_.get();
      // The pointer holds because `wall_` is made once and then kept by the screen. `playing` is
      // copied, so a scene change shows up with the next drawing, which the scene's sink
      // schedules.
      look.videos = [wall, playing = look.moving](std::shared_ptr<DemoWallBeat> beat) {
        return VideosView(*wall, playing, std::move(beat));
      };
    }
    // No experiment client here: the flag picks the text-only gate, else
    // the photo grid collapses after a few openings.
    const bool minimal = deps_.gate && deps_.gate("ios_lumora_minimal_your_photos_upsell_enabled");
    switch (resolvePresentationType(false, std::nullopt, minimal)) {
      case GatePresentation::minimalTextOnly: look.kind = FeedStripLook::Kind::minimalGate; break;
      case GatePresentation::photoGrid: look.kind = FeedStripLook::Kind::photoGridGate; break;
      case GatePresentation::collapsedPhotoGrid:
        look.kind = FeedStripLook::Kind::photoGridGate;
        look.collapsed = true;
        break;
      case GatePresentation::photoGridAutoCollapse:
        look.kind = FeedStripLook::Kind::photoGridGate;
        // A missing counter counts as 0 openings, and a missing setting as a threshold of 3. The
        // cast drops any fraction, so a configured 4.7 becomes 4.
        look.collapsed = resolveAutoCollapse(deps_.appOpenCount ? deps_.appOpenCount() : 0,
                                             static_cast<int>(deps_.configDouble
                                                                  ? deps_.configDouble(
                                                                        "ios_lumora_animate_your_photos_collapse_after_n_opens")
                                                                        .value_or(3)
                                                                  : 3));
        break;
    }
    return look;
  }
  look.kind = FeedStripLook::Kind::grid;
  look.limited = status == photos::PhotoAuthorizationStatus::limited;
  const auto& list = roll->photos.value();
  // Photos not loaded yet: the grid is drawn with none, and the sink on `photos` draws it again
  // once they are in.
  if (!list) return look;
  const auto shown = visiblePhotoIndices(list->size(), roll->photosShownLimit.value(), roll->photosStartIndex.value());
  // At most six tiles: 10 visible indices give 6, while 4 give 4. This bound also keeps the index
  // into `shown` below in range.
  look.photos = static_cast<int>(std::min<std::size_t>(shown.size(), 6));
  Weak weak = self_;
  for (int k = 0; k < look.photos; ++k) {
    const PhotoAsset& asset = (*list)[shown[static_cast<std::size_t>(k)]];
    if (auto it = stripPictures_.find(asset.id()); it != stripPictures_.end()) {
      look.thumbnails.emplace_back(it->second);
      continue;
    }
    // The empty entry holds the photo's place, so that `thumbnails[k]` still belongs to the k-th
    // shown photo while its picture loads.
    look.thumbnails.emplace_back(std::nullopt);
    // `insert` reports false for an identifier asked for before, so redraws during a load don't
    // ask again.
    if (!stripPicturesAsked_.insert(asset.id()).second) continue;
    roll->requestThumbnail(asset, 240, 240, [weak, id = asset.id()](std::optional<ui::Image> picture) {
      auto self = weak.lock();
      // A failed load leaves the identifier among those asked for: the tile stays empty instead of
      // being requested again with each drawing.
      if (!self || !picture) return;
      (*self)->stripPictures_.insert_or_assign(id, std::move(*picture));
      (*self)->scheduleRedraw();
    });
  }
  return look;
}

// The actions hold the borrowed model directly and the screen weakly, so the drawn view doesn't
// keep the screen alive. They mostly just send on the model's subjects; followCameraRoll turns
// those into events, pickers and uploads.
FeedStripActions LumoraFeedScreen::cameraRollActions() {
  LumoraCameraRollViewModel* roll = deps_.cameraRoll;
  if (!roll) return {};
  FeedStripActions actions;
  actions.continuePressed = [roll, weak = Weak(self_)] {
    auto self = weak.lock();
    if (!self) return;
    // The look is worked out afresh at the press, to tell which gate's event to send. A collapsed
    // photo grid has the kind `photoGridGate` too and takes the second branch.
    const FeedStripLook look = (*self)->cameraRollLook();
    if (look.kind == FeedStripLook::Kind::minimalGate) {
      roll->minimalGateContinuePressed.send({});
    } else {
      roll->photoGridGateContinuePressed.send({});
    }
    // Asked for after the press was sent, so the press is counted whatever the answer turns out to
    // be.
    roll->requestAuthorization();
  };
  actions.seeAll = [roll] { roll->pressedSeeAllPhotos.send({}); };
  actions.manageLimitedAccess = [roll] { roll->manageLimitedAccess.send({}); };
  actions.photoTapped = [roll](int index) {
    const auto& list = roll->photos.value();
    if (!list) return;
    // `index` is a place among the visible photos, not in the list, and is mapped the same way as
    // in cameraRollLook. With visible indices 2, 5 and 7, a tap on 1 sends the list's photo 5. An
    // index outside the visible ones is dropped.
    const auto shown = visiblePhotoIndices(list->size(), roll->photosShownLimit.value(), roll->photosStartIndex.value());
    if (index >= 0 && static_cast<std::size_t>(index) < shown.size()) roll->pressedPhotoAsset.send((*list)[shown[index]]);
  };
  return actions;
}

void LumoraFeedScreen::applyBarInsets() {
  // Before the view loads the insets wait for viewDidLoad.
  if (!isViewLoaded()) return;
  // Starts from the insets already set, so that the left and right edges keep theirs.
  ui::EdgeInsets insets = view()->additionalSafeAreaInsets();
  insets.top = barInsets_.top;
  insets.bottom = barInsets_.bottom;
  view()->setAdditionalSafeAreaInsets(insets);
}

// The feed is one component inside a hosting controller. Its body runs again when `redraw_`
// signals and reads the feed's sections and indicators afresh, so a change to them shows up only
// after a redraw.
void LumoraFeedScreen::loadView() {
  ui::ViewController::loadView();
  Weak weak = self_;
  auto redraw = redraw_;
  hosting_ = std::make_shared<ui::HostingController>(Component([weak, redraw](ui::BuildContext& ctx) -> ui::Node {
    // The signal object is captured by itself, so it can be observed before the screen is looked
    // up. The screen is held weakly because it owns the hosting controller, and a strong reference
    // would close a cycle.
    ctx.observe(redraw);
    auto self = weak.lock();
    if (!self) return EmptyNode();
    LumoraFeedScreen& screen = **self;
    const auto& deps = screen.deps_;
    const FeedStripLook strip = deps.strip ? deps.strip() : screen.cameraRollLook();
    const bool narrow = deps.gate && deps.gate(LumoraFeedSections::kNarrowContentGate);
    FeedScreenPictures pictures{
        .picture = [weak](const LumoraImage& item) -> std::optional<ui::Image> {
          auto self = weak.lock();
          return self ? (*self)->tilePicture(item) : std::nullopt;
        },
        .tap =
            [weak](const LumoraImage& item) {
              if (auto self = weak.lock()) (*self)->feed_->didTapImage(item);
            },
        .strip = screen.cameraRollActions(),
    };
    auto scrolled = [weak](const ui::ScrollGeometry& scroll) {
      if (auto self = weak.lock()) (*self)->feedDidScroll(scroll);
    };
    return lumoraFeedScreenView(screen.feed_->sections(), screen.feed_->initialFeed().indicators(), strip, narrow,
                                pictures, screen.scroller_, std::move(scrolled))
        .accessibilityIdentifier("lumoraFeed");
  }));
  hosting_->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark);
  addChild(hosting_);
  auto hosted = hosting_->viewShared();
  hosted->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  hosted->setFrame(view()->bounds());
  view()->addSubview(hosted);
  // The library's zoom anchor, on the view and not in the scroll.
  librarySourceView_->setBackgroundColor(ui::Color::clear());
  librarySourceView_->setUserInteractionEnabled(false);
  librarySourceView_->setAccessibilityIdentifier("lumoraFeed.librarySource");
  view()->addSubview(librarySourceView_);
}

// Collects the geometry in content coordinates first and calls the feed's handler last, since the
// handler works from the viewport height and the section places written here.
void LumoraFeedScreen::feedDidScroll(const ui::ScrollGeometry& scroll) {
  LumoraFeedViewController::ScrollState state;
  state.offsetY = scroll.contentOffset.y;
  state.contentHeight = scroll.contentSize.height;
  state.boundsHeight = scroll.containerSize.height;
  state.bottomInset = scroll.contentInsets.bottom;
  // The visible part is the scroll view's, inside the bars' insets. Places
  // in its content: the strip's bottom edge (none drawn: the content's top)
  // and each section's top as drawn, from which its sticky header follows
  // the visible part.
  feed_->sections().viewport().scrollViewHeight = state.boundsHeight;
  if (const ui::View* strip = firstView(*scroll.view, "cameraRoll")) {
    // Measured in the scroll view's content, so scrolling alone doesn't change it: a strip from 0
    // to 120 gives 120 at any offset.
    state.stripMaxY = strip->convert(strip->bounds(), scroll.view).maxY();
  }
  for (const auto& section : feed_->sections().promptSections()) {
    const std::shared_ptr<ui::View> shown = section->sectionView ? section->sectionView->view() : nullptr;
    // A section that isn't drawn in this scroll view keeps the `y` it had.
    if (shown && shown->isDescendant(scroll.view)) section->y = shown->convert(shown->bounds(), scroll.view).minY();
  }
  feed_->scrollViewDidScroll(state);
}

void LumoraFeedScreen::viewDidLoad() {
  if (deps_.audioSession) {
    const auto start = std::chrono::steady_clock::now();
    auto set = deps_.audioSession->setCategory("playback", "default", audio::AudioSession::kMixWithOthers);
    // The outcome is only logged: if the category can't be set, the feed still loads.
    if (deps_.print) {
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      char elapsed[32];
      std::snprintf(elapsed, sizeof elapsed, "%.3fs", seconds);
      deps_.print(set ? std::string("feed - set to playback in ") + elapsed : "feed - " + set.error().message());
    }
  }
  setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark);
  scrollMask_->stops = {{0, ui::Color::clear()}, {0.1, ui::Color::black()}, {0.85, ui::Color::black()},
                        {1, ui::Color::clear()}};
  // The mask has no size yet; viewDidLayoutSubviews gives it the view's bounds. In a view 800 high
  // the feed fades in over the top 80 points and out from 680 down.
  view()->layer().mask = scrollMask_;
  if (deps_.cameraRoll) {
    // The strip shows no video button of its own here.
    deps_.cameraRoll->shouldShowVideoButton.send(false);
    deps_.cameraRoll->refreshAuthorizationStatus();
  }
  // Takes over the bar heights that arrived before there was a view to put them on.
  applyBarInsets();
  // Comes before the scene's sink, which may deliver the current value at once: the feed has to be
  // loaded before it is activated or deactivated.
  feed_->viewDidLoad();
  if (deps_.sceneIsActive) {
    cancellables_.push_back(deps_.sceneIsActive->sink([weak = Weak(self_)](bool active) {
      auto self = weak.lock();
      if (!self) return;
      if (active) {
        (*self)->feed_->activateFeed();
      } else {
        (*self)->feed_->deactivateFeed();
      }
      // The camera-roll gate's wall and glow stop or go on.
      (*self)->scheduleRedraw();
    }));
  }
  scheduleRedraw();
}

void LumoraFeedScreen::viewDidLayoutSubviews() {
  const ui::Rect bounds = view()->bounds();
  // The anchor ends 10 points above the bottom safe area: with a height of 800 and an inset of 50
  // it covers 720 to 740.
  librarySourceView_->setFrame({10, bounds.height() - view()->safeAreaInsets().bottom - 30, 20, 20});
  scrollMask_->setFrame({0, 0, bounds.width(), bounds.height()});
  auto& viewport = feed_->sections().viewport();
  // Lays the feed out only for a new size. A redraw can bring on another layout pass, and without
  // this check each pass would schedule the next redraw. The two frames above are set regardless,
  // as the safe area can change while the size doesn't.
  if (viewport.viewWidth == bounds.width() && viewport.viewHeight == bounds.height()) return;
  viewport.viewWidth = bounds.width();
  viewport.viewHeight = bounds.height();
  // A first value; feedDidScroll replaces it with the scroll view's own height.
  viewport.scrollViewHeight = bounds.height();
  feed_->sections().layoutFeed();
  scheduleRedraw();
}

std::optional<ui::Image> LumoraFeedScreen::tilePicture(const LumoraImage& item) {
  // The address names the picture if there is one, else job and place: job "a7" with grid index 2
  // gives "a7_2".
  const std::string key = item.imageURL ? *item.imageURL : item.jobId + "_" + std::to_string(item.gridIndex);
  if (auto it = tilePictures_.find(key); it != tilePictures_.end()) return it->second;
  // Placeholders and pictures still being drawn have nothing to load.
  if (item.gridIndex < 0 && !item.imageURL) return std::nullopt;
  // The order of the two tests matters. An item at 60 per cent returns before its key is recorded,
  // so it can still be asked for at 100; a finished item is recorded and loaded once.
  if (item.progress < 100 || !tilePicturesAsked_.insert(key).second) return std::nullopt;
  Weak weak = self_;
  deps_.manager->images().loadImage(item, [weak, key](std::optional<ui::Image> picture) {
    auto self = weak.lock();
    if (!self || !picture || !picture->pixels()) return;
    LumoraFeedScreen& screen = **self;
    // Only the reduced copy is kept, at the size limit of `kTilePictureSize`.
    ui::PixelBuffer small = image::BoundedImageDecoder::downscaled(*picture->pixels(), kTilePictureSize);
    screen.tilePictures_.insert_or_assign(key, ui::Image::fromPixels(std::move(small)));
    screen.tilePictureOrder_.push_back(key);
    // The oldest go first and stay stand-ins: loading them again could
    // push out others in turn without end.
    while (screen.tilePictureOrder_.size() > kTilePictureLimit) {
      // The 241st picture pushes out the first. Its key stays in `tilePicturesAsked_`, which is
      // what prevents a second load.
      screen.tilePictures_.erase(screen.tilePictureOrder_.front());
      screen.tilePictureOrder_.erase(screen.tilePictureOrder_.begin());
    }
    screen.scheduleRedraw();
  });
  return std::nullopt;
}

void LumoraFeedScreen::scheduleRedraw() {
  // Gathers changes: ten calls before the loop gets round to it lead to one redraw.
  if (redrawPending_) return;
  redrawPending_ = true;
  deps_.loop->async([weak = Weak(self_)] {
    if (auto self = weak.lock()) (*self)->redraw();
  });
}

void LumoraFeedScreen::redraw() {
  // Cleared before the signal, so that a change made while the feed is being drawn can schedule
  // the next redraw.
  redrawPending_ = false;
  ++redraws_;
  redraw_->objectWillChange();
}

}  // namespace zorb::imagegen
