// sendFollowUp: what a tap on a follow-up chip sends. The composer's current
// composition goes out as the next turn with the suggestion's text, or, for
// a "THINK_HARDER" or "PLUMBEX" suggestion, with the user's previous
// question (the turn before the last reply) in the think or research mode;
// everything else in the composition (attachments, tool switches) goes as
// it is. Records "chat_follow_ups_pressed" and signals `willSendComposition`
// first.
//
// Main loop only; the send runs as the conversation's task.
//
//   sendFollowUp(*chat, reply.followUpSuggestions[0]);
#pragma once

#include "app/models/composition.h"
#include "app/models/follow_up_suggestion.h"

namespace zorb::chat {
class ChatViewModel;
}

namespace zorb::conversation {

// The composition a suggestion sends, from the composer's `composition`.
models::Composition followUpComposition(chat::ChatViewModel& chat, const models::FollowUpSuggestion& suggestion,
                                        models::Composition composition);
void sendFollowUp(chat::ChatViewModel& chat, const models::FollowUpSuggestion& suggestion);

}  // namespace zorb::conversation
