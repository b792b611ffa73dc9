// LightboxGenerationServices: what a lightbox uses of the image engine to
// make new media: a video of the shown item, the upload of a photo, the
// feed's connection, the addresses the generation streams its files under
// and the engine's tables of what it made. The upload retry, the video
// generation and the streamed results of the lightbox use it.
//
// An absent function does nothing; queries answer empty or false.
//
// Values only, held in `LightboxServices`; the functions are called on the
// main loop.
//
//   services.generation.makeVideo = [turns](const LumoraImage& item, auto mode, auto source) {
//     turns.makeVideo(item, "", mode, source);
//   };
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/imagegen/feed/lumora_image_upload.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/task.h"

namespace zorb::imagegen {

struct LightboxGenerationServices {
  // Starts a video of the item (`LumoraGenerationTurns::makeVideo`).
  std::function<void(const LumoraImage&, const std::optional<std::string>& mode, const std::string& source)> makeVideo;
  // The conversation generating the video of an image URL, if one is kept.
  std::function<std::optional<std::string>(const std::string& imageURL)> videoGenConversationID;
  // Cancels the reply still being written in that conversation.
  std::function<runtime::Task<void>(std::string conversationID)> cancelVideoConversation;
  // The upload of picture bytes, raced against its time limit.
  std::function<runtime::Task<LumoraImageUpload::Outcome>(std::string jpeg)> upload;
  // Base of the paths streamed by the generation (no trailing slash needed).
  std::function<std::string()> assetsServer;
  // Base of uploaded pictures (ends in a slash).
  std::function<std::string()> uploadAssetsServer;
  std::function<bool()> isConnected;
  // Runs `connected` once, at the next time the image feed is connected
  // (after the present state); the subscription ends early when dropped.
  std::function<runtime::Cancellable(std::function<void()> connected)> onNextConnection;
  std::function<void()> startConnectionIfNotConnected;
  // Image URL to the generated sound tracks received for it.
  std::function<std::map<std::string, std::vector<std::string>>&()> imageURLToGeneratedAudioURLs;
  std::function<std::map<std::string, LumoraImage>&()> photoAssetIDToLumoraImage;
};

}  // namespace zorb::imagegen
