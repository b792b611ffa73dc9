// ChatInputBarParts: what the chat screen's toolbar bars reach beyond the
// chat's toolbar model and composer: the main screen the companion bar
// follows, the presets row's reach into the main screen, the voice session
// whose bars it draws, the model picker, the image page's controls, the
// typeahead row's settings and the microphone.
//
// A plain value filled by the composition root; read by the toolbar and
// its bars (chat_screen_toolbar.h); main loop only.
//
//   ChatInputBarParts bars;
//   bars.voice = chatParts->voice;
//   bars.modelSelection = chatParts->modelSelection;
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/input/toolbar/presets_view.h"
#include "app/input/toolbar/toolbar_neighbours.h"
#include "app/models/sidebar_layout.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/declarative/node.h"

namespace zorb::chat {
struct ModelSelection;
}
namespace zorb::input {
class SpeechButtonModel;
class ToolbarViewModel;
}  // namespace zorb::input

namespace zorb::root {

class AppVoiceMode;

struct ChatInputBarParts {
  // The name of the visible companion of an id, for the companion bar's
  // "Chat with NAME"; none, or no such companion: "Ask Anything".
  std::function<std::optional<std::string>(const std::string& companionID)> companionName;
  // What of the main screen the toolbar follows besides the main screen
  // state's voice mode and pager position: the page shown, the companions
  // grid, the companion call, a character loading, full-screen mode. The
  // companion bar shows on the companions page only while neither the grid
  // nor a loading character covers it; none of them set: the chat page's
  // bar only.
  input::ToolbarNeighbours mainScreen;
  // The presets row's reach into the main screen: the image page shown
  // as the top bar's segment shows it, a call with a companion started as
  // the companions page starts one, and the user's settings the row's
  // companion tile follows. None: that preset does nothing, no companion tile.
  std::function<void()> showImagePage;
  std::function<void(const std::string& companionID)> startCompanionCall;
  std::function<input::PresetCompanionSettings()> presetCompanionSettings;
  // The page of the main screen covering the chat (Return sends only on
  // the chat page); none: the chat page.
  std::function<models::SidebarLayout()> sidebarLayout;
  // The voice session whose bars the toolbar draws (required).
  std::shared_ptr<AppVoiceMode> voice;
  // The model picker's stored choice and lists (required), and voice
  // mode's close, which a choice runs first.
  std::shared_ptr<chat::ModelSelection> modelSelection;
  std::function<void(bool companion)> closeAudioMode;
  // The image page's controls in the toolbar (required).
  std::function<ui::Node(const std::shared_ptr<input::ToolbarViewModel>&)> makeImageControls;
  // The feature-flag client's updates. The typeahead gates are read when
  // the toolbar comes on screen and again at each; none: only then.
  std::optional<runtime::Publisher<std::monostate>> featureFlagsUpdated;
  // The user's "enableImproveModel" setting, for the typeahead row's
  // analytics; none: off.
  std::function<bool()> enableImproveModel;
  // The composer's microphone button; none: no dictation.
  std::shared_ptr<input::SpeechButtonModel> mic;
};

}  // namespace zorb::root
