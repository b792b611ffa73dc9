// UIPlatformImage: a picture of the UI layer inside the app models (an
// attachment made from a pasted or picked image). Two are equal when their
// pictures are.
//
// Shared and immutable; any thread.
//
//   auto source = models::MessageAttachmentSource::platformImage(std::make_shared<UIPlatformImage>(photo));
#pragma once

#include <functional>
#include <string>

#include "app/models/platform_image.h"
#include "platform/ui/core/image.h"

namespace zorb::appui {

class UIPlatformImage : public models::PlatformImage {
 public:
  explicit UIPlatformImage(ui::Image image) : image_(std::move(image)) {}
  const ui::Image& image() const { return image_; }

  bool isEqual(const models::PlatformImage& other) const override {
    auto* o = dynamic_cast<const UIPlatformImage*>(&other);
    return o && o->image_ == image_;
  }
  std::size_t hashValue() const override {
    return std::hash<std::string>{}(image_.name()) ^ std::hash<double>{}(image_.size().width * 31 + image_.size().height);
  }

 private:
  ui::Image image_;
};

}  // namespace zorb::appui
