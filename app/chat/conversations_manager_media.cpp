// The conversation store's changes for the images and video of a streamed
// reply, and the personality text of a chat request.
#include <algorithm>
#include <charconv>

#include "app/chat/conversations_manager.h"
#include "app/models/message_changes.h"
#include "app/models/text_utils.h"
#include "platform/foundation/unicode_text.h"

namespace zorb::chat {

using models::GeneratedImage;
using models::Message;
using telemetry::LogLevel;
namespace changes = models::MessageChanges;

namespace {

// Matched exactly, including case, against both the model response's query type and the chunk's
// action type; either one is enough.
constexpr std::string_view kImageGenerationQueryType = "skerrin";

// The moderation phrases of a video answer, in the order they are tested.
constexpr std::string_view kModerationPhrases[] = {"inappropriate content", "self-harm",
                                                   "restricted subject matter", "unauthorized access",
                                                   "disallowed content", "moderated"};

// Whether the id is a placeholder's: a decimal integer that fits in 64 bits,
// with an optional leading sign.
bool isPlaceholderID(std::string_view id) {
  // from_chars does not accept a leading plus, so it is removed by hand. The second test is needed
  // because "+-5" would otherwise be read as -5.
  if (!id.empty() && id.front() == '+') {
    id.remove_prefix(1);
    if (id.empty() || id.front() == '-') return false;
  }
  if (id.empty()) return false;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), value);
  // Both conditions are needed: "12a" parses without an error but stops early, and
  // 9223372036854775808 is one too large for the type. "0", "-3" and "+7" pass.
  return ec == std::errc{} && end == id.data() + id.size();
}

// The text lowercased, without combining diacritical marks, for a
// containment test that ignores case and diacritics.
std::string folded(std::string_view text) {
  // Decomposing first splits an accented letter into its base letter and a separate mark: é
  // becomes e followed by CC 81, and dropping those two bytes leaves a plain e.
  const std::string decomposed = foundation::toNfd(text);
  std::string stripped;
  stripped.reserve(decomposed.size());
  for (std::size_t i = 0; i < decomposed.size(); ++i) {
    const auto lead = static_cast<unsigned char>(decomposed[i]);
    if (i + 1 < decomposed.size()) {
      const auto next = static_cast<unsigned char>(decomposed[i + 1]);
      // U+0300..U+036F: CC 80..CC BF and CD 80..CD AF.
      if ((lead == 0xCC && next >= 0x80 && next <= 0xBF) || (lead == 0xCD && next >= 0x80 && next <= 0xAF)) {
        // Skips the mark's second byte here, and the loop's own step moves past it. Neither CC nor
        // CD can be a continuation byte in UTF-8, so the test cannot match inside another
        // character.
        ++i;
        continue;
      }
    }
    stripped.push_back(decomposed[i]);
  }
  return foundation::lowercased(stripped);
}

bool announcesImageGeneration(const ResponseChunk& chunk) {
  return (chunk.modelResponse && chunk.modelResponse->queryType == kImageGenerationQueryType) ||
         (chunk.queryActionType && *chunk.queryActionType == kImageGenerationQueryType);
}

}  // namespace

// A positive attachment count wins even if the chunk does not announce image generation.
// Otherwise, with a default of 2, an announcing chunk gives 2 and any other gives 0; a count of
// zero or less is treated as absent.
std::int64_t ConversationsManager::imageCount(const ResponseChunk& chunk, std::int64_t defaultCount) {
  if (chunk.imageAttachmentCount && *chunk.imageAttachmentCount > 0) return *chunk.imageAttachmentCount;
  return announcesImageGeneration(chunk) ? defaultCount : 0;
}

