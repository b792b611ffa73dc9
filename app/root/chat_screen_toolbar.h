// The chat screen's toolbar: its controller, and the input bar with its
// typeaheads, presets and read-aloud rows over the chat view model's
// toolbar model and composer.
#pragma once

#include <memory>

#include "platform/ui/declarative/node.h"
#include "app/root/chat_screen.h"

namespace zorb::input {
class InputBarSending;
}

namespace zorb::root {

// The chat bar with the rows above it: the presets while the conversation
// is empty, the typeahead suggestions while the user types, and the
// read-aloud bar while a reply is read aloud.
ui::Node inputBar(const ChatScreenParts& parts, const std::shared_ptr<input::InputBarSending>& sending, bool presets,
                  bool typeaheads);

// The toolbar's controller over the chat view model's toolbar model and
// composer, following the transcript's bottom.
std::shared_ptr<ui::ViewController> makeToolbar(const ChatScreenParts& parts,
                                                const std::shared_ptr<conversation::ConversationViewController>& transcript);

}  // namespace zorb::root
