/*
 * Checks the JSON text that the client writes to the feed: prompt, settings update and reset
 * frames, and the age rule behind the mature content flag. Each frame is built from literal
 * inputs, including the timestamp and the current year, so the results do not depend on the day of
 * the run. Frames are parsed before they are compared, which makes key order and spacing
 * irrelevant while a missing or extra key still fails.
 */
#include "app/imagegen/engine/lumora_feed_frames.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/json_text.h"

namespace zorb::imagegen {
namespace {

using nlohmann::json;

// A frame's text read back as JSON.
json parsed(const std::string& text) { return foundation::parsePlainJsonOrDiscarded(text); }

// Aged 36 by these years, so well past the limit; other tests copy it and change one setting.
const FeedUserSettings kAdult{.available = true, .enableNSFWVoice = true, .birthYear = 1990, .currentYear = 2026};

// The first prompt sets the optional properties, and the second shows what remains when they are
// absent.
TEST(LumoraFeedFramesTest, PromptFramesAsJson) {
  auto prompt = LumoraPrompt::makeEmpty();
  prompt.prompt = "a red kite";
  prompt.properties->flags = {{"style", "ink"}};
  prompt.properties->imageReference = "https://a/ref.png";
  prompt.properties->lastPrompt = "before";
  auto frame = parsed(LumoraFeedFrames::prompt(FeedContentType::scroll, prompt, "req-1", true, kAdult, 1234));
  EXPECT_EQ(frame, parsed(R"({
    "type":"conversation.item.create","timestamp":1234,
    "item":{"type":"message","content":[{"type":"input_scroll","text":"a red kite","requestId":"req-1",
      "properties":{"flags":{"style":"ink"},"image_reference":"https://a/ref.png","is_image_edit":false,
        "skip_upsampler":false,"is_initial":true,"section_count":0,"image_model_name":"image_fast",
        "last_prompt":"before","enable_nsfw":true,"is_kids_mode":false}}]}})"));

  // Built without makeEmpty() and with no properties set. The frame still carries a full set of
  // defaults, but leaves out `image_reference` and `last_prompt` instead of sending null.
  LumoraPrompt bare;
  bare.prompt = "x";
  auto text = parsed(LumoraFeedFrames::prompt(FeedContentType::text, bare, "r", false, {}, 1));
  const auto& content = text["item"]["content"][0];
  EXPECT_EQ(content["type"], "input_text");
  EXPECT_EQ(content["properties"], parsed(R"({"flags":{},"is_image_edit":false,"skip_upsampler":false,
      "is_initial":false,"section_count":0,"image_model_name":"image_fast","enable_nsfw":false,"is_kids_mode":false})"));
}

TEST(LumoraFeedFramesTest, UpdateAndResetFrames) {
  auto last = LumoraPrompt::makeEmpty();
  last.prompt = "dunes";
  last.properties->isImageEdit = true;
  FeedUserSettings kid = kAdult;
  kid.enableKidsMode = true;
  // The prompt's own text goes out as `last_prompt` and the first argument as `section_count`.
  // Unlike a prompt frame, an update names no image model.
  auto update = parsed(LumoraFeedFrames::update(7, last, kid, 5));
  EXPECT_EQ(update["item"]["content"][0], parsed(R"({"type":"update_session","properties":{
      "flags":{},"is_image_edit":true,"skip_upsampler":false,"is_initial":false,"section_count":7,
      "last_prompt":"dunes","enable_nsfw":true,"is_kids_mode":true}})"));
  EXPECT_EQ(parsed(LumoraFeedFrames::reset(9)),
            parsed(R"({"type":"conversation.item.create","timestamp":9,
                            "item":{"type":"message","content":[{"type":"reset"}]}})"));
}

// Age is the difference of the years: 2026 - 2008 = 18 passes and 2026 - 2009 = 17 does not. The
// setting, the availability of settings and a known birth year are each required, and every
// refused row breaks just one of these conditions.
TEST(LumoraFeedFramesTest, MatureContentNeedsAKnownAdultAge) {
  static const struct {
    const char* name;
    FeedUserSettings settings;
    bool enabled;
  } cases[] = {
      {"adult", kAdult, true},
      {"exactly eighteen", {.available = true, .enableNSFWVoice = true, .birthYear = 2008, .currentYear = 2026}, true},
      {"seventeen", {.available = true, .enableNSFWVoice = true, .birthYear = 2009, .currentYear = 2026}, false},
      {"unknown age", {.available = true, .enableNSFWVoice = true, .currentYear = 2026}, false},
      {"setting off", {.available = true, .enableNSFWVoice = false, .birthYear = 1990, .currentYear = 2026}, false},
      {"no settings", {.available = false, .enableNSFWVoice = true, .birthYear = 1990, .currentYear = 2026}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(LumoraFeedFrames::enableNsfw(c.settings), c.enabled) << c.name;
}

}  // namespace
}  // namespace zorb::imagegen
