/*
 * Builds the JSON text of outgoing frames. The prompt and update frames copy the prompt's own
 * properties field by field into a new set, add the feed's state and the user's switches, and pass
 * the encoded content to one shared envelope; a reset passes just its type. Settings and timestamp
 * come from the caller, so nothing here reads a clock or stored state.
 */
#include "app/imagegen/engine/lumora_feed_frames.h"

#include "platform/foundation/json_coding.h"
#include "platform/foundation/json_encoder.h"
#include "platform/foundation/json_text.h"

namespace zorb::imagegen {

namespace {

using foundation::Json;

const char* contentTypeName(FeedContentType type) {
  switch (type) {
    case FeedContentType::text:
      return "input_text";
    case FeedContentType::scroll:
      return "input_scroll";
    case FeedContentType::update:
      return "update_session";
    case FeedContentType::reset:
      return "reset";
  }
  return "reset";
}

std::string envelope(Json content, std::int64_t timestampMs) {
  Json event = Json::object();
  event["type"] = "conversation.item.create";
  Json item = Json::object();
  item["type"] = "message";
  // The content is moved into an array of one, as the envelope carries a list of parts.
  item["content"] = Json::array({std::move(content)});
  event["item"] = std::move(item);
  event["timestamp"] = timestampMs;
  return foundation::printedJson(event);
}

// If encoding fails, the frame still goes out, with an empty properties object.
Json propertiesJson(const LumoraProperties& properties) {
  auto json = foundation::JsonEncoder().encodeToJson(properties);
  return json ? std::move(*json) : Json::object();
}

}  // namespace

// Each missing fact refuses. With a current year of 2024, a birth year of 2006 gives 18 and
// passes, while 2007 gives 17 and does not. Since enableNSFWVoice starts out true, it says nothing
// by itself about a user without settings.
bool LumoraFeedFrames::enableNsfw(const FeedUserSettings& settings) {
  if (!settings.available || !settings.enableNSFWVoice || !settings.birthYear) return false;
  return settings.currentYear - *settings.birthYear >= kMinimumNsfwAge;
}

std::string LumoraFeedFrames::prompt(FeedContentType type, const LumoraPrompt& prompt, const std::string& requestID,
                                     bool isInitial, const FeedUserSettings& settings, std::int64_t timestampMs) {
  const LumoraProperties own = prompt.properties.value_or(LumoraProperties{});
  // The two user switches are worked out afresh from the settings, not taken from the prompt, so
  // an old prompt cannot bring back an earlier permission.
  LumoraProperties properties{.flags = own.flags,
                              .imageReference = own.imageReference,
                              .isImageEdit = own.isImageEdit,
                              .skipUpsampler = own.skipUpsampler,
                              .isInitial = isInitial,
                              .sectionCount = 0,
                              .imageModelName = "image_fast",
                              .lastPrompt = own.lastPrompt,
                              .enableNsfw = enableNsfw(settings),
                              .isKidsMode = settings.available && settings.enableKidsMode};
  Json content = Json::object();
  content["type"] = contentTypeName(type);
  content["text"] = prompt.prompt;
  content["requestId"] = requestID;
  content["properties"] = propertiesJson(properties);
  return envelope(std::move(content), timestampMs);
}

std::string LumoraFeedFrames::update(std::int64_t sectionCount, const LumoraPrompt& lastPrompt,
                                     const FeedUserSettings& settings, std::int64_t timestampMs) {
  const LumoraProperties own = lastPrompt.properties.value_or(LumoraProperties{});
  // Here lastPrompt is the text of the prompt itself, whereas a prompt frame passes on the
  // lastPrompt stored in its properties. Members not named keep their defaults.
  LumoraProperties properties{.flags = own.flags,
                              .imageReference = own.imageReference,
                              .isImageEdit = own.isImageEdit,
                              .sectionCount = sectionCount,
                              .lastPrompt = lastPrompt.prompt,
                              .enableNsfw = enableNsfw(settings),
                              .isKidsMode = settings.available && settings.enableKidsMode};
  Json content = Json::object();
  content["type"] = contentTypeName(FeedContentType::update);
  content["properties"] = propertiesJson(properties);
  return envelope(std::move(content), timestampMs);
}

std::string LumoraFeedFrames::reset(std::int64_t timestampMs) {
  Json content = Json::object();
  content["type"] = contentTypeName(FeedContentType::reset);
  return envelope(std::move(content), timestampMs);
}

}  // namespace zorb::imagegen
