/*
 * Decides what one box shows by hiding and unhiding layers that are all built once in the
 * constructor. show() makes that decision from image_; the constructor, setImageLoader() and
 * update() change the inputs and then call it. It also starts the picture's load. loadedURL_ links
 * the two ends of a load: it stops a second request for the same address, and an answer is checked
 * against it before it is used.
 */
#include "app/ui/kit/zorb_image_streaming_view.h"

#include <algorithm>

#include "platform/ui/core/system_color.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"

namespace zorb::appui {

namespace {
// A missing progress counts as 0, so an image with an address but no progress is still unfinished
// and goes on shimmering.
bool finished(const models::GeneratedImage& image) { return image.url && image.progress.value_or(0) >= 1; }
}  // namespace

ZorbImageStreamingView::ZorbImageStreamingView(models::GeneratedImage image, Options options, double aspectRatio)
    : options(options),
      image_(std::move(image)),
      aspectRatio_(aspectRatio > 0 ? aspectRatio : 1),
      placeholder_(ui::View::make()),
      shimmerBand_(ui::View::make()),
      picture_(std::make_shared<ui::ImageView>()),
      moderation_(ui::View::make()),
      moderationLabel_(std::make_shared<ui::Label>()) {
  layer().cornerRadius = 12;
  setClipsToBounds(true);
  placeholder_->setBackgroundColor(ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.08));
  shimmerBand_->setBackgroundColor(ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.06));
  placeholder_->addSubview(shimmerBand_);
  placeholder_->setClipsToBounds(true);
  picture_->setContentMode(ui::ContentMode::scaleAspectFill);
  picture_->setClipsToBounds(true);
  moderation_->setBackgroundColor(ui::Color::system(ui::SystemColor::secondarySystemBackground));
  moderationLabel_->setText("This image was withheld by moderation");
  moderationLabel_->textColor = ui::Color::system(ui::SystemColor::secondaryLabel);
  moderationLabel_->textAlignment = ui::TextAlignment::center;
  moderationLabel_->setNumberOfLines(0);
  moderation_->addSubview(moderationLabel_);
  addSubview(placeholder_);
  addSubview(picture_);
  addSubview(moderation_);
  // imageLoader is still empty here, so show() sets the visibility and returns before it reaches
  // sharedSelf() or starts a load.
  show();
}

bool ZorbImageStreamingView::isShimmering() const { return !image_.moderated && !finished(image_); }
std::optional<ui::Image> ZorbImageStreamingView::shownImage() const {
  if (!showsPicture()) return std::nullopt;
  return picture_->image();
}

bool ZorbImageStreamingView::showsPicture() const { return !picture_->isHidden() && picture_->image().has_value(); }
bool ZorbImageStreamingView::showsModerationNotice() const { return !moderation_->isHidden(); }

void ZorbImageStreamingView::setImageLoader(ImageLoader loader) {
  imageLoader = std::move(loader);
  show();
}

void ZorbImageStreamingView::update(const models::GeneratedImage& image, double aspectRatio) {
  // Stored before the equality test, so a new ratio is kept even when the image is the same. Zero,
  // negative and NaN ratios fail the comparison and leave the old one, which keeps the divisor in
  // sizeThatFits() positive.
  if (aspectRatio > 0) aspectRatio_ = aspectRatio;
  if (image == image_) return;
  image_ = image;
  show();
}

void ZorbImageStreamingView::show() {
  moderation_->setHidden(!image_.moderated);
  shimmerBand_->setHidden(!isShimmering());
  if (!image_.url || image_.moderated) {
    picture_->setHidden(true);
    return;
  }
  picture_->setHidden(false);
  // Without a loader loadedURL_ stays as it was, so a later setImageLoader() can still start the
  // load. A failed address stays recorded and is not requested again while it is the current one.
  if (loadedURL_ == image_.url || !imageLoader) return;
  // Recorded before the loader runs, because a loader that answers at once is already compared
  // with it.
  loadedURL_ = image_.url;
  // Drops the previous picture, so the placeholder shows through and showsPicture() is false until
  // the new one arrives.
  picture_->setImage(std::nullopt);
  std::weak_ptr<ZorbImageStreamingView> weak = std::static_pointer_cast<ZorbImageStreamingView>(sharedSelf());
  const std::string url = *image_.url;
  imageLoader(url, [weak, url](std::optional<ui::Image> picture) {
    auto self = weak.lock();
    // If address A is requested and then B, loadedURL_ holds B when A answers, so A's picture or
    // failure is ignored.
    if (!self || self->loadedURL_ != url) return;
    if (!picture) {
      if (self->onLoadFailure) self->onLoadFailure(url);
      return;
    }
    self->picture_->setImage(std::move(*picture));
  });
}

// The proposed height is ignored: a width of 300 at a ratio of 1.5 gives a height of 200.
ui::Size ZorbImageStreamingView::sizeThatFits(ui::Size size) const { return {size.width, size.width / aspectRatio_}; }

void ZorbImageStreamingView::layoutSubviews() {
  View::layoutSubviews();
  const ui::Rect b{0, 0, bounds().width(), bounds().height()};
  placeholder_->setFrame(b);
  shimmerBand_->setFrame({b.width() * 0.25, 0, b.width() * 0.3, b.height()});
  picture_->setFrame(b);
  moderation_->setFrame(b);
  moderationLabel_->setFrame(b.insetBy(16, 16));
}

}  // namespace zorb::appui
