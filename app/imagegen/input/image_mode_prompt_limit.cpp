/*
 * Picks the length limit that fits the model's current text and derives the counter and the cut
 * from it. The limits and the video prompt's speech flag are read afresh on each call, so a change
 * to either counts at once. Lengths go through one trimmed count, so the counter and the cut
 * measure the same way.
 */
#include "app/imagegen/input/image_mode_prompt_limit.h"

#include <cmath>

#include "app/imagegen/input/image_mode_input_model.h"
#include "platform/foundation/unicode_text.h"

namespace zorb::imagegen {

namespace {
// A limit of zero or less would refuse every prompt and cut away whatever
// is typed; it counts as no limit.
std::optional<std::int64_t> usable(const std::optional<std::int64_t>& limit) {
  if (limit && *limit > 0) return limit;
  return std::nullopt;
}

std::int64_t trimmedCount(const std::string& text) {
  return static_cast<std::int64_t>(foundation::graphemeCount(trimmingWhitespaceAndNewlines(text)));
}
}  // namespace

std::optional<std::int64_t> ImageModePromptLimit::active() const {
  return usable(owner_.video().isSpeech ? speechMaxChars : maxChars);
}

bool ImageModePromptLimit::isWithin() const {
  const auto count = trimmedCount(owner_.text());
  if (owner_.video().isSpeech && usable(speechMaxChars)) return *usable(speechMaxChars) >= count;
  if (!usable(maxChars)) return true;
  return *usable(maxChars) >= count;
}

std::optional<PromptCounter> ImageModePromptLimit::counter() const {
  auto limit = active();
  if (!limit) return std::nullopt;
  const auto count = trimmedCount(owner_.text());
  // Both thresholds round down: with a limit of 15 the counter shows from 10 (10.5 floored), turns
  // yellow at 12 and red at 15. With a limit of 1 both are 0, so an empty field is already yellow.
  const auto yellowFrom = static_cast<std::int64_t>(std::floor(0.8 * static_cast<double>(*limit)));
  const auto visibleFrom = static_cast<std::int64_t>(std::floor(0.7 * static_cast<double>(*limit)));
  PromptCounter c;
  // Goes negative when the text is longer than the limit.
  c.remaining = *limit - count;
  c.tint = count >= *limit     ? PromptCounter::Tint::red
           : count >= yellowFrom ? PromptCounter::Tint::yellow
                                 : PromptCounter::Tint::normal;
  c.visible = count >= visibleFrom;
  return c;
}

std::string ImageModePromptLimit::enforced(const std::string& value) const {
  auto limit = active();
  // The trimmed length decides, so under a limit of 10 a ten-letter word with a space after it
  // comes back whole.
  if (!limit || trimmedCount(value) <= *limit) return value;
  return prefixGraphemes(value, static_cast<std::size_t>(*limit));
}

}  // namespace zorb::imagegen
