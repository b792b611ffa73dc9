/*
 * Turns a reply into a JSON object of analytics properties, writing null for an absent response id
 * or model so those keys stay present.
 */
#include "app/conversation/standins/chat_response_views.h"

#include "platform/foundation/json_document.h"

namespace zorb::conversation {

foundation::Json responseAnalyticsProperties(const models::Message& reply) {
  foundation::Json properties = foundation::Json::object();
  properties["response_chat_item_id"] = reply.responseID ? foundation::Json(*reply.responseID) : foundation::Json(nullptr);
  foundation::Json urls = foundation::Json::array();
  for (const auto& image : reply.generatedImages) {
    if (image.url) urls.push_back(*image.url);
  }
  properties["all_media_urls"] = std::move(urls);
  // Depends on the images, not their addresses: one image without a url gives "image" with an
  // empty all_media_urls.
  properties["response_type"] = reply.generatedImages.empty() ? "text" : "image";
  properties["response_model"] = reply.model ? foundation::Json(*reply.model) : foundation::Json(nullptr);
  return properties;
}

}  // namespace zorb::conversation
