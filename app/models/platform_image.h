// PlatformImage: an image object of the UI toolkit as the models hold it (an
// attachment picked in the composer, a cached generated image). Models never
// look inside; they only compare and hash images, and by default an image is
// equal only to itself. A toolkit that compares images by content overrides
// `isEqual` and `hashValue` together.
//
// Shared, immutable after creation; safe to read from any thread.
//
//   auto image = std::make_shared<PlatformImage>();
//   MessageAttachmentSource::platformImage(image);
#pragma once

#include <cstddef>
#include <functional>

namespace zorb::models {

class PlatformImage {
 public:
  virtual ~PlatformImage() = default;

  virtual bool isEqual(const PlatformImage& other) const { return this == &other; }
  virtual std::size_t hashValue() const { return std::hash<const void*>{}(this); }
};

}  // namespace zorb::models
