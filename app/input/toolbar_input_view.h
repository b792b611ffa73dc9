// ToolbarInputView: the message input bar at the bottom of a chat (and, in
// its companion variant, of a companion's text chat). From top to bottom: the
// mode banner ("Create image", "Edit Image", "Edit Prompt") with its close
// button, the attachment chips, and the input row: add button, growing text
// field, model button, and the trailing slot (dictation, voice placeholder,
// send or stop, or an empty square). What shows follows InputBarLayout; the
// button's mode and the send paths are InputBarSending's.
//
// On phones and in compact width the rows' controls keep the small text size
// at most (the expanded text field is not limited).
//
// Built on the main loop; re-evaluates when the composition changes.
//
//   Node bar = ToolbarInputView({.composer = composer, .sending = sending, .credentials = CredentialsKind::authed});
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/input/composition_manager.h"
#include "app/input/input_bar_layout.h"
#include "app/input/input_bar_sending.h"
#include "app/input/speech_button_model.h"
#include "app/input/toolbar/model_selector.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "platform/ui/declarative/node.h"

namespace zorb::input {

struct ToolbarInputViewConfig {
  std::shared_ptr<CompositionManager> composer;
  std::shared_ptr<InputBarSending> sending;
  // The microphone button; none: no dictation.
  std::shared_ptr<SpeechButtonModel> mic;
  InputBarVariant variant = InputBarVariant::main;
  CredentialsKind credentials = CredentialsKind::none;
  std::function<bool(const std::string&)> gate;
  bool enableDictation = false;
  bool voiceModeEntryEnabled = false;
  bool isTemporaryChat = false;
  std::optional<std::string> companionName;
  // The text field's own focus (see ResizableTextFieldOptions::focused);
  // none: only the composer's focus requests, as the variant follows them.
  ui::Binding<bool> focused;
  // The chat's toolbar state: a tap on the add button opens the add menu
  // anchored to it with the gate "ios_enable_chat_control_menu" on, else
  // asks the toolbar for its supplementary row. None: `addPressed` only.
  std::shared_ptr<ToolbarViewModel> toolbar;
  // The model picker's neighbours: the model button opens the picker
  // (ModelSelectorPopoverButton). None: a button titled `modelTitle` that
  // runs `modelPressed`, as still pictures draw it.
  std::optional<ModelSelectorEnvironment> modelSelector;
  // The model button's title (the selected model's mode).
  std::string modelTitle = "Auto";
  std::function<void()> addPressed;
  std::function<void()> modelPressed;
};

// The bar's state for its configuration, as InputBarLayout takes it.
InputBarState inputBarState(const ToolbarInputViewConfig& config);

ui::Node ToolbarInputView(ToolbarInputViewConfig config);

// The circular trailing button in `mode`, 36 points (scaled), with a touch
// area `extraPadding` larger on every side.
ui::Node SendButton(SendButtonMode mode, double length, double extraPadding, std::function<void()> action);

}  // namespace zorb::input
