// VoiceScreenEnvironment: what the voice-mode screen and its pieces read of
// the app around them: the voice session, the main screen (its pages, the
// selected companion, starting voice and companion calls), the toolbar's
// measured bar size, the user's stored settings, feature gates, analytics
// and haptics. The main screen and the toolbar live above the voice layer,
// so the app fills these members with its real objects; tests and the
// app program fill them with small real stand-ins.
//
// The environment also carries the two things the voice screens share among
// themselves: the voice controls row's measured size and the camera model
// the camera canvas lends out while it is on screen.
//
// Lives on the main loop. Shared by the screens through a shared pointer;
// the voice session and the subjects it points at must outlive it.
//
//   auto env = std::make_shared<VoiceScreenEnvironment>();
//   env->voiceManager = &voice;
//   Node screen = VoiceContentView(isMessagesEmpty, env);
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/input/input_bar_layout.h"
#include "app/input/send_button_mode.h"
#include "app/models/theme_mode.h"
#include "app/models/typeaheads.h"
#include "app/models/voice_mode_config.h"
#include "app/telemetry/analytics_value.h"
#include "app/telemetry/log_level.h"
#include "app/voice/realtime/voice_mode_entry_point.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/publisher.h"
#include "platform/runtime/text_subject.h"
#include "platform/ui/core/rect.h"
#include "platform/ui/core/size.h"
#include "platform/ui/declarative/node.h"

namespace zorb::chat {
class UserManager;
}
namespace zorb::input {
struct AutoPlayFollowUpsEnvironment;
}

namespace zorb::voice {

class VoiceManager;
class CameraModel;
class ZorbSpeechPermissionViewModel;

// A companion character as the voice screens show it: the fields the preset
// row reads of the companion configuration's character record.
struct VoiceCompanionCharacter {
  std::string id;
  std::string name;
  std::string imageName;
  // Absent is not the same as false: only an explicit false marks a
  // character as suitable for everyone.
  std::optional<bool> nsfw;
  friend bool operator==(const VoiceCompanionCharacter&, const VoiceCompanionCharacter&) = default;
};

// What the settings sheet needs of the companion configuration to offer a
// companion's custom prompts: whether the companion view model holds its
// configuration, and what that configuration has for one companion id.
struct VoiceCompanionPromptsInfo {
  bool configLoaded = false;
  bool characterFound = false;
  bool promptFound = false;
  // The prompt record's custom-system-prompts flag.
  std::optional<bool> enableCustomSystemPrompts;
};

// The stored settings the voice screens read.
struct VoiceScreenSettings {
  bool enableCharacters = true;
  std::optional<VoiceCompanionCharacter> lastConversationAvatar;
  bool enableKidsMode = false;
  bool enableNSFWVoice = true;
  std::optional<int> birthYear;
};

struct VoiceScreenEnvironment {
  VoiceManager* voiceManager = nullptr;

  // ---- The main screen and its conversation store ----
  // The selected companion id (none: no companion conversation selected).
  std::function<std::optional<std::string>()> selectedCompanionID;
  // True while the main screen shows its companions page.
  const runtime::CurrentValueSubject<bool>* companionsPageShown = nullptr;
  const runtime::CurrentValueSubject<bool>* isVoicePresented = nullptr;
  const runtime::CurrentValueSubject<bool>* isCharacterPresented = nullptr;
  std::function<void(std::optional<VoiceModeEntryPoint>)> startNewAudioConversation;
  // Brings the main screen back to its middle (chat) page.
  std::function<void()> showMiddlePage;
  // Starts a companion call with the visible character of that id.
  std::function<void(const std::string& id, VoiceModeEntryPoint entryPoint)> startCompanionCallByID;
  // The visible companion characters; none while companions are not loaded.
  std::function<std::optional<std::vector<VoiceCompanionCharacter>>()> visibleCharacters;

  // ---- The toolbar ----
  const runtime::CurrentValueSubject<std::optional<ui::Size>>* toolbarVoiceChatInputSize = nullptr;

