// LumoraFeedFrames: the text frames the app writes to the image-feed
// socket, each one realtime event envelope as JSON:
//   {"type":"conversation.item.create","timestamp":<ms>,
//    "item":{"type":"message","content":[{"type":...,"text":...,
//            "requestId":...,"properties":{...}}]}}
// with absent members left out. Typed prompts are "input_text", requests for
// more pictures "input_scroll", the settings update "update_session" and a
// feed reset "reset".
//
// Mature content is allowed only when the user's setting is on and the
// user's birth year is known and at least 18 years back: an unknown age does
// not meet the minimum.
//
// Pure functions; any thread.
//
//   auto frame = LumoraFeedFrames::prompt(FeedContentType::text, prompt, requestID, false, settings, nowMs);
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/models/imagegen/lumora_prompt.h"

namespace zorb::imagegen {

enum class FeedContentType { text, scroll, update, reset };

// The user's stored settings the frames carry; `available` false when there
// are no user settings (then both switches are sent false).
struct FeedUserSettings {
  bool available = false;
  bool enableNSFWVoice = true;
  bool enableKidsMode = false;
  std::optional<std::int64_t> birthYear;
  std::int64_t currentYear = 0;
};

class LumoraFeedFrames {
 public:
  static constexpr std::int64_t kMinimumNsfwAge = 18;

  // "input_text" or "input_scroll" for `prompt` under `requestID`.
  static std::string prompt(FeedContentType type, const LumoraPrompt& prompt, const std::string& requestID,
                            bool isInitial, const FeedUserSettings& settings, std::int64_t timestampMs);
  // "update_session" with the feed's row count and its last prompt.
  static std::string update(std::int64_t sectionCount, const LumoraPrompt& lastPrompt,
                            const FeedUserSettings& settings, std::int64_t timestampMs);
  // "reset", without text, request id or properties.
  static std::string reset(std::int64_t timestampMs);

  static bool enableNsfw(const FeedUserSettings& settings);
};

}  // namespace zorb::imagegen
