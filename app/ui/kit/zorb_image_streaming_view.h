// ZorbImageStreamingView: one generated image as it streams in: a rounded
// (12-point) box that shows a shimmering placeholder while the image is
// neither finished nor moderated, the picture once its address has loaded,
// and a covering notice when moderation withheld it. It fits any width at
// its aspect ratio (width to height).
//
// The picture is fetched through `imageLoader` (set by the owner); without
// one, or when the picture cannot be loaded, the placeholder stays and the
// failure is reported through `onLoadFailure`.
//
// Lives on the main loop; loads answer on it. A load that answers after the
// image changed again is dropped.
//
//   auto view = std::make_shared<ZorbImageStreamingView>(image, Options{}, 4.0 / 3);
//   view->imageLoader = loader;
//   view->update({.id = "i1", .url = "https://...", .progress = 1}, 4.0 / 3);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/models/generated_image.h"
#include "platform/ui/core/image.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {
class ImageView;
class Label;
}  // namespace zorb::ui

namespace zorb::appui {

class ZorbImageStreamingView : public ui::View {
 public:
  struct Options {
    bool useImageModelOverride = false;
    bool showsVideoButton = false;
    bool imageGenerationModel = false;
  };
  using LoadCompletion = std::function<void(std::optional<ui::Image>)>;
  using ImageLoader = std::function<void(const std::string& url, LoadCompletion completion)>;

  ZorbImageStreamingView(models::GeneratedImage image, Options options, double aspectRatio);
  std::string className() const override { return "ZorbImageStreamingView"; }

  ImageLoader imageLoader;
  // Sets the loader and loads the picture of the image shown, if it has one.
  void setImageLoader(ImageLoader loader);
  std::function<void(const std::string& url)> onLoadFailure;

  // Stores the aspect ratio; shows `image` when it differs from the one
  // shown in any field.
  void update(const models::GeneratedImage& image, double aspectRatio);

  const models::GeneratedImage& generatedImage() const { return image_; }
  double aspectRatio() const { return aspectRatio_; }
  const Options options;
  // Whether the placeholder shimmers (neither finished nor moderated).
  bool isShimmering() const;
  bool showsPicture() const;
  // The picture shown, if any.
  std::optional<ui::Image> shownImage() const;
  bool showsModerationNotice() const;

  // The proposed width and that width over the aspect ratio.
  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 private:
  void show();

  models::GeneratedImage image_;
  double aspectRatio_;
  std::shared_ptr<ui::View> placeholder_;
  std::shared_ptr<ui::View> shimmerBand_;
  std::shared_ptr<ui::ImageView> picture_;
  std::shared_ptr<ui::View> moderation_;
  std::shared_ptr<ui::Label> moderationLabel_;
  // The address whose picture is shown or loading.
  std::optional<std::string> loadedURL_;
};

}  // namespace zorb::appui
