// UiPlatformImage: an image of the UI layer held where the models keep a
// platform image (a photo taken for an attachment). Two are equal when
// their images are.
//
// Shared, immutable after creation; any thread may read it.
//
//   auto source = MessageAttachmentSource::platformImage(std::make_shared<UiPlatformImage>(photo));
#pragma once

#include <functional>

#include "app/models/platform_image.h"
#include "platform/ui/core/image.h"

namespace zorb::appui {

class UiPlatformImage : public models::PlatformImage {
 public:
  explicit UiPlatformImage(ui::Image image) : image(std::move(image)) {}
  const ui::Image image;

  bool isEqual(const models::PlatformImage& other) const override {
    const auto* o = dynamic_cast<const UiPlatformImage*>(&other);
    return o ? o->image == image : false;
  }
  std::size_t hashValue() const override {
    return std::hash<double>{}(image.size().width) ^ (std::hash<double>{}(image.size().height) << 1);
  }
};

}  // namespace zorb::appui
