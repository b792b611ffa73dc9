// What the conversation store reaches of the image generation manager: the
// image-edit conversations by image asset id and their change channel, the
// toast and video-error channels, the cache of generated videos by image
// reference, and the count of generated videos. The manager (above this
// library) fills one of these and hands it to the store through
// `ChatStoreServices::imageGenerationManager`; without one, the store skips
// the steps that need it.
//
// Threading: main loop only.
//
//   auto hooks = std::make_shared<ImageGenerationHooks>();
//   services.imageGenerationManager = [hooks] { return hooks; };
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/models/imagegen/lumora_image_edit_conversation.h"
#include "app/models/imagegen/lumora_toast_message.h"
#include "platform/runtime/async_stream.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::chat {

using imagegen::LumoraImageEditConversation;
using imagegen::LumoraToastMessage;

struct ImageGenerationHooks {
  std::map<std::string, LumoraImageEditConversation> imageAssetIDToImageEditConversation;
  runtime::PassthroughSubject<std::string> imageAssetIDToImageEditConversationChangedFor;
  runtime::PassthroughSubject<std::optional<LumoraToastMessage>> showErrorMessage;
  runtime::PassthroughSubject<std::string> videoGenerationStreamingError;
  std::map<std::string, std::string> imageReferenceToRemoteVideo;
  // Adds one to the count of generated videos; nothing when empty.
  std::function<void()> incrementVideosGenerated;
  // Connects the image-feed websocket when it is not connected.
  std::function<void()> startConnectionIfNotConnected;
  // The chat image request: the image URLs generated for `prompt` under
  // `requestID`, as they arrive; the stream ends when the request is done.
  std::function<runtime::AsyncStream<std::string>(const std::string& prompt, const std::string& requestID)>
      chatImageRequest;
};

}  // namespace zorb::chat
