/*
 * Shows the saved posts as a scrolling grid of media tiles, newest first, with tiles only for the
 * cells inside the grid's current window. Layout, a change of the saved posts and scrolling all
 * lead to updateVisibleViews(), which recycles tiles that left the window into a pool and fills
 * new cells from it. Scrolling may also ask for more posts. What the tiles ask for comes back
 * through one shared owner object and goes out as optional service callbacks. News about a video
 * being made is applied to a copy of the item that a visible tile shows, and the tile is then
 * configured again with that copy.
 */
#include "app/imagegen/library/lumora_library_view.h"

#include <algorithm>
#include <set>

#include "platform/ui/core/font.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/views/window.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/visual_effect_view.h"

namespace zorb::imagegen {

// --- Screen ------------------------------------------------------------------------

namespace {

// Holds a plain pointer to the screen, so the screen must outlive any scroll event delivered here.
class ScrollForwarder : public ui::ScrollViewDelegate {
 public:
  explicit ScrollForwarder(LumoraLibraryView* owner) : owner_(owner) {}
  void scrollViewDidScroll(ui::ScrollView&) override { owner_->didScroll(); }

 private:
  LumoraLibraryView* owner_;
};

}  // namespace

// The tiles' owner: answers their requests for the screen while it exists.
class LumoraLibraryView::TileOwner final : public LumoraImageViewDelegate {
 public:
  explicit TileOwner(LumoraLibraryView* screen) : screen_(screen) {}
  void imageViewDidTap(LumoraImageView&, const LumoraImage& item) override {
    if (screen_->services_.openViewer) screen_->services_.openViewer(item);
  }
  void imageViewDidDoubleTap(const LumoraImage&) override {}
  // The completion runs before this returns, with none when there is no picture service, so the
  // tile gets its answer in either case.
  void loadImage(const LumoraImage& item, std::function<void(std::optional<ui::Image>)> done) override {
    done(screen_->services_.picture ? screen_->services_.picture(item) : std::nullopt);
  }
  void loadVideo(const LumoraImage& item, std::function<void(std::optional<std::string>)> done) override {
    // An item without a video is answered at once with none and never reaches the service.
    if (!item.videoURL || !screen_->services_.loadVideo) return done(std::nullopt);
    screen_->services_.loadVideo(item, std::move(done));
  }
  // Everything in the library is a favourite.
  bool isImageLiked(const LumoraImage&) override { return true; }
  void saveImage(const LumoraImage& item, const ui::Image& picture) override { screen_->saveImage(item, picture); }
  void likeImage(const LumoraImage& item) override {
    if (screen_->services_.like) screen_->services_.like(item);
  }
  void unlikeImage(const LumoraImage& item) override { screen_->unlikeImage(item); }
  void makeVideo(const LumoraImage& item) override {
    // No mode is passed here, which sets this request apart from makeVideoWithMode().
    if (screen_->services_.makeVideo) screen_->services_.makeVideo(item, std::nullopt);
  }
  void makeVideoWithMode(const LumoraImage& item, const std::string& mode) override {
    if (screen_->services_.makeVideo) screen_->services_.makeVideo(item, mode);
  }

 private:
  LumoraLibraryView* screen_;
};

LumoraLibraryView::LumoraLibraryView(Services services)
    : services_(std::move(services)),
      scroll_(std::make_shared<ui::ScrollView>()),
      title_(std::make_shared<ui::Label>()),
      close_(std::make_shared<CircleIconButton>(
          "xmark", false, std::make_shared<ui::VisualEffectView>(ui::BlurStyle::systemThickMaterial), 40)),
      scrollDelegate_(std::make_shared<ScrollForwarder>(this)),
      tileOwner_(std::make_shared<TileOwner>(this)) {
  // Without shared tile services only the timeline is filled in. The player factory stays empty,
  // so by the rule of MediaTileServices such tiles play no videos.
  if (services_.tiles) {
    tileServices_ = services_.tiles;
  } else {
    auto tiles = std::make_shared<MediaTileServices>();
    tiles->timeline = services_.timeline;
    tileServices_ = tiles;
  }
  // Always dark: the colours are taken in the dark appearance.
  setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark);
  ui::TraitCollection dark;
  dark.userInterfaceStyle = ui::UserInterfaceStyle::dark;
  setBackgroundColor(ui::Color::system(ui::SystemColor::systemBackground).resolved(dark));
  scroll_->alwaysBounceVertical = true;
  scroll_->delegate = scrollDelegate_;
  addSubview(scroll_);
  title_->setText("Favorites");
  title_->textColor = ui::Color::system(ui::SystemColor::label).resolved(dark);
  title_->setFont(ui::Font::boldSystemFont(18));
  title_->textAlignment = ui::TextAlignment::center;
  addSubview(title_);
  close_->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) { tappedDismiss(); });
  close_->setAccessibilityIdentifier("library-close");
  addSubview(close_);
}

