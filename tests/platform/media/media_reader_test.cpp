#include <gtest/gtest.h>

#include "platform/media/media_reader.h"

namespace zorb::media {
namespace {

TEST(MediaDescriptionTest, NamesTheStreamsAndTheLength) {
  const struct {
    MediaInfo info;
    const char* text;
  } cases[] = {
      {{.container = "mov,mp4,m4a,3gp,3g2,mj2", .hasVideo = true, .width = 128, .height = 96, .videoCodec = "h264",
        .hasAudio = true, .audioSampleRate = 44100, .audioCodec = "aac", .durationSeconds = 2.004},
       "mov,mp4,m4a,3gp,3g2,mj2, video 128x96 h264, audio aac 44100 Hz, 2.00 s"},
      {{.container = "png_pipe", .hasVideo = true, .width = 780, .height = 1688, .videoCodec = "png"},
       "png_pipe, video 780x1688 png, no audio, 0.00 s"},
      {{.container = "flac", .hasAudio = true, .audioSampleRate = 24000, .audioCodec = "flac", .durationSeconds = 1.5},
       "flac, audio flac 24000 Hz, 1.50 s"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.info), c.text);
}

}  // namespace
}  // namespace zorb::media
