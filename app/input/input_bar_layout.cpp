/*
 * Derives everything an input bar shows from its state and the feature gates, in one pass where
 * later steps use earlier results. Whether voice mode can start decides whether the send button
 * shows, and both, with dictation, decide the trailing slot.
 */
#include "app/input/input_bar_layout.h"

namespace zorb::input {

InputBarLayout InputBarLayout::make(const InputBarState& s, const std::function<bool(const std::string&)>& gate) {
  // Without a gate function every gate counts as off.
  auto on = [&](const char* name) { return gate && gate(name); };
  InputBarLayout l;
  const bool companion = s.variant == InputBarVariant::companion;
  if (companion) {
    l.addButtonLength = 40;
    l.outerPadding = 6;
    l.textFieldOffsetY = -3;
    l.rowCentred = true;
    l.textFieldShowsScrollIndicator = false;
    l.textFieldFollowsFocusRequests = false;
  }

  // Users who are not signed in get the collapsed row unless the gate allows them the model
  // selector.
  const bool anonymousHidden =
      s.credentials != CredentialsKind::authed && !on("ios_show_anon_model_selector_enabled");
  l.expanded = !(anonymousHidden || s.isEditingImage || s.isCompanionConversation);
  l.showAddButton = s.credentials == CredentialsKind::authed;

  l.canStartVoiceMode = !s.isTemporaryChat && s.credentials == CredentialsKind::authed &&
                        s.mode == SendButtonMode::empty && s.voiceModeEntryEnabled;
  const bool continuous = on("ios_show_continuous_dictation_enabled") && on("orda_dictation_enabled");
  // While there is content to send, dictation is offered only with both continuous gates on.
  const bool dictationMode = s.mode == SendButtonMode::empty || s.mode == SendButtonMode::transcribing ||
                             (continuous && s.mode == SendButtonMode::send);
  l.showDictation = dictationMode && on("speech_recognition_enabled") && s.enableDictation &&
                    s.credentials == CredentialsKind::authed;
  // Voice mode takes the send button's place when it can start, so the two never appear together.
  l.showSendButton = s.mode != SendButtonMode::transcribing && !l.canStartVoiceMode;

  // A signed-in user with an empty composition, dictation on and voice entry enabled in a normal
  // chat gets dictation, then voicePlaceholder. In send mode with continuous dictation it is
  // dictation, then sendButton.
  if (l.showDictation) {
    l.trailing.push_back(TrailingItem::dictation);
    if (l.canStartVoiceMode) l.trailing.push_back(TrailingItem::voicePlaceholder);
    if (l.showSendButton) l.trailing.push_back(TrailingItem::sendButton);
  } else if (!l.showSendButton && !l.canStartVoiceMode) {
    // Reached while transcribing when dictation is not shown, for instance with its gate off; the
    // slot still gets an item.
    l.trailing.push_back(TrailingItem::emptyButton);
  } else {
    if (l.canStartVoiceMode) l.trailing.push_back(TrailingItem::voicePlaceholder);
    if (l.showSendButton) l.trailing.push_back(TrailingItem::sendButton);
  }
  l.sendButtonOpacity = s.canSend ? 1.0 : 0.3;

  if (s.companionName) {
    l.placeholder = s.isTranscribing ? *s.companionName + " is listening" : "Chat with " + *s.companionName;
  } else {
    l.placeholder = s.isTranscribing ? "Listening" : "Ask Anything";
  }

  // The order is the precedence: a state that both asks for an image and edits one is titled
  // "Create image".
  if (s.imageGenOn) {
    l.bannerTitle = "Create image";
  } else if (s.isEditingImage) {
    l.bannerTitle = "Edit Image";
  } else if (s.isEditing) {
    l.bannerTitle = "Edit Prompt";
  }
  return l;
}

}  // namespace zorb::input