// Returns a position instead of a pointer, so the caller can reach the message through its own,
// writable conversation. The first match wins.
std::optional<std::size_t> ConversationsManager::imageEditMessageIndex(const LumoraImageEditConversation& conversation,
                                                                       const std::string& messageLocalID) {
  for (std::size_t i = 0; i < conversation.messages.size(); ++i) {
    if (conversation.messages[i].messageLocalID == messageLocalID) return i;
  }
  return std::nullopt;
}

namespace {

// Sets the images of the asset's image-edit message for this reply and
// announces the asset; nothing without the manager, conversation or message.
void mirrorImages(const std::shared_ptr<ImageGenerationHooks>& manager, const std::optional<std::string>& assetID,
                  const std::string& messageLocalID, const std::vector<GeneratedImage>& images) {
  // The asset id and the manager are both optional, so callers can pass on what they have without
  // testing it first.
  if (!assetID || !manager) return;
  auto it = manager->imageAssetIDToImageEditConversation.find(*assetID);
  if (it == manager->imageAssetIDToImageEditConversation.end()) return;
  auto index = ConversationsManager::imageEditMessageIndex(it->second, messageLocalID);
  if (!index) return;
  // The images are written before the asset is announced, so a subscriber that looks up the
  // conversation on the signal finds the new ones.
  it->second.messages[*index].generatedImages = images;
  manager->imageAssetIDToImageEditConversationChangedFor.send(*assetID);
}

}  // namespace

// Fills the message with numbered placeholders before the real images arrive. All existing images
// are replaced, and a count of zero or less leaves the message with none.
void ConversationsManager::applyImageGenerationResponse(const std::string& conversationLocalID,
                                                        const std::string& messageLocalID,
                                                        const ResponseChunk& chunk, std::int64_t count,
                                                        const std::optional<std::string>& imageAssetID) {
  context_->assertOnLoop();
  std::vector<GeneratedImage> placeholders;
  for (std::int64_t i = 0; i < count; ++i) {
    GeneratedImage image;
    // The ids "0", "1" and so on are what isPlaceholderID recognises;
    // applyStreamingImageGenerationResponse relies on that to find the slots it may fill.
    image.id = std::to_string(i);
    image.progress = 0;
    placeholders.push_back(std::move(image));
  }
  // Left empty when the chunk does not announce image generation, so isSkerrin is set to true or
  // left as it is, but not cleared here.
  std::optional<bool> skerrin;
  if (announcesImageGeneration(chunk)) skerrin = true;
  // Set from inside the change, so it tells whether the message was found. Without it the
  // image-edit conversation could get placeholders for a message that was not edited.
  bool applied = false;
  list_->applyMessageChange(conversationLocalID, messageLocalID, changes::custom([&](Message& m) {
                       m.generatedImages = placeholders;
                       if (skerrin) m.isSkerrin = *skerrin;
                       applied = true;
                     }));
  if (applied) mirrorImages(context_->imageGenerationManager(), imageAssetID, messageLocalID, placeholders);
}

