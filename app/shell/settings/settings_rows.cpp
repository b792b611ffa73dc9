/*
 * Builds the settings list as plain data: settingsSections turns gates, age, kids mode and voice
 * configuration into ordered sections of rows. Each row starts from a small builder that keeps its
 * action, destination and switch consistent, and a few are adjusted afterwards. Nothing is kept
 * between calls, so a caller computes the list again when an input may have changed. Page titles
 * come from a separate switch, because a page's title can differ from the label of the row that
 * opens it.
 */
#include "app/shell/settings/settings_rows.h"

#include "app/chat/user/chat_settings.h"
#include "app/chat/user/voice_settings.h"

namespace zorb::shell::settings {

namespace {

// Sets the action and the destination together: the handler of a push row dereferences the
// destination without checking it.
SettingsRow push(std::string label, std::string icon, SettingsDestination d) {
  return {std::move(label), std::move(icon), SettingsAction::push, d};
}

SettingsRow button(std::string label, std::string icon, SettingsAction a) {
  return {std::move(label), std::move(icon), a, std::nullopt};
}

// The action stays at push with no destination, so code that reads a row has to test switchSetting
// before it looks at the action.
SettingsRow toggle(std::string label, std::string icon, SettingsSwitch stored) {
  SettingsRow r{std::move(label), std::move(icon), SettingsAction::push, std::nullopt, std::move(stored)};
  r.showChevron = false;
  return r;
}

}  // namespace

std::string_view settingsDestinationTitle(SettingsDestination destination) {
  switch (destination) {
    case SettingsDestination::appearance: return "Appearance";
    case SettingsDestination::customizeZorb: return "Customize Zorb";
    case SettingsDestination::kidsMode: return "Kids Mode";
    case SettingsDestination::soundsAndHaptics: return "Haptics";
    case SettingsDestination::advanced: return "Advanced";
    case SettingsDestination::companions: return "Companions";
    case SettingsDestination::sharedLinks: return "Shared Conversations";
    case SettingsDestination::dataControls:
    case SettingsDestination::moreInfo: return "Data Controls";
    case SettingsDestination::deletedConversations: return "Recently Deleted";
    case SettingsDestination::userEdit: return "Edit Profile";
  }
  // Reached only by a value outside the enumerators; with no default case, a compiler can warn
  // when a new one lacks a title.
  return "";
}

std::vector<SettingsSection> settingsSections(const SettingsListInputs& in) {
  std::vector<SettingsSection> sections;

  SettingsSection general{"General", {}};
  general.rows.push_back(push("Appearance", "sun.haze", SettingsDestination::appearance));
  if (in.customizeZorbEnabled) general.rows.push_back(push("Customize Zorb", "zorb-sliders", SettingsDestination::customizeZorb));
  general.rows.push_back(push("Kids Mode", "figure.and.child.holdinghands", SettingsDestination::kidsMode));
  general.rows.push_back(push("Haptics", "hand.tap", SettingsDestination::soundsAndHaptics));
  general.rows.push_back(button("App Language", "globe", SettingsAction::openAppSettings));
  // An unknown age never meets the requirement.
  if (in.birthYear && in.birthYearMeets18 && !in.kidsMode) {
    general.rows.push_back(toggle("Enable NSFW", "18.circle",
                                  {chat::keys::enableNSFWVoice, "ios_nsfw_toggled", "new_value",
                                   SettingsSwitchEffect::adultContent}));
  }
  // At most one support row appears, and customer support wins: with both flags on, the list has
  // "Help & Support" and no "Report an Issue".
  if (in.customerSupportEnabled) {
    general.rows.push_back(button("Help & Support", "questionmark.circle", SettingsAction::helpAndSupport));
  } else if (in.reportIssueInSettingsEnabled) {
    general.rows.push_back(button("Report an Issue", "questionmark.circle", SettingsAction::reportIssue));
  }
  if (in.advancedSettingsEnabled) general.rows.push_back(push("Advanced", "gearshape.2", SettingsDestination::advanced));
  sections.push_back(std::move(general));

  // A missing configuration counts the same as false, which drops the whole section, dictation and
  // companions included.
  if (in.forceEnableVoiceMode.value_or(false)) {
    SettingsSection voice{"Voice", {}};
    if (in.speechRecognitionEnabled) {
      voice.rows.push_back(toggle("Enable Dictation", "mic",
                                  {chat::keys::enableDictation, "ios_enable_dictation_toggled", "enabled"}));
    }
    if (in.avatarsEnabled) {
      SettingsRow companions = push("Companions", "person.and.background.dotted", SettingsDestination::companions);
      // push() supplies the destination; the action is then replaced so that the tap also records
      // an event before the page is pushed.
      companions.action = SettingsAction::companions;
      voice.rows.push_back(companions);
    }
    voice.rows.push_back(toggle("Open App in Voice Mode", "play",
                                {chat::keys::openAppInVoiceMode, "open_app_in_voice_mode", "enabled"}));
    sections.push_back(std::move(voice));
  }

  sections.push_back({"Data & Information",
                      {push("Share Links", "link", SettingsDestination::sharedLinks),
                       push("Data Controls", "square.3.layers.3d", SettingsDestination::dataControls),
                       button("Terms of Use", "doc.plaintext", SettingsAction::openTerms),
                       button("Privacy Policy", "lock", SettingsAction::openPrivacy),
                       push("Recently Deleted", "trash", SettingsDestination::deletedConversations)}});

  SettingsRow signOut = button("Sign Out", "rectangle.portrait.and.arrow.right", SettingsAction::signOut);
  signOut.destructive = true;
  signOut.showChevron = false;
  // The empty title does more than hide the header: the list view draws the version footer under
  // an untitled section.
  sections.push_back({"", {signOut}});
  return sections;
}

}  // namespace zorb::shell::settings
