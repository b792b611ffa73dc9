/*
 * Converts playback speeds to their text and back through one table, searched from the top in both
 * directions, so a text produced by one lookup is found again by the other. A speed without a row
 * becomes "1x", while an unknown text gives nullopt and leaves the default to the caller.
 */
#include "app/input/toolbar/toolbar_text_to_speech_player.h"

#include <array>
#include <utility>

namespace zorb::input {

namespace {

using Speed = TextToSpeechPlayer::Speed;
// A new speed needs a row here and a larger count; without the row its text would read back as x1.
constexpr std::array<std::pair<Speed, std::string_view>, 10> kSpeeds{{{Speed::x0_75, "0.75x"},
                                                                        {Speed::x1, "1x"},
                                                                        {Speed::x1_25, "1.25x"},
                                                                        {Speed::x1_5, "1.5x"},
                                                                        {Speed::x1_75, "1.75x"},
                                                                        {Speed::x2, "2x"},
                                                                        {Speed::x2_25, "2.25x"},
                                                                        {Speed::x2_5, "2.5x"},
                                                                        {Speed::x2_75, "2.75x"},
                                                                        {Speed::x3, "3x"}}};

}  // namespace

std::string_view TextToSpeechPlayer::rawValue(Speed speed) {
  for (const auto& [s, raw] : kSpeeds) {
    if (s == speed) return raw;
  }
  return "1x";
}

// The whole text must match: "1.5x" gives x1_5, "1.5" gives nullopt.
std::optional<TextToSpeechPlayer::Speed> TextToSpeechPlayer::speedFromRawValue(std::string_view raw) {
  for (const auto& [s, r] : kSpeeds) {
    if (r == raw) return s;
  }
  return std::nullopt;
}

}  // namespace zorb::input