LumoraLibraryView::~LumoraLibraryView() = default;

void LumoraLibraryView::layoutSubviews() {
  View::layoutSubviews();
  const ui::EdgeInsets safe = safeAreaInsets();
  const ui::Rect b = bounds();
  const double width = b.width() - safe.left - safe.right;
  // The scroll view gets its frame before the content size and the tiles are worked out below,
  // because both read its bounds.
  scroll_->setFrame({safe.left, safe.top + kTopPadding, width, b.height() - safe.top - kTopPadding - safe.bottom});
  const ui::Size titleSize = title_->sizeThatFits({width, 40});
  // Centred on the whole bounds across, and in a 40-point band below the safe area down: with a
  // width of 390 and a title of 90 by 22, x is 195 - 45 = 150 and y is safe.top + 9.
  title_->setFrame({b.midX() - titleSize.width / 2, safe.top + (40 - titleSize.height) / 2, titleSize.width,
                    titleSize.height});
  // Leaves 8 points to the right safe edge: with a width of 390 and no side inset, x is 390 - 8 -
  // 40 = 342.
  close_->setFrame({b.maxX() - safe.right - 8 - 40, safe.top, 40, 40});
  updateContentSize();
  updateVisibleViews();
}

void LumoraLibraryView::savedPostsChanged() {
  updateContentSize();
  updateVisibleViews();
}

void LumoraLibraryView::updateContentSize() {
  const std::size_t count = services_.savedPosts ? services_.savedPosts().size() : 0;
  scroll_->setContentSize({scroll_->bounds().width(), grid().contentHeight(count)});
}

// Takes the tile recycled last, if there is one, and makes a new one only when the pool is empty.
// created_ therefore counts tiles made, not tiles handed out.
std::shared_ptr<LumoraImageView> LumoraLibraryView::dequeueReusableView() {
  if (!reuse_.empty()) {
    auto tile = reuse_.back();
    reuse_.pop_back();
    tile->resetContent();
    return tile;
  }
  ++created_;
  auto tile = std::make_shared<LumoraImageView>(tileServices_, services_.tileApp);
  tile->imageGenerationManager = services_.engine;
  return tile;
}

void LumoraLibraryView::configureTile(LumoraImageView& tile, const LumoraImage& item) {
  ++configured_;
  // The owner is set before configure(), so that anything the tile asks for while being configured
  // has someone to answer it.
  tile.delegate = tileOwner_;
  tile.configure(item, false);
}

