// LumoraLibraryView: the screen of the user's saved media: a "Favorites"
// title with a close button over a two-column grid of media tiles, newest
// first. The screen answers its tiles' requests: pictures and videos,
// everything liked, saving stills, removing favourites once confirmed.
// Only the tiles of the window around the viewport exist; the others go to
// a pool and are reused. A tile that stays in the window is moved, not
// configured again. Scrolling near the end asks for the next page, one
// request at a time and only further down than the last.
//
// The saved list belongs to the engine: the screen reads it on every pass
// and is told when it changed (`savedPostsChanged`). Lives on the main
// loop.
//
//   auto library = std::make_shared<LumoraLibraryView>(services);
//   library->setFrame(window->bounds());
//   library->savedPostsChanged();
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/imagegen/library/circle_icon_button.h"
#include "app/imagegen/library/library_grid.h"
#include "app/imagegen/library/lumora_image_view.h"
#include "app/imagegen/library/media_tile_menu.h"
#include "app/imagegen/library/pill_video_progress_view.h"
#include "app/models/imagegen/lumora_post.h"
#include "app/models/imagegen/lumora_toast_message.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/scroll_view.h"

namespace zorb::imagegen {

class LumoraLibraryView : public ui::View {
 public:
  static constexpr double kTopPadding = 48;

  struct Services {
    ui::Timeline* timeline = nullptr;
    std::function<const std::vector<LumoraPost>&()> savedPosts;
    // Asks for the next page; `done` runs once it ended, however it ended.
    std::function<void(std::function<void()> done)> loadMoreSavedPosts;
    std::function<std::optional<ui::Image>(const LumoraImage&)> picture;
    std::function<void(const LumoraImage&)> openViewer;
    std::function<void(const LumoraImage&)> unlike;
    // Asks the user to confirm removing a favourite (the viewer's sheet);
    // `confirmed` runs only when they do. None: no confirmation is asked.
    std::function<void(std::function<void()> confirmed)> confirmUnfavorite;
    // Where stills are saved; none: saving does nothing.
    photos::PhotoLibrary* photoLibrary = nullptr;
    std::function<void(const LumoraToastMessage&)> showToast;
    std::function<void(const std::string& name, const ImageAnalyticsProperties& properties)> logEvent;
    std::function<void(const std::string& line)> logError;
    // What the tiles share (players, gates, menus' services); none: tiles
    // get the timeline alone.
    std::shared_ptr<MediaTileServices> tiles;
    std::shared_ptr<MediaTileAppState> tileApp;
    std::weak_ptr<MediaTileEngine> engine;
    // The item's local video file; none: tiles show pictures only.
    std::function<void(const LumoraImage&, std::function<void(std::optional<std::string>)>)> loadVideo;
    // Adds a favourite; starts a video (mode none: the default mode).
    std::function<void(const LumoraImage&)> like;
    std::function<void(const LumoraImage&, const std::optional<std::string>& mode)> makeVideo;
    std::function<void()> close;
  };

  explicit LumoraLibraryView(Services services);
  ~LumoraLibraryView() override;
  std::string className() const override { return "LumoraLibraryView"; }

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scroll_; }
  const std::shared_ptr<CircleIconButton>& closeButton() const { return close_; }
  const std::map<std::string, std::shared_ptr<LumoraImageView>>& visibleViews() const { return visible_; }
  std::size_t reusePoolSize() const { return reuse_.size(); }
  std::size_t tilesCreated() const { return created_; }
  // Times a tile was configured with an item.
  std::size_t tileConfigurations() const { return configured_; }
  bool isLoadingMore() const { return isLoadingMore_; }

  // The saved list changed.
  void savedPostsChanged();
  void updateContentSize();
  void updateVisibleViews();
  void loadMoreIfNeeded();
  // The scroll view moved.
  void didScroll();
  void tappedDismiss();
  // A tile's heart or menu: removes the favourite once confirmed.
  void unlikeImage(const LumoraImage& item);
  // Results streamed while the screen is open, each reaching the first tile
  // that shows the item (same image URL; the post id, when given, equal to
  // the item's or the item without a post).
  void videoProgressUpdated(const std::string& imageURL, const std::optional<std::string>& postID, double progress);
  void videoStreamed(const std::string& imageURL, const std::optional<std::string>& postID,
                     const std::string& videoPath, const std::vector<std::string>& audioPaths,
                     const std::optional<std::string>& mode, const std::optional<std::string>& modelName,
                     const std::string& assetsServer);
  // New sound tracks of the video `videoID`: added to the first tile whose
  // video it is, duplicates dropped.
  void audioStreamed(const std::string& videoID, const std::vector<std::string>& audioURLs);
  // Saves a still to the photo library, or explains the missing permission
  // with an alert that leads to the settings.
  void saveImage(const LumoraImage& item, const ui::Image& picture);
  // Removes the favourite at once (the viewer's unlike) and lays out again.
  void removeFavorite(const LumoraImage& item);

  void layoutSubviews() override;

 private:
  LibraryGrid grid() const { return {scroll_->bounds().width()}; }
  class TileOwner;
  std::shared_ptr<LumoraImageView> dequeueReusableView();
  LumoraImageView* firstMatch(const std::string& imageURL, const std::optional<std::string>& postID) const;
  void configureTile(LumoraImageView& tile, const LumoraImage& item);

  Services services_;
  std::shared_ptr<ui::ScrollView> scroll_;
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<CircleIconButton> close_;
  std::shared_ptr<ui::ScrollViewDelegate> scrollDelegate_;
  std::shared_ptr<const MediaTileServices> tileServices_;
  // Answers the tiles for the screen; it goes with the screen.
  std::shared_ptr<TileOwner> tileOwner_;
  std::map<std::string, std::shared_ptr<LumoraImageView>> visible_;
  std::vector<std::shared_ptr<LumoraImageView>> reuse_;
  std::size_t created_ = 0;
  std::size_t configured_ = 0;
  bool isLoadingMore_ = false;
  double lastLoadMoreOffset_ = -1;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::imagegen
