#include "app/imagegen/viewer/lightbox_picture.h"

#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "platform/ui/views/gesture_recognizer.h"

namespace zorb::imagegen {

LightboxPicture::LightboxPicture(LumoraLightboxViewController& lightbox)
    : lightbox_(lightbox), imageScroll_(std::make_shared<appui::ImageScrollViewController>(std::nullopt)) {}

void LightboxPicture::show(const ui::Image& picture) {
  original_ = picture;
  imageScroll_->setImage(picture);
}

void LightboxPicture::install(ui::View& container) {
  imageScroll_->maximumZoomScale = LightboxMetrics::kMaximumZoomScale;
  imageScroll_->scrollView().maximumZoomScale = LightboxMetrics::kMaximumZoomScale;
  imageScroll_->scrollView().setContentInsetAdjustmentBehavior(ui::ContentInsetAdjustmentBehavior::never);
  lightbox_.addChild(imageScroll_);
  auto pictureView = imageScroll_->viewShared();
  pictureView->setFrame(container.bounds());
  pictureView->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  container.addSubview(pictureView);
  imageScroll_->didMoveToParent(&lightbox_);
  std::weak_ptr<LumoraLightboxViewController> weak = lightbox_.weakSelf();
  imageScroll_->didZoom = [weak](double scale) {
    if (auto self = weak.lock()) self->picture().didZoom(scale);
  };
  auto doubleTap = std::make_shared<ui::TapGestureRecognizer>();
  doubleTap->numberOfTapsRequired = 2;
  doubleTap->addAction([weak](ui::GestureRecognizer& g) {
    auto self = weak.lock();
    if (self) self->picture().handleDoubleTap(g.location(&self->picture().imageScroll_->scrollView()));
  });
  container.addGestureRecognizer(doubleTap);
}

void LightboxPicture::didZoom(double scale) {
  const double minimum = imageScroll_->scrollView().minimumZoomScale;
  if (scale > minimum) {
    isControlsShown_ = false;
  } else if (scale == minimum) {
    isControlsShown_ = true;
  }
}

void LightboxPicture::handleTap() {
  isControlsShown_ = !isControlsShown_;
  if (lightbox_.services_.screens.setInputFocused) lightbox_.services_.screens.setInputFocused(false);
}

void LightboxPicture::handleDoubleTap(ui::Point point) {
  auto& scroll = imageScroll_->scrollView();
  if (scroll.zoomScale() <= scroll.minimumZoomScale) {
    imageScroll_->zoomToPoint(point, LightboxMetrics::kDoubleTapZoomScale, true);
  } else {
    scroll.setZoomScale(scroll.minimumZoomScale, true);
  }
}

}  // namespace zorb::imagegen
