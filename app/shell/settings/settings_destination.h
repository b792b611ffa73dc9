// SettingsDestination: the screens behind the settings list, pushed onto
// the settings sheet's navigation path.
//
// Plain value.
//
//   path.push_back(SettingsDestination::appearance);
#pragma once

#include <string_view>

namespace zorb::shell::settings {

enum class SettingsDestination {
  appearance,
  customizeZorb,
  kidsMode,
  soundsAndHaptics,
  advanced,
  companions,
  sharedLinks,
  dataControls,
  deletedConversations,
  userEdit,
};

// The screen's navigation title ("Appearance", "Kids Mode", ...).
std::string_view settingsDestinationTitle(SettingsDestination destination);

}  // namespace zorb::shell::settings
