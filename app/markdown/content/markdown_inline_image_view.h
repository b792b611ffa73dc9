// MarkdownInlineImageView: an image generated inside a reply, shown through
// the transcript's streaming image view at 4:3 unless another aspect ratio
// is given. Each update asks `imageDelegate` for the current state of the
// image (from the message's image-generation card) and hands it on, so the
// view follows progress, address and moderation as the card changes.
//
// Lives on the main loop. The delegate is held weakly.
//
//   auto view = std::make_shared<MarkdownInlineImageView>(component, image, std::nullopt);
//   view->imageDelegate = contentView;
//   view->update(component, true);   // picks up the card's newest progress
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/markdown/content/markdown_content.h"
#include "app/models/generated_image.h"
#include "app/ui/kit/zorb_image_streaming_view.h"
#include "platform/ui/views/view.h"

namespace zorb::markdown {

class MarkdownContentViewModel;

class MarkdownInlineImageViewDelegate {
 public:
  virtual ~MarkdownInlineImageViewDelegate() = default;
  virtual std::optional<models::GeneratedImage> generatedImage(const std::string& id) = 0;
};

class MarkdownInlineImageView : public ui::View, public MarkdownContent {
 public:
  static constexpr double kDefaultAspectRatio = 4.0 / 3.0;

  MarkdownInlineImageView(const ViewComponent& component, const models::GeneratedImage& image,
                          std::optional<double> aspectRatio);
  std::string className() const override { return "MarkdownInlineImageView"; }

  std::weak_ptr<MarkdownInlineImageViewDelegate> imageDelegate;
  const double aspectRatio = kDefaultAspectRatio;
  appui::ZorbImageStreamingView& streamingImageView() { return *streamingImageView_; }

  // Pictures load through `loader`; a picture that cannot be loaded or
  // decoded is logged through the view model's services.
  void setImageLoader(appui::ZorbImageStreamingView::ImageLoader loader,
                      const std::shared_ptr<MarkdownContentViewModel>& viewModel);

  const ViewComponent& component() const override { return component_; }
  void update(const ViewComponent& component, bool animated) override;

  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 private:
  ViewComponent component_{component::ImageGeneration{}, 0};
  std::shared_ptr<appui::ZorbImageStreamingView> streamingImageView_;
};

}  // namespace zorb::markdown
