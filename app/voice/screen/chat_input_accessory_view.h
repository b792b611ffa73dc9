// ChatInputAccessoryView: the strip above the input row of the voice-mode
// and companion-call bars in text chat: the prompt presets (for signed-in
// users only, while `showPresets`), and in one layer the typeahead row over
// a faint blur that closes the composer's keyboard when tapped. The presets
// and typeahead rows take touches through the toolbar window under the
// tag's keys; the blur registers nothing.
//
// Declarative node; main loop.
//
//   Node strip = ChatInputAccessoryView({.showPresets = true, .credentials = authed}, env);
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/voice/screen/voice_screen_environment.h"
#include "platform/ui/declarative/node.h"

namespace zorb::voice {

struct ChatInputAccessoryOptions {
  bool showPresets = false;
  bool showTypeaheads = false;
  bool showOverlay = false;
  std::optional<models::Typeaheads> typeaheads;
  input::CredentialsKind credentials = input::CredentialsKind::none;
  std::string hitTestTag;
};

ui::Node ChatInputAccessoryView(ChatInputAccessoryOptions options, std::shared_ptr<VoiceScreenEnvironment> env);

}  // namespace zorb::voice
