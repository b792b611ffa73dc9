// SettingsRows: which sections and rows the settings list shows for the
// current gates, voice configuration, age and kids mode, and what each row
// does. Kept apart from the drawing so that the rules read as one table.
//
// Pure function of its inputs; any thread.
//
//   auto sections = settingsSections(inputs);
//   for (const SettingsSection& s : sections) for (const SettingsRow& r : s.rows) ...
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/shell/settings/settings_destination.h"

namespace zorb::shell::settings {

struct SettingsListInputs {
  bool customizeZorbEnabled = false;        // customize_zorb_enabled
  bool customerSupportEnabled = false;      // customer_support_enabled
  bool reportIssueInSettingsEnabled = false;  // ios_report_issue_in_settings_enabled
  bool advancedSettingsEnabled = false;     // advanced_settings_enabled
  bool speechRecognitionEnabled = false;    // speech_recognition_enabled
  bool avatarsEnabled = false;              // ios_avatars_enabled
  // The voice-mode config's forceEnableVoiceMode; none when the config is
  // missing or does not decode.
  std::optional<bool> forceEnableVoiceMode;
  // The user's birth year and whether it meets 18 this year.
  std::optional<int> birthYear;
  bool birthYearMeets18 = false;
  bool kidsMode = false;
};

// What a row does when tapped or switched.
enum class SettingsAction {
  push,            // push `destination`
  openAppSettings, // "App Language"
  helpAndSupport,  // the customer-messaging messenger
  reportIssue,     // the issue-report sheet
  nsfwSwitch,
  dictationSwitch,
  voiceModeStartSwitch,
  companions,      // event, then push
  openTerms,
  openPrivacy,
  signOut,
};

struct SettingsRow {
  std::string label;
  std::string icon;
  SettingsAction action = SettingsAction::push;
  std::optional<SettingsDestination> destination;
  bool isSwitch = false;
  bool destructive = false;
  bool showChevron = true;
};

struct SettingsSection {
  std::string title;  // empty: no header
  std::vector<SettingsRow> rows;
};

// General, Voice (only when the config forces voice mode on), Data &
// Information, then the untitled Sign Out section.
std::vector<SettingsSection> settingsSections(const SettingsListInputs& inputs);

}  // namespace zorb::shell::settings
