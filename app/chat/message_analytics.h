// How the chat describes a message to analytics: the query type of a reply
// or of what the user sends, its attachments, and the property sets of the
// received, seen, lingered and sent events. `ChatAnalytics` records the events
// (chat_analytics.h); this file only builds their
// properties, as JSON objects whose null values are sent as nulls.
//
// Pure functions; any thread.
//
//   Json props = replyEventProperties(reply, /*temporary=*/false);
//   host.logEvent("chat_message_seen", props, telemetry::allTrackers());
#pragma once

#include <string>

#include "app/models/composition.h"
#include "app/models/date.h"
#include "app/models/message.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::chat {

// At most 255 characters of a message's text go out with an event.
inline constexpr std::size_t kAnalyticsTextLength = 255;

// "plumbex", "plumbexer", "think", "image" or "text".
std::string replyQueryType(const models::Message& reply);
// "plumbex", "plumbexer", "think", "editImage", "imageUnderstanding",
// "fileUnderstanding", "image" or "text".
std::string compositionQueryType(const models::Composition& composition);

// One object per generated image, or null when there are none.
foundation::Json replyAttachments(const models::Message& reply);
// One object per attachment by its source, or null when there are none.
foundation::Json compositionAttachments(const models::Composition& composition);

// The reply's own analytics properties: "response_chat_item_id" (its
// response id or null), "all_media_urls" (the generated images' addresses
// that exist, in order), "response_type" ("image" when it has generated
// images, with or without addresses, else "text") and "response_model" (or
// null).
foundation::Json responseAnalyticsProperties(const models::Message& reply);

// Properties of the received, seen and lingered events of a reply; a
// temporary chat gives only "temporary" = true.
foundation::Json replyEventProperties(const models::Message& reply, bool temporary);

// Properties of the sent and edited events.
foundation::Json sentMessageProperties(const models::Composition& composition, bool temporary,
                                       const std::string& conversationID, const std::string& modelMode,
                                       const std::string& modelIdentifier);

// Seconds from `createTime` to `now`, truncated to hundredths.
double lingerTime(models::Date createTime, models::Date now);

}  // namespace zorb::chat