// Puts one streamed image into the message by trying three places: the entry with the same id,
// then the first placeholder, then the end of the list. With placeholders 0 and 1, image a takes
// slot 0, later updates of a stay there, b takes slot 1 and c is appended.
void ConversationsManager::applyStreamingImageGenerationResponse(const std::string& conversationLocalID,
                                                                 const std::string& messageLocalID,
                                                                 const ResponseChunk& chunk,
                                                                 const std::string& imageID,
                                                                 const std::optional<std::string>& imageAssetID) {
  context_->assertOnLoop();
  // A shared empty image stands in when the chunk has none, so the fields below need no test of
  // their own. It is static because streamed refers to it.
  static const ResponseChunk::StreamedImage kNoImage;
  const ResponseChunk::StreamedImage& streamed = chunk.streamedImage ? *chunk.streamedImage : kNoImage;
  GeneratedImage image;
  image.id = imageID;
  image.url = streamed.imageURL;
  // Progress arrives as a percentage and is kept as a fraction: 40 becomes 0.4, and no value
  // becomes 0.
  image.progress = streamed.progress ? static_cast<double>(*streamed.progress) / 100.0 : 0.0;
  image.moderated = streamed.moderated.value_or(false);
  if (streamed.imageIndex) image.index = *streamed.imageIndex;
  std::optional<std::vector<GeneratedImage>> images;
  list_->applyMessageChange(conversationLocalID, messageLocalID, changes::custom([&](Message& m) {
                       auto& list = m.generatedImages;
                       // The same id must be tried before the placeholders; otherwise a second
                       // update of an image would use up another slot and show the image twice.
                       auto at = std::find_if(list.begin(), list.end(),
                                              [&](const GeneratedImage& g) { return g.id == image.id; });
                       if (at == list.end()) {
                         at = std::find_if(list.begin(), list.end(),
                                           [](const GeneratedImage& g) { return isPlaceholderID(g.id); });
                       }
                       if (at == list.end()) {
                         list.push_back(image);
                       } else {
                         *at = image;
                       }
                       // Copies the full list after the edit, so the image-edit conversation
                       // receives the same images in the same order. It stays unset when the
                       // change did not run.
                       images = list;
                     }));
  if (images) mirrorImages(context_->imageGenerationManager(), imageAssetID, messageLocalID, *images);
}

// Reports the finished image as an event and leaves the message as it is; the image itself is
// placed by applyStreamingImageGenerationResponse.
void ConversationsManager::applyGeneratedImage(const std::string& conversationLocalID,
                                               const std::string& messageLocalID, const ResponseChunk& chunk) {
  context_->assertOnLoop();
  auto conversation = list_->conversation(conversationLocalID);
  // The pointer leads into the tree of the conversation held by the local above, which therefore
  // has to stay in scope as long as message is used.
  const Message* message = conversation ? conversation->messageTree.find(messageLocalID) : nullptr;
  if (!message) {
    context_->log("Edit failed for " + messageLocalID, LogLevel::error);
    return;
  }
  telemetry::AnalyticsProperties properties;
  // The prompt is left out of the event when there is no request or its text is empty, while
  // image_url is sent in either case.
  if (message->sentAddResponseRequest && !message->sentAddResponseRequest->message.empty()) {
    properties["prompt"] = message->sentAddResponseRequest->message;
  }
  properties["image_url"] = chunk.streamedImage ? chunk.streamedImage->imageURL : std::string();
  context_->logEvent("chat_lumora_image_generated", std::nullopt, properties, telemetry::allTrackers());
}

// Keeps the order the user already saw when a message is rebuilt. Images are paired by URL because
// their ids may differ between the two; the returned entries are the rebuilt ones.
std::vector<GeneratedImage> ConversationsManager::imagesOrdered(const Message& replaced, const Message& rebuilt) {
  std::vector<GeneratedImage> ordered;
  for (const auto& old : replaced.generatedImages) {
    if (!old.url) continue;
    auto match = std::find_if(rebuilt.generatedImages.begin(), rebuilt.generatedImages.end(),
                              [&](const GeneratedImage& g) { return g.url == old.url; });
    if (match != rebuilt.generatedImages.end()) ordered.push_back(*match);
  }
  // The old order is used just when it has as many images as the rebuilt message. Old u2, u1 with
  // rebuilt u1, u2 gives u2, u1; with a further u3 in the rebuilt message the counts are 2 and 3,
  // and the rebuilt order stands.
  return ordered.size() == rebuilt.generatedImages.size() ? ordered : rebuilt.generatedImages;
}

// A configured text of nothing but whitespace counts as unset and gives way to the built-in one.
// Trimming is for the test alone; a usable text is returned as configured.
std::string ConversationsManager::videoModeratedText() const {
  std::string text = context_->configText("lumora", "ios_lumora_video_moderated_text", "");
  if (models::trimmedWhitespaceAndNewlines(text).empty()) text = "Video moderated";
  return text;
}

