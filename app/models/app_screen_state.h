// AppScreenState: the screen the app shows, stored by its raw text (the
// last companion session's kind, for one).
//
// A plain value; any thread.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace zorb::models {

enum class AppScreenState {
  backgrounded,
  leftSidebar,
  mainChat,
  mainVoice,
  lumora,
  companionsGrid,
  companionCall,
  companionChat,
};

inline constexpr std::array<std::string_view, 8> kAppScreenStateRawValues{
    "backgrounded", "left_sidebar", "main_chat", "main_voice", "lumora", "companions_grid", "companion_call",
    "companion_chat"};

constexpr std::string_view rawValue(AppScreenState state) {
  return kAppScreenStateRawValues[static_cast<std::size_t>(state)];
}

constexpr std::optional<AppScreenState> appScreenStateFromRawValue(std::string_view raw) {
  for (std::size_t i = 0; i < kAppScreenStateRawValues.size(); ++i) {
    if (kAppScreenStateRawValues[i] == raw) return static_cast<AppScreenState>(i);
  }
  return std::nullopt;
}

}  // namespace zorb::models
