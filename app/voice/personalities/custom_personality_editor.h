// CustomPersonalityEditor: what the custom personality tiles and their
// editor sheet do, without the drawing: the three editor texts (name, voice
// style, instructions), creation, update and deletion of stored custom
// personalities, the Save check, and the analytics of each step.
//
// A custom personality's prompt is the voice style and the instructions,
// each with every "/" removed, joined by " / " and trimmed of spaces and
// tabs; it reads back at the first " / " into the two fields.
//
// The events that carry what the user wrote (name, voice style,
// instructions) go to product analytics only; they never reach the
// feature-flag service or telemetry.
//
// Threading: lives on the main loop. Ownership: borrows the list store.
//
//   CustomPersonalityEditor editor(list, services);
//   editor.openNew();
//   editor.title = "Bard"; editor.voiceStyle = "soft"; editor.prompt = "tell tales";
//   editor.save();
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/telemetry/analytics_value.h"
#include "app/voice/personalities/custom_voice_personalities.h"

namespace zorb::voice {

class CustomPersonalityEditor {
 public:
  struct Services {
    std::function<void(const std::string& name, const std::optional<telemetry::AnalyticsProperties>& properties,
                       const telemetry::Trackers& trackers)>
        logEvent;
    CustomVoicePersonalities::Log log;
    // A new UUID in upper-case text form.
    std::function<std::string()> newUUID;
  };

  CustomPersonalityEditor(CustomVoicePersonalities& list, Services services);

  // The editor texts, owned by the tile that presents the sheet.
  std::string title;
  std::string voiceStyle;
  std::string prompt;

  static std::string makePrompt(const std::string& voiceStyle, const std::string& instructions);
  // The voice style and the instructions of a stored prompt.
  static std::pair<std::string, std::string> readPrompt(const std::string& prompt);

  // The "Custom" tile was tapped.
  void customTileTapped();
  // An unselected stored tile was tapped: reports it and returns true (the
  // caller then selects it); a selected one does nothing.
  bool storedTileTapped(bool selected);
  // The edit button of a stored tile: fills the texts from the personality.
  void openExisting(const models::VoicePersonality& personality);

  bool canSave() const;
  // Save in the editor: creates when `editing` is none, else updates it.
  // Returns true when the caller should select the personality (an update
  // that found it).
  bool save(const std::optional<models::VoicePersonality>& editing);
  // Delete in the editor.
  void remove(const models::VoicePersonality& personality);
  // Cancel in the editor.
  void cancel();

 private:
  telemetry::AnalyticsProperties texts() const;
  void reportWithTexts(const std::string& name) const;

  CustomVoicePersonalities& list_;
  Services services_;
};

}  // namespace zorb::voice
