#include "app/imagegen/library/lumora_library_view.h"

#include <algorithm>
#include <set>

#include "platform/ui/core/font.h"
#include "platform/ui/core/image_codec.h"
#include "zorb_api/media.pb.h"
#include "platform/ui/views/window.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/visual_effect_view.h"

namespace zorb::imagegen {

// --- Tile -----------------------------------------------------------------------

LibraryTileView::LibraryTileView(ui::Timeline& timeline)
    : picture_(std::make_shared<ui::ImageView>()),
      heart_(std::make_shared<CircleIconButton>(
          "zorb-like-filled", true, std::make_shared<ui::VisualEffectView>(ui::BlurStyle::systemThickMaterial), 34)),
      pill_(std::make_shared<PillVideoProgressView>(timeline)) {
  backgroundColor = ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.09);
  setClipsToBounds(true);
  picture_->contentMode = ui::ContentMode::scaleAspectFill;
  picture_->setClipsToBounds(true);
  addSubview(picture_);
  addSubview(heart_);
  pill_->isLoading = true;
  pill_->updateContentVisibility();
  pill_->setHidden(true);
  addSubview(pill_);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addAction([this](ui::GestureRecognizer& g) {
    if (g.state() == ui::GestureState::ended && item_ && onTap) onTap(*item_);
  });
  picture_->isUserInteractionEnabled = true;
  picture_->addGestureRecognizer(tap);
  heart_->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) {
    if (item_ && onUnlike) onUnlike(*item_);
  });
  ui::ContextMenuInteraction::attach(*picture_, [this] { return contextMenu(); });
}

std::shared_ptr<ui::Menu> LibraryTileView::contextMenu() const {
  if (!mediaTileHasMenu(item_)) return nullptr;
  std::vector<ui::MenuElement> children;
  // Everything in the library is a favourite.
  for (const MediaTileMenuItem& entry : mediaTileMenuItems(*item_, true, false)) {
    ui::MenuAction action = ui::MenuAction::make(entry.title, [this, action = entry.action, item = *item_] {
      if (onMenuAction) onMenuAction(action, item);
    });
    action.imageName = entry.icon;
    children.push_back(std::move(action));
  }
  return ui::Menu::make("", std::move(children));
}

void LibraryTileView::configure(const LumoraImage& item, std::optional<ui::Image> picture) {
  ++configureCount_;
  item_ = item;
  picture_->setImage(std::move(picture));
  const bool generating = item.videoProgress > 0 && item.videoProgress < 100;
  pill_->setHidden(!generating);
  if (generating) pill_->setProgress(item.videoProgress);
  setNeedsLayout();
}

void LibraryTileView::resetContent() {
  item_.reset();
  picture_->setImage(std::nullopt);
  pill_->setHidden(true);
  pill_->setProgress(0);
}

void LibraryTileView::layoutSubviews() {
  View::layoutSubviews();
  const ui::Rect b = bounds();
  picture_->setFrame(b);
  heart_->setFrame({b.maxX() - 34 - 8, b.maxY() - 34 - 8, 34, 34});
  const ui::Size pill = pill_->sizeThatFits({});
  pill_->setFrame({b.maxX() - pill.width - 8, b.minY() + 8, pill.width, pill.height});
}

// --- Screen ------------------------------------------------------------------------

namespace {

class ScrollForwarder : public ui::ScrollViewDelegate {
 public:
  explicit ScrollForwarder(LumoraLibraryView* owner) : owner_(owner) {}
  void scrollViewDidScroll(ui::ScrollView&) override { owner_->didScroll(); }

 private:
  LumoraLibraryView* owner_;
};

}  // namespace

LumoraLibraryView::LumoraLibraryView(Services services)
    : services_(std::move(services)),
      scroll_(std::make_shared<ui::ScrollView>()),
      title_(std::make_shared<ui::Label>()),
      close_(std::make_shared<CircleIconButton>(
          "xmark", false, std::make_shared<ui::VisualEffectView>(ui::BlurStyle::systemThickMaterial), 40)),
      scrollDelegate_(std::make_shared<ScrollForwarder>(this)) {
  // Always dark: the colours are taken in the dark appearance.
  overrideUserInterfaceStyle = ui::UserInterfaceStyle::dark;
  ui::TraitCollection dark;
  dark.userInterfaceStyle = ui::UserInterfaceStyle::dark;
  backgroundColor = ui::Color::system(ui::SystemColor::systemBackground).resolved(dark);
  scroll_->alwaysBounceVertical = true;
  scroll_->delegate = scrollDelegate_;
  addSubview(scroll_);
  title_->setText("Favorites");
  title_->textColor = ui::Color::system(ui::SystemColor::label).resolved(dark);
  title_->setFont(ui::Font::boldSystemFont(18));
  title_->textAlignment = ui::TextAlignment::center;
  addSubview(title_);
  close_->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) { tappedDismiss(); });
  close_->accessibilityIdentifier = "library-close";
  addSubview(close_);
}

LumoraLibraryView::~LumoraLibraryView() = default;

