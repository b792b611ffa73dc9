// ImageScrollViewController and ImageScrollView: one picture in a zooming
// scroll view. The picture is fitted to the view (the whole of it visible,
// touching the view on at least one axis), can be pinch-zoomed from that fit
// up to twice its natural size, and stays centred while smaller than the
// view. Every layout pass of the root view returns the picture to the fit;
// every zoom change is reported to `didZoom`.
//
// The controller is the delegate of its own scroll view. A controller made
// without a picture keeps its zoom untouched until a picture with a size
// arrives (the fit is not defined for an empty picture).
//
// Lives on the main loop. The controller owns the scroll view and the image
// view; `ImageScrollView` (the declarative wrapper) owns one controller per
// node and hands it each new picture.
//
//   auto controller = std::make_shared<ImageScrollViewController>(photo, gate);
//   controller->didZoom = [](double scale) { ... };
//   controller->zoomToPoint({200, 400}, 2, true);
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/core/edge_insets.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::appui {

class ImageScrollViewController : public ui::ViewController,
                                  public ui::ScrollViewDelegate {
 public:
  // Whether the layout pass re-centres the picture too (the remote gate
  // "ios_lumora_image_scrolling_container_fix").
  using GateCheck = std::function<bool()>;
  static constexpr const char* kCenteringGate = "ios_lumora_image_scrolling_container_fix";

  explicit ImageScrollViewController(std::optional<ui::Image> image, GateCheck centersOnLayout = {});
  std::string className() const override { return "ImageScrollViewController"; }

  const std::optional<ui::Image>& image() const { return image_; }
  std::function<void(double zoomScale)> didZoom;
  ui::ScrollView& scrollView() const { return *scrollView_; }
  // Made on first use from the picture held at that moment, at its size.
  ui::ImageView& imageView();
  double maximumZoomScale = 2;

  // Shows a new picture at its natural size, fitted and centred.
  void setImage(ui::Image image);
  // Hands a picture over without resizing or re-fitting (the next layout
  // pass fits the image view's current size).
  void replaceImage(std::optional<ui::Image> image);
  // Zooms so that `point` (in the scroll view's visible area) ends up in the
  // middle at `scale`.
  void zoomToPoint(ui::Point point, double scale, bool animated);
  // The rectangle (image-view coordinates) zoomToPoint zooms to.
  ui::Rect zoomRect(ui::Point point, double scale) const;
  // The fit scale of the image view's unzoomed size in the root view;
  // nothing while either has no size.
  std::optional<double> fitScale();
  // Insets that centre the zoomed picture in a view of `size`.
  void centerImage(ui::Size size);

  void loadView() override;
  void viewWillLayoutSubviews() override;
  ui::View* viewForZooming(ui::ScrollView&) override;
  void scrollViewDidZoom(ui::ScrollView&) override;

 private:
  void applyFitScale();

  std::optional<ui::Image> image_;
  GateCheck centersOnLayout_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ImageView> imageView_;
};

// The zoom at which content of size `content` shows whole in a view of size
// `view`, touching it on at least one axis; none while either has no area.
std::optional<double> aspectFitZoomScale(ui::Size content, ui::Size view);
// Insets that centre content of size `content` (as zoomed) in a view of size
// `view`; none on an axis where the content is the larger.
ui::EdgeInsets centeringInsets(ui::Size content, ui::Size view);

// The controller in a declarative tree: made once with `image`, later
// images handed over as they are (no resize, no re-fit until layout).
ui::Node ImageScrollView(std::optional<ui::Image> image, ImageScrollViewController::GateCheck centersOnLayout = {});

}  // namespace zorb::appui
