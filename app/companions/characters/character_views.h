// The companion's views during a voice call: the engine host view (the
// engine's own view under a black cover that fades out once the engine is
// ready), the round voice-control button, the column of controls at the top
// right (capture, outfits, speaker, settings, open and close) and the main
// content that lays them out over the engine with the relationship meter
// and a top shade.
//
// Declarative nodes; built on the main loop. The toolbar's automatic close
// runs on the window's timeline and ends with the "Close" text.
//   Node screen = CharactersMainContentView(content);
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/device/idle_timer.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/core/rect.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"

namespace zorb::companions {

inline constexpr double kCharacterControlDiameter = 40;
inline constexpr double kCharacterToolbarTop = 53;
inline constexpr double kCharacterToolbarTrailing = 12;
inline constexpr double kCharacterShadeHeight = 160;

// `engineView`: the engine's view, shown only while `isReady`.
ui::Node UnityEngineView(bool isReady, std::optional<ui::Node> engineView);

struct CharacterVoiceControl {
  std::string icon;  // the asset catalogue's name
  std::string title;
  std::optional<std::string> badge;
  bool isExpanded = false;
  bool isSelected = false;
  double diameter = kCharacterControlDiameter;
  std::function<void()> action;
  std::string accessibilityLabel;
  // Disabled controls are drawn at 0.3 opacity and take no taps.
  bool isEnabled = true;
  // Drawn in the dark colour scheme whatever the surroundings use (the
  // toolbar's column is).
  bool darkScheme = false;
};
ui::Node CharacterVoiceControlButton(CharacterVoiceControl control);

struct CharacterToolbarModel {
  // Outfit control: shown when the appearance catalogues offer anything.
  bool hasOutfits = false;
  // Items not shown yet; the badge shows while above 0 and not tapped.
  int newItemsCount = 0;
  bool isDeafened = false;
  std::function<void()> capture;
  std::function<void()> openOutfits;
  std::function<void()> toggleSpeaker;
  std::function<void()> openSettings;
  // Starts open (for pictures of the open column).
  bool startsExpanded = false;

  // The appearance editor's sheet, shown while the binding holds (unset: no
  // sheet); without an editor the sheet is empty. `editorAppeared` runs as
  // the editor comes on screen.
  ui::Binding<bool> isFittingModeEnabled;
  std::function<ui::Node()> appearanceEditor;
  std::function<void()> editorAppeared;
  // The voice settings' sheet (none: no sheet), opened by the Settings
  // control and by each true value of `voiceSettingsPresented`.
  std::function<ui::Node()> voiceSettings;
  std::optional<runtime::Publisher<bool>> voiceSettingsPresented;
};
ui::Node CharacterVoiceControlsToolbar(CharacterToolbarModel model);

struct CharactersContent {
  ui::Node engine;
  // The relationship experience: the meter shows for Mirel and Domric only.
  std::optional<std::int64_t> relationshipScore;
  bool isFullscreenModeEnabled = false;
  CharacterToolbarModel toolbar;
  // Turned off while the engine's view is on screen, on again as it goes.
  device::IdleTimer* idleTimer = nullptr;
  // The content's frame in the window, moved 50 points right and 200 up
  // (the pager's character overlay), after each change; none as it goes.
  std::function<void(std::optional<ui::Rect>)> overlayFrame;
};
ui::Node CharactersMainContentView(CharactersContent content);

}  // namespace zorb::companions
