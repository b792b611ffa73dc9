// Which chat turns make media, and what a video turn's stream and media are.
#include "tools/devbackend/generation_turns.h"

#include <gtest/gtest.h>

#include "api/schema/message_json.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/media/media_reader.h"

namespace zorb::devbackend {
namespace {

// Builds a request from JSON text. An empty string leaves the field unset, which differs from
// setting an empty message, because the mutable_ accessors create the field. Bad JSON is reported
// with EXPECT, since ASSERT can't be used in a function that returns a value.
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
  // A tool flag counts only when true, and imageGen also needs an imageEditModel in the model map;
  // another key there, such as videoGenSource, is not enough.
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

// The source must be a string at modelConfigOverride.modelMap.videoGenSource. A number there, a
// modelMap that isn't an object, or the key one level too high all give no source rather than an
// error.
TEST(GenerationTurnsTest, TheVideoSourceIsTheModelMapsStringOnly) {
  static const struct {
    const char* metadata;
    std::optional<std::string> source;
  } cases[] = {
      {"", std::nullopt},
      {R"({"modelConfigOverride":{"modelMap":{"videoGenSource":"zorb_ios_photos"}}})", "zorb_ios_photos"},
      {R"({"modelConfigOverride":{"modelMap":{"videoGenSource":3}}})", std::nullopt},
      {R"({"modelConfigOverride":{"modelMap":"videoGenSource"}})", std::nullopt},
      {R"({"modelConfigOverride":{"videoGenSource":"feed"}})", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GenerationTurns::videoSourceOf(request(R"({"videoGen":true})", c.metadata)), c.source) << c.metadata;
  }
}

TEST(GenerationTurnsTest, AVideoTurnStreamsProgressThenTheVideoAndCanBeReplayed) {
  GenerationTurns turns;
  // The prompt holds the source picture's address, then a mode option; the checks below expect
  // them split into image_reference and mode. Nothing connects to mediaBaseURL, which only serves
  // as the start of the media addresses.
  Turn turn{.conversationId = "c1", .prompt = "https://img.example/a.png  --mode=fun", .userResponseId = "r1-user",
            .modelResponseId = "r1-model", .model = "zorb-3", .mediaBaseURL = "http://127.0.0.1:1"};
  auto r = request(R"({"videoGen":true})");
  r.set_message(turn.prompt);
  const auto chunks = turns.chunks(GenerationTurns::Kind::video, turn, r, {});
  // Stops the test before front() and back() could be called on an empty list.
  ASSERT_GE(chunks.size(), 5u);
  EXPECT_TRUE(chunks.front().has_user_response());
  EXPECT_TRUE(chunks.back().has_model_response());
  std::vector<int> progress;
  std::optional<zorb_api::StreamingVideoGenerationResponse> last;
  for (const auto& c : chunks) {
    if (!c.has_streaming_video_generation_response()) continue;
    // A copy, so after the loop last holds the final progress step, the one that must carry the
    // video address.
    last = c.streaming_video_generation_response();
    progress.push_back(last->progress());
    EXPECT_EQ(last->image_reference(), "https://img.example/a.png");
  }
  EXPECT_EQ(progress, (std::vector<int>{10, 40, 70, 100}));
  ASSERT_TRUE(last && last->has_video_url());
  EXPECT_EQ(last->mode(), "fun");
  EXPECT_TRUE(last->video_url().ends_with("/generated_video.mp4"));
  EXPECT_EQ(last->audio_urls_size(), 1);  // no speech text: the tone only
  // Replays are found by the model response's id; an id that never had a turn gives nothing. The
  // first check guards the dereference after it.
  ASSERT_TRUE(turns.replay("r1-model"));
  EXPECT_EQ(turns.replay("r1-model")->size(), chunks.size());
  EXPECT_FALSE(turns.replay("r2-model"));
}

// The probe of stored media, through a file.
media::MediaInfo probe(const std::string& bytes, const std::string& name) {
  // The process id keeps test programs running at the same time from sharing a file.
  const auto path = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name);
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // reader opens the file.
  std::ofstream(path, std::ios::binary) << bytes;
  auto reader = media::MediaReader::open(path);
  // Removed before the result is checked, so a failed open leaves no file behind. An open reader
  // can still use it, as POSIX keeps the data until the last handle closes.
  std::filesystem::remove(path);
  EXPECT_TRUE(reader.ok()) << name;
  // When the bytes can't be read, the caller gets default values and its own checks carry on.
  return reader ? (*reader)->info() : media::MediaInfo{};
}

TEST(GenerationTurnsTest, MarkersGiveTheVideoItsOwnSoundMoreTracksAndAModeratedEdit) {
  GenerationTurns turns;
  struct Case {
    const char* text;
    bool ownSound;
    int tracks;
    // Markers planned for the turn, not in its text.
    const char* planned = "";
  };
  // A request for 9 tracks is held to 4. The last case has no markers in its text, so its sound
  // and second track can come only from the planned ones.
  const Case cases[] = {{"https://img.example/a.png  --mode=normal", false, 1},
                        {"https://img.example/a.png [video:sound] --mode=normal", true, 1},
                        {"https://img.example/a.png [video:tracks=3] --mode=normal", false, 3},
                        {"https://img.example/a.png [video:tracks=9] --mode=normal", false, 4},
                        {"https://img.example/a.png --mode=normal", true, 2, "[video:sound] [video:tracks=2]"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // One GenerationTurns serves all the cases, so each turn needs its own id (v1, v2 and so on),
    // which also names the probed files.
    const std::string id = "v" + std::to_string(++n);
    Turn turn{.conversationId = "c1", .prompt = c.text, .userResponseId = id + "-user", .modelResponseId = id,
              .model = "zorb-3", .mediaBaseURL = "http://127.0.0.1:1"};
    turn.markers = c.planned;
    auto r = request(R"({"videoGen":true})");
    r.set_message(c.text);
    const auto chunks = turns.chunks(GenerationTurns::Kind::video, turn, r, {});
    // The list ends with the model response, so the finished video is the chunk before it.
    const auto& done = chunks[chunks.size() - 2].streaming_video_generation_response();
    ASSERT_EQ(done.audio_urls_size(), c.tracks);
    // media() takes the part of the address after this prefix, so the tests strip it from the
    // video and audio addresses alike.
    const std::string prefix = "http://127.0.0.1:1/lumora/generated/";
    const auto video = turns.media(done.video_url().substr(prefix.size()));
    ASSERT_TRUE(video);
    const media::MediaInfo info = probe(*video, id + ".mp4");
    EXPECT_TRUE(info.hasVideo);
    // Sound inside the video file is separate from the audio tracks: the first case has one track
    // and still a silent video.
    EXPECT_EQ(info.hasAudio, c.ownSound);
    // Later tracks last longer than the two-second video.
    const auto last = turns.media(done.audio_urls(c.tracks - 1).substr(prefix.size()));
    ASSERT_TRUE(last);
    // The first track lasts 1.5 seconds and each later one half a second more, so the third lasts
    // 2.5 and the fourth 3.0.
    EXPECT_NEAR(probe(*last, id + ".flac").durationSeconds, 1.5 + 0.5 * (c.tracks - 1), 0.05);
  }

  Turn edit{.conversationId = "c2", .prompt = "make it snow [edit:moderated]", .userResponseId = "e-user",
            .modelResponseId = "e1", .model = "zorb-3", .mediaBaseURL = "http://127.0.0.1:1"};
  auto r = request(R"({"imageGen":true})", R"({"modelConfigOverride":{"modelMap":{"imageEditModel":"lumora"}}})");
  r.set_message(edit.prompt);
  std::vector<std::string> images;
  for (const auto& c : turns.chunks(GenerationTurns::Kind::imageEdit, edit, r, {})) {
    if (!c.has_streaming_image_generation_response()) continue;
    const auto& i = c.streaming_image_generation_response();
    // Flattens a chunk to text such as "0@50 url": image index, progress, then whether it is
    // moderated and whether it has an address.
    images.push_back(std::to_string(i.image_index()) + "@" + std::to_string(i.progress()) +
                     (i.moderated() ? " moderated" : "") + (i.image_url().empty() ? "" : " url"));
  }
  // The first image has an address at both steps. The moderated one never gets an address, and its
  // flag appears only at 100.
  EXPECT_EQ(images, (std::vector<std::string>{"0@50 url", "0@100 url", "1@10", "1@60", "1@100 moderated"}));
}

}  // namespace
}  // namespace zorb::devbackend
