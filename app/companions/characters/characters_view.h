// CharactersView: the companion scene of a voice call, as the companions
// page shows it. It follows the main screen's "character presented" flag
// (passing each new value on to the chat screen) and shows the main content
// (the engine's view, the relationship meter, the top shade and the control
// column) while a companion is presented, the voice session has its
// companion model and the clip's share sheet is not up; otherwise a clear
// layer. The companion screenshot tracking wraps it, its context "share"
// while the share sheet is up, else "voice".
//
// The screens it opens (the appearance editor, the voice settings) and the
// screenshot tracking belong to the layers above and are handed in.
//
// Declarative; built and run on the main loop. The dependencies must
// outlive the node.
//   Node scene = CharactersView(std::make_shared<CharactersViewDependencies>(deps));
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/companions/characters/avatar_view_model.h"
#include "app/companions/characters/character_views.h"
#include "app/telemetry/analytics_value.h"
#include "app/ui/horizontal_pager_manager.h"
#include "app/voice/session/voice_manager.h"
#include "platform/device/idle_timer.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/declarative/node.h"

namespace zorb::chat {
class UserManager;
}

namespace zorb::companions {

struct CharactersViewDependencies {
  // The main screen's presentation state (none where there is no main
  // screen: the scene is never presented, the modes stay off).
  runtime::CurrentValueSubject<bool>* isCharacterPresented = nullptr;
  runtime::CurrentValueSubject<bool>* isFullscreenModeEnabled = nullptr;
  runtime::CurrentValueSubject<bool>* isFittingModeEnabled = nullptr;
  runtime::CurrentValueSubject<bool>* isVoiceSettingsPresented = nullptr;
  // The sidebars manager's paging switch: the appearance editor turns the
  // full-screen mode on and paging off.
  runtime::CurrentValueSubject<bool>* disableHorizontalPaging = nullptr;
  // Where the character overlay's frame goes.
  std::shared_ptr<appui::HorizontalPagerManager> pagerManager;
  // The conversation store's selected companion (none: no selection).
  std::function<std::optional<std::string>()> selectedCompanionID;
  // The chat screen's notice of the scene coming and going.
  runtime::PassthroughSubject<bool>* showCharactersChanged = nullptr;

  voice::VoiceManager* voiceManager = nullptr;
  // The voice session's companion model; none until companions are built.
  std::function<AvatarViewModel*()> avatarViewModel;
  chat::UserManager* userManager = nullptr;

  // The engine host view (UnityEngineView over the shared engine).
  std::function<ui::Node()> engineView;
  device::IdleTimer* idleTimer = nullptr;
  // Wraps the scene in the companion screenshot tracking; none: unwrapped.
  std::function<ui::Node(ui::Node content, std::optional<std::string> avatarId, std::string context)>
      screenshotTracking;
  // The appearance editor for the model's appearance controller; none: an
  // empty sheet.
  std::function<ui::Node(AvatarViewModel&)> appearanceEditor;
  // The voice settings (with a new settings model each time); none: the
  // Settings control opens nothing.
  std::function<ui::Node()> voiceSettings;
  // Analytics events (every destination).
  std::function<void(const std::string& name, const telemetry::AnalyticsProperties&)> analytics;
  // A light impact haptic.
  std::function<void()> lightImpact;
};

// The control column's catalogue state for `model`: the Outfit control shows
// when any of the four catalogues has an item, its badge counting the items
// not shown yet.
void fillOutfitControl(AvatarViewModel& model, CharacterToolbarModel& toolbar);

// The Capture control's work: a light haptic when the user's general
// haptics setting is on, the voice session switched to capture mode, then
// "avatar_share_tapped" with "avatar_id" (the selected companion, "none"
// without one).
void captureCharacterMoment(const CharactersViewDependencies& deps);

ui::Node CharactersView(std::shared_ptr<const CharactersViewDependencies> deps);

}  // namespace zorb::companions
