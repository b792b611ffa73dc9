// The analytics record of a thumbs up or down on a reply: the same event
// twice, once to the feature-flag service and telemetry, once (with the
// recent conversation text added) to product analytics. It carries the
// conversation, the prompt and the reply, how the prompt was asked, which
// tools it switched, the reply's media and an optional category.
//
// Main loop (it reads the conversation store).
//
//   sendFeedback(*chat, reply, "chat_negative_feedback_pressed", std::nullopt);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/models/message.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::chat {
class ChatViewModel;
}

namespace zorb::conversation {

// How a prompt was asked: "plumbex", "plumbexer", "think" (its capability),
// "editImage", "imageUnderstanding" (every attachment a PNG, JPEG or WebP
// picture or untyped), "fileUnderstanding", then "image" when it switched
// image generation on, else "text".
std::string analyticsQueryType(const models::Message& prompt);
// The tools a prompt switched (on or off), in a fixed order: "image_gen",
// "web_search", "vane_search", "trends_search", "vane_media_search",
// "vane_post_analyze". Empty without composition properties.
std::vector<std::string> toolsUsed(const models::Message& prompt);
// Up to six turns ending two before the reply (the prompt left out), newest
// first, as "<index>. Zorb: <text>" or "<index>. User [<full name>]: <text>",
// a blank line apart. None without a chat view model; none, with an error
// line, when the reply is not on the selected trail.
std::optional<std::string> conversationHistory(chat::ChatViewModel& chat, const models::Message& reply);

// The properties of the first event (ten), or of the second (eleven, with
// "conversation_history" after "tools_used").
foundation::Json feedbackProperties(chat::ChatViewModel& chat, const models::Message& reply,
                                    const std::optional<std::string>& category, bool withHistory);
// Logs `event` with both sets to their destinations.
void sendFeedback(chat::ChatViewModel& chat, const models::Message& reply, const std::string& event,
                  const std::optional<std::string>& category);

}  // namespace zorb::conversation
