// VoiceComposerServices: what the input bars read of the chat's composer
// and the selected conversation: the composer's text and keyboard, whether
// the message is empty, the transcription and temporary-chat flags, the
// typeaheads, the conversations still generating, the credentials kind
// with the user manager's voice-start rule, and the read-aloud player's
// open flag. The composer lives above the voice layer, so the app fills
// these members with its real objects.
//
// Lives on the main loop, inside VoiceScreenEnvironment (`env->composer`);
// the subjects it points at must outlive the environment.
//
//   env->composer.composerText = &composer.text;
//   env->composer.compositionIsEmpty = [&] { return composer.isEmpty(); };
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/input/input_bar_layout.h"
#include "app/input/send_button_mode.h"
#include "app/models/typeaheads.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/publisher.h"
#include "platform/runtime/text_subject.h"

namespace zorb::voice {

struct VoiceComposerServices {
  // The composer's current text; the voice-mode text row writes its edits here.
  runtime::TextSubject* composerText = nullptr;
  // Whether the message being composed is empty (blank text, no attachments).
  std::function<bool()> compositionIsEmpty;
  // Asks the composer's text view to take (true) or give up (false) the keyboard.
  std::function<void(bool)> composerBecomeFirstResponder;
  // Makes the composer's text field give up the keyboard.
  std::function<void()> resignComposer;
  const runtime::CurrentValueSubject<bool>* isTranscribing = nullptr;
  const runtime::CurrentValueSubject<bool>* isTemporaryChat = nullptr;
  const runtime::CurrentValueSubject<std::optional<models::Typeaheads>>* typeaheads = nullptr;
  // The selected conversation's local id (none: no store).
  const runtime::CurrentValueSubject<std::string>* selectedConversationLocalID = nullptr;
  // Each change of the selected conversation: whether it has no messages.
  std::optional<runtime::Publisher<bool>> selectedConversationIsEmpty;
  const runtime::CurrentValueSubject<std::vector<std::string>>* generatingConversationLocalIDs = nullptr;
  const runtime::CurrentValueSubject<input::CredentialsKind>* credentials = nullptr;
  // The user manager's voice-start rule for a temporary chat, credentials and send mode.
  std::function<bool(bool isTemporaryChat, input::CredentialsKind, input::SendButtonMode)> canStartVoiceMode;
  // The read-aloud player's open flag (none: no player).
  const runtime::CurrentValueSubject<bool>* textToSpeechIsOpen = nullptr;
};

}  // namespace zorb::voice