// Works in two passes: first the keys the window needs are collected and tiles with other keys go
// to the pool, then the window's cells are filled. Recycling first lets a tile that scrolled out
// at one end serve a cell coming in at the other.
void LumoraLibraryView::updateVisibleViews() {
  static const std::vector<LumoraPost> kNone;
  const std::vector<LumoraPost>& saved = services_.savedPosts ? services_.savedPosts() : kNone;
  // With 5 saved posts, grid index 0 is saved[4] and index 4 is saved[0]. The index must stay
  // below the count, since the unsigned subtraction would wrap; the empty case returns before any
  // lookup.
  const std::size_t count = saved.size();
  // Grid index j shows the post count - 1 - j: newest first.
  auto post = [&](std::size_t j) -> const LumoraPost& { return saved[count - 1 - j]; };
  // Leaves visible_ alone, because callers run it while iterating over that map; they remove the
  // entries themselves.
  auto recycle = [this](const std::shared_ptr<LumoraImageView>& tile) {
    tile->removeFromSuperview();
    tile->resetContent();
    reuse_.push_back(tile);
  };
  if (count == 0) {
    for (auto& [key, tile] : visible_) recycle(tile);
    visible_.clear();
    return;
  }
  const LibraryGrid g = grid();
  // Without a usable cell height no window can be worked out, so the tiles stay as they are.
  // Written as a negation, the test also catches a height that is not a number.
  if (!(g.cellHeight() > 0)) return;
  // Both ends are inclusive. With no window the key set stays empty, so every visible tile is
  // recycled before the return further down.
  const auto window = g.window(count, scroll_->contentOffset().y, scroll_->bounds().height());
  std::set<std::string> keys;
  if (window) {
    for (std::size_t j = window->first; j <= window->second; ++j) {
      if (post(j).image.imageURL) keys.insert(libraryTileKey(post(j).image));
    }
  }
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (keys.count(it->first)) {
      ++it;
      continue;
    }
    recycle(it->second);
    it = visible_.erase(it);
  }
  if (!window) return;
  for (std::size_t j = window->first; j <= window->second; ++j) {
    const LumoraImage& item = post(j).image;
    if (!item.imageURL) break;
    const std::string key = libraryTileKey(item);
    std::shared_ptr<LumoraImageView> tile;
    // A tile already shown for this key is only moved to its new frame. It is not configured
    // again, so scrolling does not restart its content.
    if (auto found = visible_.find(key); found != visible_.end()) {
      tile = found->second;
    } else {
      tile = dequeueReusableView();
      configureTile(*tile, item);
    }
    tile->setFrame(g.frame(j));
    if (tile->superview() != scroll_.get()) scroll_->addSubview(tile);
    visible_[key] = tile;
  }
}

void LumoraLibraryView::loadMoreIfNeeded() {
  const std::size_t count = services_.savedPosts ? services_.savedPosts().size() : 0;
  const double y = scroll_->contentOffset().y;
  if (!grid().shouldLoadMore(count, y, scroll_->bounds().height(), isLoadingMore_, lastLoadMoreOffset_)) return;
  if (!services_.loadMoreSavedPosts) return;
  // Both values are set before the call, because the completion may run at once: setting the flag
  // afterwards would leave it on and hold back later loads.
  isLoadingMore_ = true;
  lastLoadMoreOffset_ = y;
  // The weak pointer tells whether the screen still exists when the answer comes; a late answer
  // must not touch its members.
  services_.loadMoreSavedPosts([this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock()) isLoadingMore_ = false;
  });
}

void LumoraLibraryView::didScroll() {
  updateVisibleViews();
  loadMoreIfNeeded();
}

void LumoraLibraryView::unlikeImage(const LumoraImage& item) {
  if (!services_.confirmUnfavorite) {
    removeFavorite(item);
    return;
  }
  // The item is captured by value, since the answer may come after the tile has been given another
  // item.
  services_.confirmUnfavorite([this, alive = std::weak_ptr<bool>(alive_), item] {
    if (alive.lock()) removeFavorite(item);
  });
}

// The image URL must match; the post ID decides only when both sides have one. Asked for post "b",
// it skips a tile of post "a" but accepts a tile whose item has no post. Only visible tiles are
// searched, and the pointer is for use at once, as the tile may later be recycled.
LumoraImageView* LumoraLibraryView::firstMatch(const std::string& imageURL,
                                              const std::optional<std::string>& postID) const {
  for (const auto& [key, tile] : visible_) {
    const auto& item = tile->image();
    if (!item || item->imageURL != imageURL) continue;
    if (!postID || !item->associatedPost || *item->associatedPostID() == *postID) return tile.get();
  }
  return nullptr;
}


void LumoraLibraryView::videoProgressUpdated(const std::string& imageURL, const std::optional<std::string>& postID,
                                             double progress) {
  LumoraImageView* tile = firstMatch(imageURL, postID);
  if (!tile) return;
  // A copy is changed because the tile's own item is read-only. Nothing is written back to the
  // saved posts here.
  LumoraImage item = *tile->image();
  item.videoProgress = progress;
  configureTile(*tile, item);
}

