/*
 * The controller keeps three things in step: the image view's natural size, the scroll view's zoom
 * and the insets around the zoomed picture. Layout passes and new pictures set the fit as both
 * minimum and current zoom, and each zoom change comes back through the delegate call, which
 * centres the picture again. The two free functions hold the arithmetic and touch no view.
 */
#include "app/ui/image_scroll_view.h"

#include <algorithm>

#include "app/ui/view_controller_utilities.h"
#include "platform/ui/declarative/hosted_controller.h"

namespace zorb::appui {

ImageScrollViewController::ImageScrollViewController(std::optional<ui::Image> image, GateCheck centersOnLayout)
    : image_(std::move(image)), centersOnLayout_(std::move(centersOnLayout)),
      scrollView_(std::make_shared<ui::ScrollView>()) {
  scrollView_->alwaysBounceVertical = false;
  scrollView_->alwaysBounceHorizontal = false;
}

ui::ImageView& ImageScrollViewController::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ui::ImageView>(image_);
    imageView_->sizeToFit();
  }
  return *imageView_;
}

void ImageScrollViewController::loadView() {
  auto root = ui::View::make();
  setView(root);
  root->addSubview(scrollView_);
  pinToSuperviewEdges(*scrollView_);
  // The image view is sized by its picture and placed by the zoom, which
  // also gives the scroll view its content size (the unzoomed image view
  // fills the content exactly).
  ui::ImageView& iv = imageView();
  // Unlike the scroll view, the image view is not pinned to any edge, since pinned edges would
  // compete with the zoom for its size.
  scrollView_->addSubview(imageView_);
  iv.setContentMode(ui::ContentMode::scaleAspectFit);
  scrollView_->setContentSize(iv.bounds().size);
  // Copied once here, so a limit set on the controller counts only if it is set before the view
  // loads.
  scrollView_->maximumZoomScale = maximumZoomScale;
  // shared_from_this needs a shared_ptr that already owns the controller, so this could not be
  // done in the constructor.
  scrollView_->delegate = std::static_pointer_cast<ImageScrollViewController>(shared_from_this());
  scrollView_->showsVerticalScrollIndicator = false;
  scrollView_->showsHorizontalScrollIndicator = false;
  scrollView_->pinchGestureRecognizer();
}

std::optional<double> aspectFitZoomScale(ui::Size content, ui::Size view) {
  if (content.width <= 0 || content.height <= 0 || view.width <= 0 || view.height <= 0) return std::nullopt;
  // The smaller ratio wins: 400 × 200 content in a 100 × 100 view gives min(0.5, 0.25) = 0.25 and
  // shows as 100 × 50.
  return std::min(view.height / content.height, view.width / content.width);
}

ui::EdgeInsets centeringInsets(ui::Size content, ui::Size view) {
  // Content of 100 × 50 in a 100 × 100 view gets 25 above and below and 0 at the sides. The floor
  // of 0 keeps larger content from getting negative insets.
  double vertical = std::max((view.height - content.height) * 0.5, 0.0);
  double horizontal = std::max((view.width - content.width) * 0.5, 0.0);
  return {vertical, horizontal, vertical, horizontal};
}

std::optional<double> ImageScrollViewController::fitScale() {
  // Uses the bounds, which stay at the unzoomed size; the frame would bring the current zoom into
  // the fit.
  return aspectFitZoomScale(imageView().bounds().size, view()->bounds().size);
}

void ImageScrollViewController::applyFitScale() {
  std::optional<double> fit = fitScale();
  if (!fit) return;
  // The minimum moves first, so a fit below the previous minimum is already allowed when the zoom
  // is set.
  scrollView_->minimumZoomScale = *fit;
  scrollView_->setZoomScale(*fit);
}

void ImageScrollViewController::viewWillLayoutSubviews() {
  applyFitScale();
  // The gate is optional, and calling an empty std::function would throw, so it is tested before
  // it is asked.
  if (centersOnLayout_ && centersOnLayout_()) centerImage(view()->bounds().size);
}

void ImageScrollViewController::centerImage(ui::Size size) {
  const ui::Rect frame = imageView().frame();
  scrollView_->setContentInset(centeringInsets({frame.width(), frame.height()}, size));
  view()->layoutIfNeeded();
}

void ImageScrollViewController::setImage(ui::Image image) {
  // Stored before imageView() is called, because a first call builds the image view from image_.
  image_ = image;
  imageView().setImage(image);
  // The old zoom and transform are cleared before measuring, so that the frame and content size
  // below are the new picture's natural ones.
  scrollView_->setZoomScale(1);
  imageView().setTransform(ui::AffineTransform());
  imageView().sizeToFit();
  ui::Size s = imageView().bounds().size;
  imageView().setFrame({0, 0, s.width, s.height});
  scrollView_->setContentSize(s);
  applyFitScale();
  centerImage(view()->bounds().size);
}

void ImageScrollViewController::replaceImage(std::optional<ui::Image> image) {
  image_ = image;
  imageView().setImage(std::move(image));
}

ui::Rect ImageScrollViewController::zoomRect(ui::Point point, double scale) const {
  ui::Rect bounds = scrollView_->bounds();
  double width = bounds.width() / scale;
  double height = bounds.height() / scale;
  ui::Point offset = scrollView_->contentOffset();
  double zoom = scrollView_->zoomScale();
  // Adding the offset and dividing by the zoom turns the visible point into image coordinates.
  // With bounds 300 × 600, zoom 0.5, no offset and scale 2, the point (200, 400) maps to (400,
  // 800), and the result is 150 × 300 at (325, 650).
  double left = (offset.x + point.x) / zoom - width * 0.5;
  double top = (offset.y + point.y) / zoom - height * 0.5;
  return {left, top, width, height};
}

void ImageScrollViewController::zoomToPoint(ui::Point point, double scale, bool animated) {
  scrollView_->zoomTo(zoomRect(point, scale), animated);
}

ui::View* ImageScrollViewController::viewForZooming(ui::ScrollView&) { return &imageView(); }

void ImageScrollViewController::scrollViewDidZoom(ui::ScrollView& scrollView) {
  // Centring needs the root view, so it is skipped until that is loaded; didZoom hears of the
  // change either way.
  if (isViewLoaded()) centerImage(view()->bounds().size);
  if (didZoom) didZoom(scrollView.zoomScale());
}

ui::Node ImageScrollView(std::optional<ui::Image> image, ImageScrollViewController::GateCheck centersOnLayout) {
  return ui::nodes::HostedController(
      [image, centersOnLayout] { return std::make_shared<ImageScrollViewController>(image, centersOnLayout); },
      [image](ui::ViewController& c) {
        auto& controller = static_cast<ImageScrollViewController&>(c);
        // An update with an equal picture leaves the image view untouched.
        if (!(controller.image() == image)) controller.replaceImage(image);
      });
}

}  // namespace zorb::appui
