// ImageModePromptLimit: the configured limits on what the image tab's
// prompt field holds, counted in grapheme clusters of the trimmed text:
// one for spoken video words, one for everything else. A limit of zero or
// less counts as none. It also derives the counter above the send button.
//
// Threading: main loop only.
// Ownership: a part of ImageModeInputModel, made and held by it; it reads
// the model's text and video prompt.
//
//   model.limit().maxChars = 10;
//   model.setText("a lighthouse at dusk");  // keeps its first ten clusters
//   auto counter = model.limit().counter();
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zorb::imagegen {

class ImageModeInputModel;

// The character counter above the send button.
struct PromptCounter {
  std::int64_t remaining = 0;
  enum class Tint { normal, yellow, red } tint = Tint::normal;
  // Below 70 % of the limit the counter is blurred and transparent.
  bool visible = false;
};

class ImageModePromptLimit {
 public:
  explicit ImageModePromptLimit(const ImageModeInputModel& owner) : owner_(owner) {}
  ImageModePromptLimit(const ImageModePromptLimit&) = delete;
  ImageModePromptLimit& operator=(const ImageModePromptLimit&) = delete;

  std::optional<std::int64_t> speechMaxChars;
  std::optional<std::int64_t> maxChars;

  // The limit that applies to the text now; none when it is unset or not
  // positive.
  std::optional<std::int64_t> active() const;
  bool isWithin() const;
  // None without an active limit.
  std::optional<PromptCounter> counter() const;

 private:
  friend class ImageModeInputModel;

  // `value` cut to the active limit, or unchanged within it.
  std::string enforced(const std::string& value) const;

  const ImageModeInputModel& owner_;
};

}  // namespace zorb::imagegen