// Sorts the finished reply into three outcomes: a satisfaction point when it was no video request
// or the video was made, nothing for an audio request, and otherwise a failure with an event, a
// toast and signals for the waiting video.
void ConversationsManager::applyVideoGenerationResponse(const std::string& conversationLocalID,
                                                        const std::string& messageLocalID,
                                                        const ResponseChunk& chunk,
                                                        const std::optional<std::string>& videoID,
                                                        const std::optional<std::string>& videoImageAssetID) {
  context_->assertOnLoop();
  auto conversation = list_->conversation(conversationLocalID);
  const Message* message = conversation ? conversation->messageTree.find(messageLocalID) : nullptr;
  if (!message) {
    context_->log("Edit failed for " + messageLocalID, LogLevel::error);
    return;
  }
  const auto addPoint = [this] {
    if (context_->services().addUserSatisfactionPoints) context_->services().addUserSatisfactionPoints(1);
  };
  const auto& request = message->sentAddResponseRequest;
  if (!request) return addPoint();
  // The request's tool overrides tell what was asked for. Audio is looked at just when video is
  // off, so a request with both on is handled as video.
  if (!models::isVideoGenerationOn(request->toolOverrides)) {
    if (models::isAudioGenerationOn(request->toolOverrides)) return;
    return addPoint();
  }
  const std::string text = chunk.modelResponse ? chunk.modelResponse->message : std::string();
  // Success is recognised by this phrase in the reply's text, with exact case. An absent model
  // response gives an empty text and so goes on to the failure path.
  if (text.find("I generated a video") != std::string::npos) return addPoint();

  // The phrases are in lower case without accents, so the text must be folded before it is
  // searched. The events and the toast details still use the original text.
  const std::string foldedText = folded(text);
  const bool moderated = std::any_of(std::begin(kModerationPhrases), std::end(kModerationPhrases),
                                     [&](std::string_view phrase) { return foldedText.find(phrase) != std::string::npos; });
  const auto manager = context_->imageGenerationManager();
  LumoraToastMessage toast;
  if (moderated) {
    context_->logEvent("image_feed_video_generation_moderated", std::nullopt, telemetry::AnalyticsProperties{{"message", text}},
             telemetry::allTrackers());
    toast.message = videoModeratedText();
  } else {
    context_->logEvent("image_feed_video_gen_other_error", std::nullopt, telemetry::AnalyticsProperties{{"message", text}},
             telemetry::allTrackers());
    toast.message = "Video generation error";
    // The raw reply text goes into the toast just behind this gate; everyone else sees the short
    // message alone.
    if (context_->checkGate("is_orda_internal")) toast.videoGenerationErrorDetails = text;
  }
  if (manager) manager->showErrorMessage.send(toast);
  // A video id is needed to tell which video failed, so without one the toast is the only thing
  // shown. The progress of 100 is announced even when there is no manager, so listeners on that
  // channel do not keep waiting.
  if (videoID) {
    if (manager) manager->videoGenerationStreamingError.send(*videoID);
    channels_->announceVideoProgress(VideoProgress{*videoID, videoImageAssetID, 100});
  }
}

// The selected companion's prompt comes first, then the user's own personality if customizing is
// on. A companion that yields no prompt falls through to the second choice instead of ending the
// search.
std::optional<std::string> ConversationsManager::customPersonalityForRequest() const {
  const auto companion = list_->selectedCompanionID().value();
  const auto& services = context_->services();
  if (companion && services.companionSystemPrompt) {
    if (auto prompt = services.companionSystemPrompt(*companion)) return prompt;
  }
  // The services hooks are optional, so each is tested before it is called; the prompt hook is not
  // called while customizing is off.
  if (services.isCustomizeEnabled && services.isCustomizeEnabled() && services.activePersonalityPrompt) {
    return services.activePersonalityPrompt();
  }
  return std::nullopt;
}

}  // namespace zorb::chat
