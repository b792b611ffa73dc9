// ZorbGeneratedImagesGridView: the generated images of a reply as a
// two-column grid of streaming tiles (12 points apart), each tile as wide
// as half the grid less the gap and as tall as its aspect ratio asks;
// position i goes to column i mod 2. A tap on a tile that was not withheld
// by moderation opens the full-screen viewer at that image. Under the grid
// an explore-more tile ("See more", 49 points, 12 below the tiles) shows up
// to three fanned previews of further Lumora images for the reply, while
// the Lumora override is on, the images are not from the Skerrin model and
// there are addresses; a tap on it brings up the Lumora tab and scrolls its
// feed to the generation started from the reply.
//
// ZorbImageGenerationVoiceModeErrorView: what a reply that ended with the
// switch to voice shows in place of the grid: a hairline broken at the
// centre.
//
// Main loop only. The grid holds its cell weakly; preview loads hold the
// button weakly and a new list of addresses drops the answers of the last.
//
//   auto grid = std::make_shared<ZorbGeneratedImagesGridView>("resp-1", images, 2.0 / 3, options);
//   grid->delegate = cell;
//   grid->update(images, std::nullopt);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/conversation/cells/zorb_message_subview_delegate.h"
#include "app/models/generated_image.h"
#include "app/ui/kit/custom_button.h"
#include "app/ui/kit/uneven_rounded_rectangle_view.h"
#include "app/ui/kit/zorb_image_streaming_view.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/view.h"

namespace zorb::conversation {

class ExploreMoreImagesStackView : public ui::View {
 public:
  explicit ExploreMoreImagesStackView(const ui::Rect& frame = {}) : View(frame) {}
  std::string className() const override { return "ExploreMoreImagesStackView"; }
  static constexpr std::size_t kMaxImages = 3;
  const std::vector<std::shared_ptr<ui::ImageView>>& imageViews() const { return imageViews_; }
  // Up to three 24-point previews fanned out, later ones on top.
  void setImages(const std::vector<ui::Image>& images);
  void layoutSubviews() override;

 private:
  std::vector<std::shared_ptr<ui::ImageView>> imageViews_;
};

class ExploreMoreButton : public appui::CustomButton {
 public:
  explicit ExploreMoreButton(const ui::Rect& frame = {});
  std::string className() const override { return "ExploreMoreButton"; }
  const std::shared_ptr<appui::UnevenRoundedRectangleView> bubbleView;
  const std::shared_ptr<ui::Label> label;
  const std::shared_ptr<ExploreMoreImagesStackView> imagesStackView;
  // Loads the previews of `urls` (through `loader`) and shows them in the
  // order their loads finish; an empty list clears them on the next turn.
  void updateImageURLs(const std::vector<std::string>& urls, const appui::ZorbImageStreamingView::ImageLoader& loader);
  bool isLoading() const { return generation_ != 0 && pending_ > 0; }
  void layoutSubviews() override;

 private:
  void finishLoad();
  std::uint64_t generation_ = 0;
  std::size_t pending_ = 0;
  std::vector<ui::Image> loaded_;
};

class ZorbGeneratedImagesGridView : public ui::View {
 public:
  struct Options {
    bool ios_use_lumora_model_override = false;
    bool ios_video_button_on_chat_generated_image = false;
    bool isSkerrin = false;
    // Loads pictures of tiles and previews; none leaves them empty.
    appui::ZorbImageStreamingView::ImageLoader imageLoader;
  };

  ZorbGeneratedImagesGridView(std::optional<std::string> responseID, std::vector<models::GeneratedImage> images,
                              double aspectRatio, Options options);
  std::string className() const override { return "ZorbGeneratedImagesGridView"; }

  static constexpr int kCols = 2;
  static constexpr double kSpacing = 12;
  static constexpr double kExploreMoreButtonHeight = 49;

  const std::optional<std::string>& responseID() const { return responseID_; }
  const std::vector<models::GeneratedImage>& generatedImages() const { return generatedImages_; }
  const std::vector<std::shared_ptr<appui::ZorbImageStreamingView>>& generatedImageViews() const { return tiles_; }
  double aspectRatio() const { return aspectRatio_; }
  const Options& options() const { return options_; }
  std::optional<std::string> kickedOffLumoraRequestID;
  std::weak_ptr<ZorbMessageSubviewDelegate> delegate;
  const std::shared_ptr<ui::View> gridContainer;
  const std::shared_ptr<ExploreMoreButton> exploreMoreButton;
  const std::vector<std::string>& lumoraMoreURLs() const { return lumoraMoreURLs_; }
  // Whether the explore-more tile shows.
  bool showsExploreMore() const;

  virtual void updateLumoraMoreURLs(const std::vector<std::string>& urls);
  // Stores a given ratio; updates the tiles in place when the images
  // differ. Tiles are never added or removed.
  virtual void update(const std::vector<models::GeneratedImage>& images, std::optional<double> aspectRatio);
  // A tap at `location` (grid coordinates).
  virtual void handleTap(ui::Point location);
  virtual void handleExploreMore();

  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 private:
  std::optional<std::string> responseID_;
  std::vector<models::GeneratedImage> generatedImages_;
  std::vector<std::shared_ptr<appui::ZorbImageStreamingView>> tiles_;
  double aspectRatio_;
  Options options_;
  std::vector<std::string> lumoraMoreURLs_;
};

class ZorbImageGenerationVoiceModeErrorView : public ui::View {
 public:
  ZorbImageGenerationVoiceModeErrorView();
  std::string className() const override { return "ZorbImageGenerationVoiceModeErrorView"; }
  const std::shared_ptr<ui::Label> label;
  const std::shared_ptr<ui::View> leftRectangleView;
  const std::shared_ptr<ui::View> rightRectangleView;
  static constexpr double kSpacing = 12;
  static constexpr double kPadding = 20;
  void layoutSubviews() override;
};

}  // namespace zorb::conversation
