// What the message cells use of the declarative reply views (the older
// transcript path that the reasoning sheet and the reply's analytics come
// from): the analytics properties of a reply, built in full here. The
// reasoning sheet itself comes with the reasoning views when they are built.
//
// Pure; any thread.
//
//   Json props = responseAnalyticsProperties(reply);
//   props["share_url"] = url;
#pragma once

#include "app/models/message.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::conversation {

// "response_chat_item_id" (the response id or null), "all_media_urls" (the
// generated images' URLs that exist, in order), "response_type" ("image"
// when the reply has generated images, else "text") and "response_model"
// (the model id or null).
foundation::Json responseAnalyticsProperties(const models::Message& reply);

}  // namespace zorb::conversation
