// VoiceModeEntryPoint: where a voice session was started from. Ten cases with
// text raw values; made from a raw value only by an exact, case-sensitive
// match. Equality and hashing go through the raw value (that is, the case).
//
// Plain value.
//
//   voiceModeEntryPointFromRawValue("widget");   // VoiceModeEntryPoint::widget
//   voiceModeEntryPointFromRawValue("Widget");   // none
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zorb::voice {

enum class VoiceModeEntryPoint : std::uint8_t {
  topbar,
  preset,
  swipe,
  inputbar,
  newConversation,
  changedConversation,
  widget,
  appLaunch,
  avatar,
  pushNotification,
};

inline constexpr std::array<std::string_view, 10> kVoiceModeEntryPointRawValues = {
    "topbar", "preset", "swipe", "inputbar", "newConversation", "changedConversation",
    "widget", "appLaunch", "avatar", "pushNotification"};

constexpr std::string_view rawValue(VoiceModeEntryPoint entryPoint) {
  return kVoiceModeEntryPointRawValues[static_cast<std::size_t>(entryPoint)];
}

constexpr std::optional<VoiceModeEntryPoint> voiceModeEntryPointFromRawValue(std::string_view raw) {
  for (std::size_t i = 0; i < kVoiceModeEntryPointRawValues.size(); ++i) {
    if (kVoiceModeEntryPointRawValues[i] == raw) return static_cast<VoiceModeEntryPoint>(i);
  }
  return std::nullopt;
}

}  // namespace zorb::voice
