// LumoraLibraryView: the screen of the user's saved media: a "Favorites"
// title with a close button over a two-column grid of tiles, newest first.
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
#include "app/imagegen/library/media_tile_menu.h"
#include "app/imagegen/library/pill_video_progress_view.h"
#include "app/imagegen/model/lumora_post.h"
#include "app/imagegen/model/lumora_toast_message.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/scroll_view.h"

namespace zorb::imagegen {

// One saved item in the grid: its picture, the filled heart (everything in
// the library is a favourite) and, while a video is being made from it,
// the percentage pill.
class LibraryTileView : public ui::View {
 public:
  explicit LibraryTileView(ui::Timeline& timeline);
  std::string className() const override { return "LibraryTileView"; }

  const std::optional<LumoraImage>& item() const { return item_; }
  void configure(const LumoraImage& item, std::optional<ui::Image> picture);
  // Forgets the item and its picture, for the pool.
  void resetContent();
  int configureCount() const { return configureCount_; }
  std::function<void(const LumoraImage&)> onTap;
  std::function<void(const LumoraImage&)> onUnlike;
  // A long-press menu item chosen, with the item the menu opened for.
  std::function<void(MediaTileMenuItem::Action, const LumoraImage&)> onMenuAction;
  // The long-press menu for the item shown now; none when it offers none.
  std::shared_ptr<ui::Menu> contextMenu() const;

  const std::shared_ptr<ui::ImageView>& pictureView() const { return picture_; }
  const std::shared_ptr<CircleIconButton>& heart() const { return heart_; }
  const std::shared_ptr<PillVideoProgressView>& pill() const { return pill_; }
  void layoutSubviews() override;

 private:
  std::optional<LumoraImage> item_;
  std::shared_ptr<ui::ImageView> picture_;
  std::shared_ptr<CircleIconButton> heart_;
  std::shared_ptr<PillVideoProgressView> pill_;
  int configureCount_ = 0;
};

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
    // The tiles' other menu items (make video, download, share).
    std::function<void(MediaTileMenuItem::Action, const LumoraImage&)> tileMenuAction;
    std::function<void()> close;
  };

  explicit LumoraLibraryView(Services services);
  ~LumoraLibraryView() override;
  std::string className() const override { return "LumoraLibraryView"; }

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scroll_; }
  const std::shared_ptr<CircleIconButton>& closeButton() const { return close_; }
  const std::map<std::string, std::shared_ptr<LibraryTileView>>& visibleViews() const { return visible_; }
  std::size_t reusePoolSize() const { return reuse_.size(); }
  std::size_t tilesCreated() const { return created_; }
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
  std::shared_ptr<LibraryTileView> dequeueReusableView();
  LibraryTileView* firstMatch(const std::string& imageURL, const std::optional<std::string>& postID) const;

  Services services_;
  std::shared_ptr<ui::ScrollView> scroll_;
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<CircleIconButton> close_;
  std::shared_ptr<ui::ScrollViewDelegate> scrollDelegate_;
  std::map<std::string, std::shared_ptr<LibraryTileView>> visible_;
  std::vector<std::shared_ptr<LibraryTileView>> reuse_;
  std::size_t created_ = 0;
  bool isLoadingMore_ = false;
  double lastLoadMoreOffset_ = -1;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::imagegen