void LumoraLibraryView::layoutSubviews() {
  View::layoutSubviews();
  const ui::EdgeInsets safe = safeAreaInsets();
  const ui::Rect b = bounds();
  const double width = b.width() - safe.left - safe.right;
  scroll_->setFrame({safe.left, safe.top + kTopPadding, width, b.height() - safe.top - kTopPadding - safe.bottom});
  const ui::Size titleSize = title_->sizeThatFits({width, 40});
  title_->setFrame({b.midX() - titleSize.width / 2, safe.top + (40 - titleSize.height) / 2, titleSize.width,
                    titleSize.height});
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

std::shared_ptr<LibraryTileView> LumoraLibraryView::dequeueReusableView() {
  if (!reuse_.empty()) {
    auto tile = reuse_.back();
    reuse_.pop_back();
    tile->resetContent();
    return tile;
  }
  ++created_;
  auto tile = std::make_shared<LibraryTileView>(*services_.timeline);
  tile->onTap = [this](const LumoraImage& item) {
    if (services_.openViewer) services_.openViewer(item);
  };
  tile->onUnlike = [this](const LumoraImage& item) { unlikeImage(item); };
  std::weak_ptr<LibraryTileView> weakTile = tile;
  tile->onMenuAction = [this, weakTile](MediaTileMenuItem::Action action, const LumoraImage& item) {
    const bool isVideo = item.videoURL || item.localVideoURL;
    auto shown = weakTile.lock();
    if (action == MediaTileMenuItem::Action::removeFavorite) {
      unlikeImage(item);
    } else if (action == MediaTileMenuItem::Action::download && !isVideo) {
      // A still is saved from the picture on screen; none: nothing to save.
      if (shown && shown->pictureView()->image()) saveImage(item, *shown->pictureView()->image());
    } else if (services_.tileMenuAction) {
      services_.tileMenuAction(action, item);
    }
  };
  return tile;
}

void LumoraLibraryView::updateVisibleViews() {
  static const std::vector<LumoraPost> kNone;
  const std::vector<LumoraPost>& saved = services_.savedPosts ? services_.savedPosts() : kNone;
  const std::size_t count = saved.size();
  // Grid index j shows the post count - 1 - j: newest first.
  auto post = [&](std::size_t j) -> const LumoraPost& { return saved[count - 1 - j]; };
  auto recycle = [this](const std::shared_ptr<LibraryTileView>& tile) {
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
  if (!(g.cellHeight() > 0)) return;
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
    std::shared_ptr<LibraryTileView> tile;
    if (auto found = visible_.find(key); found != visible_.end()) {
      tile = found->second;
    } else {
      tile = dequeueReusableView();
      tile->configure(item, services_.picture ? services_.picture(item) : std::nullopt);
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
  isLoadingMore_ = true;
  lastLoadMoreOffset_ = y;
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
  services_.confirmUnfavorite([this, alive = std::weak_ptr<bool>(alive_), item] {
    if (alive.lock()) removeFavorite(item);
  });
}

LibraryTileView* LumoraLibraryView::firstMatch(const std::string& imageURL,
                                              const std::optional<std::string>& postID) const {
  for (const auto& [key, tile] : visible_) {
    const auto& item = tile->item();
    if (!item || item->imageURL != imageURL) continue;
    if (!postID || !item->associatedPost || (*item->associatedPost)->id() == *postID) return tile.get();
  }
  return nullptr;
}

namespace {
void reconfigure(LibraryTileView& tile, const LumoraImage& item) {
  tile.configure(item, tile.pictureView()->image());
}
}  // namespace

void LumoraLibraryView::videoProgressUpdated(const std::string& imageURL, const std::optional<std::string>& postID,
                                             double progress) {
  LibraryTileView* tile = firstMatch(imageURL, postID);
  if (!tile) return;
  LumoraImage item = *tile->item();
  item.videoProgress = progress;
  reconfigure(*tile, item);
}

void LumoraLibraryView::videoStreamed(const std::string& imageURL, const std::optional<std::string>& postID,
                                      const std::string& videoPath, const std::vector<std::string>& audioPaths,
                                      const std::optional<std::string>& mode,
                                      const std::optional<std::string>& modelName, const std::string& assetsServer) {
  LibraryTileView* tile = firstMatch(imageURL, postID);
  if (!tile) return;
  LumoraImage item = *tile->item();
  item.videoURL = assetsServer + "/" + videoPath;
  item.videoJobId = item.videoURL;
  item.localVideoURL.reset();
  item.mode = mode;
  item.modelName = modelName;
  item.audioRemoteURLs.clear();
  for (const std::string& path : audioPaths) item.audioRemoteURLs.push_back(assetsServer + "/" + path);
  reconfigure(*tile, item);
}

void LumoraLibraryView::audioStreamed(const std::string& videoID, const std::vector<std::string>& audioURLs) {
  for (const auto& [key, tile] : visible_) {
    const auto& shown = tile->item();
    if (!shown || !shown->videoURL || videoIDFromVideoURL(*shown->videoURL) != videoID) continue;
    LumoraImage item = *shown;
    for (const std::string& url : audioURLs) {
      if (std::find(item.audioRemoteURLs.begin(), item.audioRemoteURLs.end(), url) == item.audioRemoteURLs.end()) {
        item.audioRemoteURLs.push_back(url);
      }
    }
    reconfigure(*tile, item);
    return;
  }
}

void LumoraLibraryView::saveImage(const LumoraImage& item, const ui::Image& picture) {
  if (!services_.photoLibrary) return;
  const auto status = services_.photoLibrary->authorizationStatus(photos::PhotoAccessLevel::addOnly);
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
  if (services_.unlike) services_.unlike(item);
  updateContentSize();
  updateVisibleViews();
}

void LumoraLibraryView::tappedDismiss() {
  if (services_.close) services_.close();
}

}  // namespace zorb::imagegen
