// PersonalityViewTemplate: the small tile of one voice personality in the
// voice settings' row of choices: a symbol, the title (with an "18+" mark
// for mature ones), a corner mark (lightning for search, else "KIDS"), the
// chosen look when selected. A tap runs the action only while the tile is
// not selected. ZorbSpeechPersonalityView is the tile of a built-in or
// server-supplied personality.
//
// Declarative nodes; built and run on the main loop.
//
//   Node tile = ZorbSpeechPersonalityView(personality, selected, [&] { choose(personality); });
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/models/voice_mode_config.h"
#include "platform/ui/declarative/node.h"

namespace zorb::voice {

struct PersonalityTile {
  std::string icon;
  std::string title;
  bool showLightningIcon = false;
  bool show18Plus = false;
  bool showKids = false;
  bool selected = false;
  std::optional<double> overrideForegroundOpacity;
  std::function<void()> action;
  // Lengths at the standard text size; they scale with the user's.
  double horizontalSpacing = 5;
  double verticalSpacing = 6;
  double horizontalPadding = 16;
  double verticalPadding = 10;
  double additionalBottomPadding = 1.5;
  double minWidth = 100;
  double maxWidth = 150;
  double iconLength = 30;
};

// #0069FF light, white dark; and #0085FF light, #5A99FF dark (Display P3).
ui::Color personalitySelectionColor();
ui::Color personalityLightningColor();

ui::Node PersonalityViewTemplate(PersonalityTile tile);

ui::Node ZorbSpeechPersonalityView(const models::VoicePersonality& personality, bool selected,
                                   std::function<void()> action);

}  // namespace zorb::voice
