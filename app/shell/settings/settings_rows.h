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

#include "app/chat/user/user_settings.h"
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

// What a button row does when tapped; a switch row's setting says what it
// does instead (see SettingsSwitch).
enum class SettingsAction {
  push,            // push `destination`
  openAppSettings, // "App Language"
  helpAndSupport,  // the customer-messaging messenger
  reportIssue,     // the issue-report sheet
  companions,      // event, then push
  openTerms,
  openPrivacy,
  signOut,
};

// What more a switch does besides storing its value.
enum class SettingsSwitchEffect {
  none,
  // "Enable NSFW": kids mode keeps it off; switching it off leaves the last
  // companion and starts a new conversation; both reload the generated media.
  adultContent,
};

// The stored setting a switch row shows and writes, and the analytics event
// it sends before writing, with the new value under `eventProperty`. Built
// from a setting, so a switch cannot exist without the one it writes.
struct SettingsSwitch {
  SettingsSwitch(const chat::keys::BoolSetting& stored, std::string eventName, std::string property,
                 SettingsSwitchEffect extra = SettingsSwitchEffect::none)
      : setting(&stored), event(std::move(eventName)), eventProperty(std::move(property)), effect(extra) {}

  const chat::keys::BoolSetting* setting;  // never null
  std::string event;
  std::string eventProperty;
  SettingsSwitchEffect effect;
};

struct SettingsRow {
  std::string label;
  std::string icon;
  SettingsAction action = SettingsAction::push;  // button rows only
  std::optional<SettingsDestination> destination;
  // Present: the row is a switch over this setting.
  std::optional<SettingsSwitch> switchSetting;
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
