// Which chat turns make media, and what a video turn's stream and media are.
#include "tools/devbackend/generation_turns.h"

#include <gtest/gtest.h>

#include "api/schema/message_json.h"

namespace zorb::devbackend {
namespace {

zorb_api::AddResponseRequest request(const std::string& tools, const std::string& metadata = "") {
  zorb_api::AddResponseRequest r;
  if (!tools.empty()) {
    EXPECT_TRUE(api::messageFromJson(tools, *r.mutable_tool_overrides()));
  }
  if (!metadata.empty()) {
    EXPECT_TRUE(api::messageFromJson(metadata, *r.mutable_metadata()));
  }
  return r;
}

TEST(GenerationTurnsTest, TheToolOverridesAndTheEditModelDecideTheKind) {
  using Kind = GenerationTurns::Kind;
  const std::string edit = R"({"modelConfigOverride":{"modelMap":{"imageEditModel":"lumora"}}})";
  struct Case {
    std::string tools;
    std::string metadata;
    std::optional<Kind> kind;
  };
  const Case cases[] = {
      {"", "", std::nullopt},
      {R"({"videoGen":true})", "", Kind::video},
      {R"({"audioGen":true})", "", Kind::audio},
      {R"({"imageGen":true})", edit, Kind::imageEdit},
      // An ordinary picture request is a chat turn.
      {R"({"imageGen":true})", "", std::nullopt},
      {R"({"imageGen":true})", R"({"modelConfigOverride":{"modelMap":{"videoGenSource":"feed"}}})", std::nullopt},
      {R"({"videoGen":false})", "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GenerationTurns::kindOf(request(c.tools, c.metadata)), c.kind) << c.tools << " " << c.metadata;
  }
}

TEST(GenerationTurnsTest, AVideoTurnStreamsProgressThenTheVideoAndCanBeReplayed) {
  GenerationTurns turns;
  Turn turn{.conversationId = "c1", .prompt = "https://img.example/a.png  --mode=fun", .userResponseId = "r1-user",
            .modelResponseId = "r1-model", .model = "zorb-3", .mediaBaseURL = "http://127.0.0.1:1"};
  auto r = request(R"({"videoGen":true})");
  r.set_message(turn.prompt);
  const auto chunks = turns.chunks(GenerationTurns::Kind::video, turn, r, {});
  ASSERT_GE(chunks.size(), 5u);
  EXPECT_TRUE(chunks.front().has_user_response());
  EXPECT_TRUE(chunks.back().has_model_response());
  std::vector<int> progress;
  std::optional<zorb_api::StreamingVideoGenerationResponse> last;
  for (const auto& c : chunks) {
    if (!c.has_streaming_video_generation_response()) continue;
    last = c.streaming_video_generation_response();
    progress.push_back(last->progress());
    EXPECT_EQ(last->image_reference(), "https://img.example/a.png");
  }
  EXPECT_EQ(progress, (std::vector<int>{10, 40, 70, 100}));
  ASSERT_TRUE(last && last->has_video_url());
  EXPECT_EQ(last->mode(), "fun");
  EXPECT_TRUE(last->video_url().ends_with("/generated_video.mp4"));
  EXPECT_EQ(last->audio_urls_size(), 1);  // no speech text: the tone only
  ASSERT_TRUE(turns.replay("r1-model"));
  EXPECT_EQ(turns.replay("r1-model")->size(), chunks.size());
  EXPECT_FALSE(turns.replay("r2-model"));
}

}  // namespace
}  // namespace zorb::devbackend