  // ---- Settings, gates, analytics, haptics ----
  std::function<VoiceScreenSettings()> settings;
  // The presets of the selected voice personality (none: it has no list).
  std::function<std::optional<std::vector<models::VoicePreset>>()> selectedPersonalityPresets;
  std::function<bool(std::string_view gate)> checkGate;
  std::function<void(const std::string& name, const std::optional<telemetry::AnalyticsProperties>& properties,
                     const telemetry::Trackers& trackers)>
      logEvent;
  std::function<void()> mediumImpactHaptic;
  // The current Gregorian year; the system's when empty.
  std::function<int()> currentYear;

  // The voice session's microphone permission flow (none: no sheet).
  ZorbSpeechPermissionViewModel* permissionViewModel = nullptr;

  // ---- The voice toggle buttons of the input bars ----
  // Closes voice mode; true when a companion is selected.
  std::function<void(bool companion)> closeAudioMode;
  // Starts a voice call with the visible character of that id, from the
  // voice or chat button of a text conversation.
  std::function<void(const VoiceCompanionCharacter& character)> startCompanionSessionFromButton;
  // Makes the composer's text field give up the keyboard.
  std::function<void()> resignComposer;
  // Ends every running voice Live Activity.
  std::function<void()> endSpeechLiveActivities;
  // The selected conversation's local id (none: no store).
  const runtime::CurrentValueSubject<std::string>* selectedConversationLocalID = nullptr;
  // A permission flow of its own for each toggle button (none: no sheet,
  // and voice starts without asking).
  std::function<std::unique_ptr<ZorbSpeechPermissionViewModel>()> makePermissionViewModel;
  // The user's general haptics setting and the soft touch-down haptic.
  std::function<bool()> hapticFeedbackGeneral;
  std::function<void()> softImpactHaptic;

  // ---- The input bars (voice chat and companion call) ----
  // Whether the main screen shows a companion in voice mode.
  // (isCharacterPresented above.) The toolbar's hit-test regions by key,
  // in the toolbar root's coordinates (appui::readTouchRegion); none:
  // nothing is recorded.
  std::map<std::string, ui::Rect>* toolbarAllowHitTest = nullptr;
  // The toolbar's measured bar size, written by the bars.
  runtime::CurrentValueSubject<std::optional<ui::Size>>* toolbarVoiceChatInputSizeSink = nullptr;
  const runtime::CurrentValueSubject<bool>* isTranscribing = nullptr;
  const runtime::CurrentValueSubject<bool>* isTemporaryChat = nullptr;
  const runtime::CurrentValueSubject<std::optional<models::Typeaheads>>* typeaheads = nullptr;
  // The composer's current text; the voice-mode text row writes its edits here.
  runtime::TextSubject* composerText = nullptr;
  // Whether the message being composed is empty (blank text, no attachments).
  std::function<bool()> compositionIsEmpty;
  // Asks the composer's text view to take (true) or give up (false) the keyboard.
  std::function<void(bool)> composerBecomeFirstResponder;
  // Each change of the selected conversation: whether it has no messages.
  std::optional<runtime::Publisher<bool>> selectedConversationIsEmpty;
  const runtime::CurrentValueSubject<std::vector<std::string>>* generatingConversationLocalIDs = nullptr;
  const runtime::CurrentValueSubject<input::CredentialsKind>* credentials = nullptr;
  // The user manager's voice-start rule for a temporary chat, credentials and send mode.
  std::function<bool(bool isTemporaryChat, input::CredentialsKind, input::SendButtonMode)> canStartVoiceMode;
  // The read-aloud player's open flag (none: no player).
  const runtime::CurrentValueSubject<bool>* textToSpeechIsOpen = nullptr;
  // The toolbar's own pieces, built from above: the read-aloud bar, the chat
  // and companion composers, the prompt presets row and the typeahead row.
  std::function<ui::Node()> textToSpeechBar;
  std::function<ui::Node(input::CredentialsKind)> chatComposer;
  std::function<ui::Node(input::CredentialsKind)> companionComposer;
  std::function<ui::Node()> presetsView;
  std::function<ui::Node(const models::Typeaheads&)> typeaheadsView;
  // A companion call's microphone and camera button, in the companions' own
  // control look: its icon, whether it is selected (muted, camera on), its
  // action and its accessibility label. None: a plain round button.
  struct CallControl {
    std::string icon;
    bool isSelected = false;
    std::function<void()> action;
    std::string accessibilityLabel;
  };
  std::function<ui::Node(CallControl)> callControlButton;
  // The app window's appearance and the user's stored theme.
  std::function<models::ThemeMode()> storedThemeMode;
  std::function<void(models::ThemeMode)> updateThemeMode;
  // Asks the voice screen to show its settings sheet.
  runtime::CurrentValueSubject<bool>* isVoiceSettingsPresented = nullptr;
  // The stored voice personality id (absent: none chosen) and its setter.
  std::function<std::optional<std::string>()> voicePersonalityID;
  std::function<void(std::optional<std::string>)> setVoicePersonalityID;
  // The stored name of the selected voice ("" when none).
  std::function<std::string()> voiceModeSelectedVoice;
  // The companion session's hidden-goal follow-ups (label, prompt).
  std::function<std::vector<std::pair<std::string, std::string>>()> hiddenGoalSuggestions;

