#include "app/markdown/content/markdown_inline_image_view.h"

#include "app/markdown/content/markdown_content_view_model.h"

namespace zorb::markdown {

MarkdownInlineImageView::MarkdownInlineImageView(const ViewComponent& component, const models::GeneratedImage& image,
                                                 std::optional<double> ratio)
    : streamingImageView_(std::make_shared<appui::ZorbImageStreamingView>(
          image, appui::ZorbImageStreamingView::Options{}, ratio.value_or(kDefaultAspectRatio))) {
  (void)component;  // recorded by the first update
  addSubview(streamingImageView_);
}

void MarkdownInlineImageView::setImageLoader(appui::ZorbImageStreamingView::ImageLoader loader,
                                             const std::shared_ptr<MarkdownContentViewModel>& viewModel) {
  std::weak_ptr<MarkdownContentViewModel> weak = viewModel;
  streamingImageView_->onLoadFailure = [weak](const std::string& url) {
    if (auto vm = weak.lock()) {
      vm->services().logLine("Inline image: could not load or decode " + url, telemetry::LogLevel::error);
    }
  };
  streamingImageView_->setImageLoader(std::move(loader));
}

void MarkdownInlineImageView::update(const ViewComponent& component, bool animated) {
  (void)animated;
  const auto* image = std::get_if<component::ImageGeneration>(&component.content);
  auto delegate = imageDelegate.lock();
  if (!image || !delegate) return;
  component_ = component;
  if (std::optional<models::GeneratedImage> current = delegate->generatedImage(image->id)) {
    streamingImageView_->update(*current, aspectRatio);
  }
}

ui::Size MarkdownInlineImageView::sizeThatFits(ui::Size size) const { return streamingImageView_->sizeThatFits(size); }

void MarkdownInlineImageView::layoutSubviews() {
  View::layoutSubviews();
  streamingImageView_->setFrame({0, 0, bounds().width(), bounds().height()});
}

}  // namespace zorb::markdown
