// The chat screen's toolbar: its controller, and its input bars over the
// chat view model's toolbar model and composer: the chat bar (the voice
// chat bar with the presets, typeahead and read-aloud rows over the
// composer, whose add and model buttons open their menus) and the
// companion bar, both over the voice session's environment with the
// chat's own sources, and the image page's controls.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/input/input_bar_layout.h"
#include "app/input/toolbar/model_selector.h"
#include "app/voice/screen/voice_screen_environment.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/declarative/node.h"
#include "app/root/chat_screen.h"

namespace zorb::input {
class InputBarSending;
}

namespace zorb::root {

// The toolbar bars' environment and the sources it points at that the chat
// publishes in another form; kept alive with the toolbar.
struct ToolbarVoiceBars {
  std::shared_ptr<voice::VoiceScreenEnvironment> env;
  runtime::CurrentValueSubject<bool> transcribing{false};
  runtime::CurrentValueSubject<std::vector<std::string>> generating{{}};
  runtime::CurrentValueSubject<std::string> selected{std::string()};
  runtime::PassthroughSubject<bool> selectedIsEmpty;
  runtime::CurrentValueSubject<input::CredentialsKind> credentials{input::CredentialsKind::none};
  runtime::CurrentValueSubject<bool> ttsOpen{false};
  runtime::Cancellable playerOpen;
  runtime::CancellableSet subscriptions;
};

// The model picker's neighbours: the chat's user manager, selection,
// toolbar and composer, voice mode's close, the session's sign-in.
input::ModelSelectorEnvironment modelSelectorEnvironment(const ChatScreenParts& parts);

// The bars' environment over the voice session of `parts.inputBars.voice`, its
// sources the chat's composer, store, session and toolbar, its touch
// regions the toolbar's; the chat bar sends through `sending`, the
// companion bar through `companionSending`.
std::shared_ptr<ToolbarVoiceBars> makeToolbarVoiceBars(const ChatScreenParts& parts,
                                                       const std::shared_ptr<input::InputBarSending>& sending,
                                                       const std::shared_ptr<input::InputBarSending>& companionSending);

// The chat bar, told whether the keyboard is up and whether presets and
// typeaheads may show, and the companion bar.
ui::Node chatInputBar(const std::shared_ptr<ToolbarVoiceBars>& bars, bool keyboard, bool presets, bool typeaheads);
ui::Node companionInputBar(const std::shared_ptr<ToolbarVoiceBars>& bars, bool keyboard, bool typeaheads, bool visible);

// The toolbar's controller over the chat view model's toolbar model and
// composer, following the transcript's bottom.
std::shared_ptr<ui::ViewController> makeToolbar(const ChatScreenParts& parts,
                                                const std::shared_ptr<conversation::ConversationViewController>& transcript);

}  // namespace zorb::root