  // ---- The voice settings sheet ----
  // The user's stored settings (none: the sheet shows nothing it would store).
  std::shared_ptr<chat::UserManager> userManager;
  // The app log.
  std::function<void(std::string_view line, telemetry::LogLevel level)> log;
  // A fresh upper-case UUID for a new custom personality; a random one
  // when empty.
  std::function<std::string()> newUUID;
  // Asks for the birth year and runs `verified` once an 18+ year is entered.
  std::function<void(std::function<void()> verified)> waitForBirthYear18;
  // Erases the stored companion conversation of that companion id.
  std::function<void(const std::string& companionID)> eraseCompanionConversation;
  // Custom companions: the voice session's companions switch, the stored
  // companion settings, the configuration's lookups for a companion id and
  // the row of the companion's custom prompts, built by the companion
  // screens above (either empty: no Custom Companions section).
  std::function<bool()> enableAvatars;
  std::function<VoiceCompanionPromptsInfo(const std::string& companionID)> companionPrompts;
  std::function<ui::Node(const std::string& companionID, double spacing)> customCompanionsView;
  // The voice-mode disclaimer was seen; stores the user's setting.
  std::function<void()> setAdvancedVoiceModeDisclaimerShown;

  // The full-screen sheet that shares a companion call's recorded clip,
  // built by the companion screens above (none: no cover).
  std::function<ui::Node()> characterShareSheet;

  // ---- Shared among the voice screens ----
  // The laid-out size of the voice controls row; none until measured.
  runtime::CurrentValueSubject<std::optional<ui::Size>> voiceControlsButtonsSize{std::nullopt};
  // The camera model lent by the camera canvas while it is on screen.
  CameraModel* cameraModel = nullptr;
  // What the follow-up row reads of the session and the settings above;
  // made by the row on first use.
  std::shared_ptr<input::AutoPlayFollowUpsEnvironment> autoPlayFollowUps;

  // Helpers over the members above: an empty function reads as off, none
  // or nothing.
  bool gate(std::string_view name) const { return checkGate && checkGate(name); }
  std::optional<std::string> companionID() const {
    return selectedCompanionID ? selectedCompanionID() : std::nullopt;
  }
  // True when a companion other than "none" is selected.
  bool isCompanionSelected() const {
    auto id = companionID();
    return id && *id != "none";
  }
  void event(const std::string& name, std::optional<telemetry::AnalyticsProperties> properties = std::nullopt) const {
    if (logEvent) logEvent(name, properties, telemetry::allTrackers());
  }
};

}  // namespace zorb::voice
