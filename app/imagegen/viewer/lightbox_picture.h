// LightboxPicture: the zoomable picture of a lightbox: the image scroll view
// that shows it, the original picture it was given, and whether the
// controls show (hidden while zoomed in, toggled by a tap). A double tap
// zooms in at the point, or back out.
//
// Owned by its `LumoraLightboxViewController`, which it refers to; main
// loop only.
//
//   lightbox->picture().handleDoubleTap({120, 80});
//   EXPECT_FALSE(lightbox->picture().isControlsShown());
#pragma once

#include <memory>
#include <optional>

#include "app/ui/image_scroll_view.h"

namespace zorb::imagegen {

class LumoraLightboxViewController;

class LightboxPicture {
 public:
  explicit LightboxPicture(LumoraLightboxViewController& lightbox);

  const std::shared_ptr<appui::ImageScrollViewController>& imageScrollViewController() const { return imageScroll_; }
  const std::optional<ui::Image>& originalUIImage() const { return original_; }
  // Shows the picture and keeps it as the original.
  void show(const ui::Image& picture);
  bool isControlsShown() const { return isControlsShown_; }
  void showControls() { isControlsShown_ = true; }

  void didZoom(double scale);
  // Toggles the controls and takes the focus from the input bar.
  void handleTap();
  void handleDoubleTap(ui::Point point);

  // Places the picture in its container and follows its zoom and taps.
  void install(ui::View& container);

 private:
  LumoraLightboxViewController& lightbox_;
  std::shared_ptr<appui::ImageScrollViewController> imageScroll_;
  std::optional<ui::Image> original_;
  bool isControlsShown_ = true;
};

}  // namespace zorb::imagegen
