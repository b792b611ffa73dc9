// VoiceCompanionServices: what the voice screens read of the companions
// and ask of the companion screens above them: the selected companion, the
// visible characters, starting a companion call, the companion session's
// follow-ups, the share sheet of a call's clip, and the custom companions of
// the settings sheet. An empty member reads as off, none or nothing.
//
// Lives on the main loop, inside VoiceScreenEnvironment (`env->companions`).
//
//   env->companions.selectedCompanionID = [&] { return store.companionID(); };
//   if (env->companions.isCompanionSelected()) showCompanionControls();
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/voice/realtime/voice_mode_entry_point.h"
#include "platform/ui/declarative/node.h"

namespace zorb::voice {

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

struct VoiceCompanionServices {
  // The selected companion id (none: no companion conversation selected).
  std::function<std::optional<std::string>()> selectedCompanionID;
  // The visible companion characters; none while companions are not loaded.
  std::function<std::optional<std::vector<VoiceCompanionCharacter>>()> visibleCharacters;
  // Starts a companion call with the visible character of that id.
  std::function<void(const std::string& id, VoiceModeEntryPoint entryPoint)> startCompanionCallByID;
  // Starts a voice call with the visible character of that id, from the
  // voice or chat button of a text conversation.
  std::function<void(const VoiceCompanionCharacter& character)> startCompanionSessionFromButton;
  // The companion session's hidden-goal follow-ups (label, prompt).
  std::function<std::vector<std::pair<std::string, std::string>>()> hiddenGoalSuggestions;
  // The full-screen sheet that shares a companion call's recorded clip
  // (none: no cover).
  std::function<ui::Node()> characterShareSheet;
  // Custom companions: the voice session's companions switch, the
  // configuration's lookups for a companion id and the row of the
  // companion's custom prompts (either empty: no Custom Companions section).
  std::function<bool()> enableAvatars;
  std::function<VoiceCompanionPromptsInfo(const std::string& companionID)> companionPrompts;
  std::function<ui::Node(const std::string& companionID, double spacing)> customCompanionsView;
  // Erases the stored companion conversation of that companion id.
  std::function<void(const std::string& companionID)> eraseCompanionConversation;

  std::optional<std::string> companionID() const {
    return selectedCompanionID ? selectedCompanionID() : std::nullopt;
  }
  // True when a companion other than "none" is selected.
  bool isCompanionSelected() const {
    auto id = companionID();
    return id && *id != "none";
  }
};

}  // namespace zorb::voice
