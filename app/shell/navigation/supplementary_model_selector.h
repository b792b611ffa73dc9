// The card of the top bar's drop-down panel: in text chat one row per
// language model (a checkmark on the selected one) and the "Customize Zorb"
// entry; while voice mode is presented the voices, the "Voice Speed" menu
// and the "Autoplay Suggestions" switch. Every choice writes a stored
// setting of the user manager; an official model, a voice or the
// customisation entry also closes the panel.
//
// The rules are plain functions over the panel's neighbours, so that the
// rows and the tests share them; the rows are rebuilt by the panel's
// controller after every choice.
//
// Lives on the main loop.
//
//   SupplementaryPanel panel{.navigationBar = bar, .userManager = user, .mainViewModel = main, .checkGate = gate};
//   Node card = SupplementaryModelSelector(panel, {.margin = 36, .isVoicePresented = false});
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/chat/chat_screen_state.h"
#include "app/models/voice_mode_config.h"
#include "app/models/zorb_language_model.h"
#include "app/session/credentials.h"
#include "platform/foundation/json_fwd.h"
#include "platform/ui/declarative/node.h"

namespace zorb::chat {
class UserManager;
}  // namespace zorb::chat
namespace zorb::shell {
class MainViewModel;
}  // namespace zorb::shell

namespace zorb::shell::navigation {

// What the panel reads and writes.
struct SupplementaryPanel {
  std::shared_ptr<chat::NavigationBarViewModel> navigationBar;
  std::shared_ptr<chat::UserManager> userManager;
  std::shared_ptr<MainViewModel> mainViewModel;
  std::function<bool(const std::string& gate)> checkGate;
  // A dynamic config's value (null when missing).
  std::function<foundation::Json(const std::string& name)> dynamicConfig;
  // The session's credentials; none: no session.
  std::function<std::optional<session::Credentials>()> credentials;
  // Ends voice mode when it is presented and not starting.
  std::function<void(bool isCompanion)> closeAudioMode;
  // Sends the running voice session its settings again.
  std::function<void()> sendSessionUpdate;
  // Opens the customisation screen.
  std::function<void()> showCustomizeZorb;
  // The analytics event to all destinations.
  std::function<void(const std::string& name, const foundation::Json& properties)> event;
  // Asks the panel's host to draw the card again after a choice.
  std::function<void()> changed;
};

struct SelectorLayout {
  double margin = 36;
  bool isVoicePresented = false;
  double horizontalBadgeSpacing = 4;
  bool allowVoiceSpeedSelection = false;
  bool allowAutoplayToggle = false;
};

// The speeds the menu offers, in order.
inline const std::vector<double> kVoiceSpeedOptions{0.5, 0.75, 1, 1.25, 1.5, 1.75, 2};

// The models listed: the backend's list under "ios_use_backend_models",
// else the signed-in or the anonymous config list by the credentials.
std::vector<models::ZorbLanguageModel> supplementaryModels(const SupplementaryPanel& panel);
// The voices of "voice_mode_config"; empty when missing or undecodable.
std::vector<models::VoiceModeConfig::Voice> supplementaryVoices(const SupplementaryPanel& panel);
// "%g" and the letter x: 0.75x, 1x.
std::string voiceSpeedTitle(double speed);
// The switch: the stored value, else the gate's.
bool autoplaySuggestionsShown(std::optional<bool> stored, bool gate);

// The rows' actions, in the order of their effects.
void selectModel(const SupplementaryPanel& panel, const models::ZorbLanguageModel& model);
void selectVoice(const SupplementaryPanel& panel, const models::VoiceModeConfig::Voice& voice);
// Choosing the current speed changes nothing.
void chooseVoiceSpeed(const SupplementaryPanel& panel, double speed);
void toggleAutoplaySuggestions(const SupplementaryPanel& panel);
void openCustomizeZorb(const SupplementaryPanel& panel);

// The badge of a model or voice: a Display P3 colour, 0x3C4653 in light
// appearance and 0xD6DAE3 in dark.
ui::Color supplementaryBadgeColor();
// A short tinted tag beside a title.
ui::Node ZorbBadgeText(std::string label, ui::Color color);

ui::Node SupplementaryModelSelector(const SupplementaryPanel& panel, const SelectorLayout& layout);

}  // namespace zorb::shell::navigation
