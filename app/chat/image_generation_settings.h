// The image-generation settings of one chat request, asked of the feature
// flags anew for every request so that a change applies to the next turn:
// whether chat replies draw their images with the Lumora model (the start of
// the request's metadata), and how many images one reply may generate.
//
// Threading: any thread the host's flag reads allow.
//
//   foundation::Json metadata = lumoraModelOverrideMetadata(host).value_or(Json::object());
//   request.set_image_generation_count(imageGenerationLimit(host, userMessage));
#pragma once

#include <cstdint>
#include <optional>

#include "app/chat/chat_view_model_host.h"
#include "app/models/message.h"

namespace zorb::chat {

inline constexpr const char* kLumoraModelOverrideGate = "ios_use_lumora_model_override";

// {"modelConfigOverride": {"modelMap": {"imageGenModel": "lumora"}}} while
// the gate is on; none otherwise.
std::optional<foundation::Json> lumoraModelOverrideMetadata(ChatViewModelHost& host);

// The number of images a reply to `userMessage` may generate.
std::int64_t imageGenerationLimit(ChatViewModelHost& host, const models::Message& userMessage);

}  // namespace zorb::chat
