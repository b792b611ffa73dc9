// The user's own voice personalities in the voice settings' row of
// personality tiles:
//  - CustomPersonalityView: the "Custom" tile (a plus symbol); a tap opens
//    the editor for a new personality, whose Save appends it to the stored
//    list without selecting it.
//  - ZorbExistingCustomPersonalityView: the tile of one stored personality
//    with a small pencil button over its bottom-trailing corner. A tap on
//    the tile (while not selected) selects it; the pencil opens the editor
//    filled from the stored record, whose Save updates it and selects it
//    and whose Delete removes it.
//  - CustomPersonalitySheetView: the editor shared by both: Name, Voice
//    style and the additional instructions (at most 1500 characters), with
//    Cancel and Save (enabled once all three hold more than spaces) and,
//    when editing, Delete.
// The editor texts belong to the tile and outlive its sheet. Each change
// of a sheet's visibility is reported through `isPresentedChanged`.
//
// Declarative nodes; main loop. The stored list is the user manager's
// "customVoicePersonalities2".
//
//   Node plus = CustomPersonalityView(env, [&](bool open) { voice.isPresentingModal.send(open); });
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/models/voice_mode_config.h"
#include "app/voice/screen/voice_screen_environment.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"

namespace zorb::voice {

struct CustomPersonalitySheetValues {
  std::string question = "Additional instructions";
  bool newPersonality = true;
  ui::Binding<std::string> title;
  ui::Binding<std::string> voiceStyle;
  ui::Binding<std::string> prompt;
  std::function<void()> onSave;
  // Offered only when editing.
  std::function<void()> onDelete;
  // Closes the sheet (Cancel, Save, Delete).
  std::function<void()> dismiss;
  // Cancel also clears the three texts (before `dismiss`).
  std::function<void()> onCancel;
  double spacing = 20;       // scaled with the text size
  double innerSpacing = 12;  // scaled
};

ui::Node CustomPersonalitySheetView(CustomPersonalitySheetValues values);

ui::Node CustomPersonalityView(std::shared_ptr<VoiceScreenEnvironment> env, std::function<void(bool)> isPresentedChanged);

ui::Node ZorbExistingCustomPersonalityView(std::shared_ptr<VoiceScreenEnvironment> env, models::VoicePersonality personality,
                                           bool selected, std::function<void()> tapped,
                                           std::function<void(bool)> isPresentedChanged, std::function<void()> deleted);

}  // namespace zorb::voice
