// TextAttachment: an inline object (usually an image) that takes the place
// of one U+FFFC character in an attributed string.
//
// A value; any thread. `bounds` is relative to the baseline with y growing
// upward (a negative y lowers the object below the baseline); a zero size
// means "the image's size".
//
//   TextAttachment pill{Image::named("dot", {8, 8}), Rect{0, -1, 8, 8}};
#pragma once

#include <memory>
#include <optional>

#include "platform/ui/core/image.h"
#include "platform/ui/core/rect.h"

namespace zorb::ui {

struct TextAttachment {
  std::optional<Image> image;
  Rect bounds;

  // Bounds with the image size filled in when none was given.
  Rect effectiveBounds() const {
    if (bounds.size.width != 0 || bounds.size.height != 0 || !image) return bounds;
    return {bounds.origin, image->size()};
  }

  bool operator==(const TextAttachment&) const = default;
};

// An attachment or none, read as std::optional<TextAttachment> is. The
// attachment is held once and shared by copies, read-only: text attributes
// are copied with every run of attributed text, and an attachment holds an
// image.
class OptionalAttachment {
 public:
  OptionalAttachment() = default;
  OptionalAttachment(std::nullopt_t) {}
  OptionalAttachment(TextAttachment attachment)
      : value_(std::make_shared<const TextAttachment>(std::move(attachment))) {}

  bool has_value() const { return value_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  const TextAttachment& operator*() const { return *value_; }
  const TextAttachment* operator->() const { return value_.get(); }
  void reset() { value_.reset(); }

  friend bool operator==(const OptionalAttachment& a, const OptionalAttachment& b) {
    return a.value_ == b.value_ || (a.value_ && b.value_ && *a.value_ == *b.value_);
  }

 private:
  std::shared_ptr<const TextAttachment> value_;
};

}  // namespace zorb::ui
