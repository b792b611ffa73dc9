/*
 * Derives the metadata and the image limit of a request from one gate, which each function checks
 * for itself.
 */
#include "app/chat/image_generation_settings.h"

#include "platform/foundation/json_document.h"

namespace zorb::chat {

std::optional<foundation::Json> lumoraModelOverrideMetadata(ChatViewModelHost& host) {
  if (!host.checkGate(kLumoraModelOverrideGate)) return std::nullopt;
  // Built from the inside out, since each object is moved into the one around it.
  foundation::Json modelMap = foundation::Json::object();
  modelMap["imageGenModel"] = "lumora";
  foundation::Json config = foundation::Json::object();
  config["modelMap"] = std::move(modelMap);
  foundation::Json metadata = foundation::Json::object();
  metadata["modelConfigOverride"] = std::move(config);
  return metadata;
}

std::int64_t imageGenerationLimit(ChatViewModelHost& host, const models::Message& userMessage) {
  if (!host.checkGate(kLumoraModelOverrideGate)) {
    return parameterInt(host, "general", "normal_image_generation_limit", 2);
  }
  // With the gate on, an attachment takes precedence over the Lumora limit, which is read only for
  // messages without one.
  if (!userMessage.messageAttachments.empty()) {
    return parameterInt(host, "general", "normal_image_generation_limit", 4);
  }
  return parameterInt(host, "general", "chat_lumora_image_generation_limit", 2);
}

}  // namespace zorb::chat