void LumoraLibraryView::videoStreamed(const std::string& imageURL, const std::optional<std::string>& postID,
                                      const std::string& videoPath, const std::vector<std::string>& audioPaths,
                                      const std::optional<std::string>& mode,
                                      const std::optional<std::string>& modelName, const std::string& assetsServer) {
  LumoraImageView* tile = firstMatch(imageURL, postID);
  if (!tile) return;
  LumoraImage item = *tile->image();
  // The slash is added here, so the server comes without one at its end and the path without one
  // at its start: "host" and "a/v.mp4" give "host/a/v.mp4".
  item.videoURL = assetsServer + "/" + videoPath;
  item.videoJobId = item.videoURL;
  // A local file kept from an earlier video does not belong to the new URL.
  item.localVideoURL.reset();
  item.mode = mode;
  item.modelName = modelName;
  // The new video's tracks replace the old ones, unlike in audioStreamed(), which adds to them.
  item.audioRemoteURLs.clear();
  for (const std::string& path : audioPaths) item.audioRemoteURLs.push_back(assetsServer + "/" + path);
  configureTile(*tile, item);
}

// Finds the tile by the ID taken from its video URL and adds the tracks it does not have yet, in
// the order they come: [a] with [a, b, b] becomes [a, b]. It stops after the first matching tile.
void LumoraLibraryView::audioStreamed(const std::string& videoID, const std::vector<std::string>& audioURLs) {
  for (const auto& [key, tile] : visible_) {
    const auto& shown = tile->image();
    if (!shown || !shown->videoURL || videoIDFromVideoURL(*shown->videoURL) != videoID) continue;
    LumoraImage item = *shown;
    for (const std::string& url : audioURLs) {
      if (std::find(item.audioRemoteURLs.begin(), item.audioRemoteURLs.end(), url) == item.audioRemoteURLs.end()) {
        item.audioRemoteURLs.push_back(url);
      }
    }
    configureTile(*tile, item);
    return;
  }
}

void LumoraLibraryView::saveImage(const LumoraImage& item, const ui::Image& picture) {
  if (!services_.photoLibrary) return;
  const auto status = services_.photoLibrary->authorizationStatus(photos::PhotoAccessLevel::addOnly);
  // Only a refusal stops the save; when the user has not been asked yet, it goes on to the photo
  // library. Without a window there is nowhere to show the alert, and the call just ends.
  if (status == photos::PhotoAuthorizationStatus::restricted || status == photos::PhotoAuthorizationStatus::denied) {
    if (ui::Window* w = window()) {
      ui::AlertRecord alert;
      alert.title = "Save to Library";
      alert.message = "Zorb needs permission to save photos to your library";
      alert.actions.push_back({"Settings", ui::AlertActionStyle::defaultStyle,
                               [w] { w->system().openURL("app-settings:"); }});
      alert.actions.push_back({"Cancel", ui::AlertActionStyle::cancel, {}});
      w->system().alerts.push_back(std::move(alert));
    }
    return;
  }
  if (services_.logEvent) {
    ImageAnalyticsProperties properties = item.analyticsProperties();
    properties["source"] = "library";
    services_.logEvent("image_feed_image_saved", properties);
  }
  // A picture without pixels becomes an error result, which the next step passes on, so one branch
  // below handles missing pixels, failed encoding and failed storing alike.
  auto png = picture.pixels() ? ui::encodePng(*picture.pixels())
                              : Result<std::vector<std::uint8_t>>(Error("photos", "the picture has no pixels"));
  auto saved = png.ok() ? services_.photoLibrary->addImageData(*png) : Result<photos::PhotoAsset>(png.error());
  if (!saved.ok()) {
    if (services_.logError) services_.logError("Couldn't save image " + saved.error().message());
    return;
  }
  if (services_.showToast) {
    services_.showToast({.kind = LumoraToastMessage::Kind::success, .message = "Image saved to Photos"});
  }
}

void LumoraLibraryView::removeFavorite(const LumoraImage& item) {
  // This comes first because both updates read the saved posts again. It also uses the item before
  // the refresh can recycle the tile it may belong to. If the service removes the post later, the
  // grid shows that at its next update.
  if (services_.unlike) services_.unlike(item);
  updateContentSize();
  updateVisibleViews();
}

void LumoraLibraryView::tappedDismiss() {
  if (services_.close) services_.close();
}

}  // namespace zorb::imagegen
