// InputBarLayout: what an input bar shows for its state: the layout
// (expanded with the model selector row, or one collapsed row), the add
// button, the trailing slot's contents and the send button's opacity, the
// placeholder and the mode banner's title. The main bar and the companion
// bar share the rules; `Variant` holds the companion bar's differences
// (add button size, row alignment, text-field offset, outer padding, focus
// and scroll indicator of the text field).
//
// Pure functions of plain values.
//
//   auto layout = InputBarLayout::make(state, gates);
//   if (layout.expanded) { /* text field on its own row */ }
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/input/send_button_mode.h"

namespace zorb::input {

enum class InputBarVariant { main, companion };
enum class CredentialsKind { none, authless, authed };

// What occupies the trailing slot, in order.
enum class TrailingItem { dictation, voicePlaceholder, sendButton, emptyButton };

struct InputBarState {
  InputBarVariant variant = InputBarVariant::main;
  CredentialsKind credentials = CredentialsKind::none;
  SendButtonMode mode = SendButtonMode::empty;
  bool canSend = true;
  bool isTemporaryChat = false;
  bool isTranscribing = false;
  bool isCompanionConversation = false;
  bool isEditing = false;
  bool isEditingImage = false;
  bool imageGenOn = false;  // the tool overrides ask for an image
  bool enableDictation = false;
  bool voiceModeEntryEnabled = false;
  // The selected companion's name, when the voice manager knows it.
  std::optional<std::string> companionName;
};

struct InputBarLayout {
  bool expanded = false;
  bool showAddButton = false;
  bool showDictation = false;
  bool canStartVoiceMode = false;
  bool showSendButton = false;
  std::vector<TrailingItem> trailing;
  double sendButtonOpacity = 1;
  std::string placeholder;
  // "Create image", "Edit Image", "Edit Prompt"; none: no banner.
  std::optional<std::string> bannerTitle;

  // Variant-specific constants.
  double addButtonLength = 36;
  double outerPadding = 10;
  double textFieldOffsetY = -1;
  bool rowCentred = false;  // else aligned at the bottom
  bool textFieldShowsScrollIndicator = true;
  bool textFieldFollowsFocusRequests = true;

  static InputBarLayout make(const InputBarState& state, const std::function<bool(const std::string&)>& gate);
};

}  // namespace zorb::input
