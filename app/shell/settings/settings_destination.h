// SettingsDestination: the screens behind the settings list, pushed onto
// the settings sheet's navigation path.
//
// Plain value.
//
//   path.push_back(SettingsDestination::appearance);
#pragma once

#include <string_view>

namespace zorb::shell::settings {

// `moreInfo` has no row of its own; it opens the data controls, as
// `dataControls` does.
enum class SettingsDestination {
  appearance,
  customizeZorb,
  soundsAndHaptics,
  advanced,
  deletedConversations,
  dataControls,
  kidsMode,
  moreInfo,
  userEdit,
  companions,
  sharedLinks,
};

// The screen's navigation title ("Appearance", "Kids Mode", ...).
std::string_view settingsDestinationTitle(SettingsDestination destination);

}  // namespace zorb::shell::settings
