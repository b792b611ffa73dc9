// Video frames decoded one at a time from real files written by the MPEG-4
// writer: each fitted into the box asked for and never enlarged, earlier
// frames passed over, the end and a rewind, in the byte order asked for; files that hold no pictures;
// and, ahead of playback on the decoder's own thread, a queue that never
// holds more than it may, the box changed on the way, a rewind, and a
// decoder dropped while it works.
#include "platform/media/video_frame_stream.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/media/buffered_video_frames.h"
#include "platform/media/mp4_writer.h"

namespace zorb::media {
namespace {

namespace fs = std::filesystem;

// Waits, on the wall clock, for what the decoder thread does.
bool waitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class VideoFrameStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("frame-stream-test-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // `frames` frames of 320 × 180 at 30 a second, frame i grey i × 8.
  fs::path writeClip(const std::string& name, int frames) {
    const fs::path path = folder_ / name;
    auto writer = Mp4Writer::create({.path = path, .width = 320, .height = 180, .frameRate = 30});
    EXPECT_TRUE(writer.ok());
    for (int i = 0; i < frames; ++i) {
      std::vector<std::uint8_t> bgra(320 * 180 * 4, static_cast<std::uint8_t>(i * 8));
      EXPECT_TRUE((*writer)->writeFrame(bgra.data(), 320 * 4, i).ok());
    }
    EXPECT_TRUE((*writer)->finish().ok());
    return path;
  }

  fs::path folder_;
};

TEST_F(VideoFrameStreamTest, FramesComeInOrderFittedIntoTheBoxAndNeverEnlarged) {
  auto stream = VideoFrameStream::open(writeClip("clip.mp4", 10));
  ASSERT_TRUE(stream) << stream.error().message();
  EXPECT_EQ((*stream)->info().width, 320);
  EXPECT_EQ((*stream)->info().height, 180);
  const struct {
    const char* name;
    VideoFrameStream::Request request;
    int width, height;
    double time;
  } cases[] = {
      {"the file's own size", {}, 320, 180, 0},
      {"fitted by the width", {.maxWidth = 160, .maxHeight = 160}, 160, 90, 1 / 30.0},
      {"fitted by the height", {.maxWidth = 1000, .maxHeight = 45}, 80, 45, 2 / 30.0},
      {"never enlarged", {.maxWidth = 1280, .maxHeight = 720}, 320, 180, 3 / 30.0},
      {"earlier frames passed over", {.maxWidth = 32, .notBefore = 7 / 30.0}, 32, 18, 7 / 30.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto frame = (*stream)->next(c.request);
    ASSERT_TRUE(frame) << frame.error().message();
    ASSERT_TRUE(*frame);
    EXPECT_EQ((*frame)->width, c.width);
    EXPECT_EQ((*frame)->height, c.height);
    EXPECT_EQ((*frame)->bgra.size(), static_cast<std::size_t>(c.width) * c.height * 4);
    EXPECT_NEAR((*frame)->time, c.time, 1e-3);
  }
  ASSERT_TRUE((*stream)->next({}).value());
  ASSERT_TRUE((*stream)->next({}).value());
  auto end = (*stream)->next({});
  ASSERT_TRUE(end);
  EXPECT_FALSE(*end) << "ten frames, then the end";

  ASSERT_TRUE((*stream)->rewind());
  auto first = (*stream)->next({.maxWidth = 16});
  ASSERT_TRUE(first && *first);
  EXPECT_EQ((*first)->time, 0);
  EXPECT_EQ((*first)->bgra[0], 0) << "the first frame's grey";
}

// A generated clip's shape: a 128-pixel square with a sound track. Its
// pictures come one by one, all of them and in order, while the sound
// track, never read, is still named with its rate and length.
TEST_F(VideoFrameStreamTest, AClipWithSoundGivesEveryPictureAndNamesItsSound) {
  const fs::path path = folder_ / "with-sound.mp4";
  {
    auto writer = Mp4Writer::create({.path = path, .width = 128, .height = 128, .frameRate = 12, .audioSampleRate = 44100});
    ASSERT_TRUE(writer.ok());
    std::vector<float> hum(44100 * 2);
    for (std::size_t i = 0; i < hum.size(); ++i) hum[i] = i % 100 < 50 ? 0.2f : -0.2f;
    ASSERT_TRUE((*writer)->writeAudio(hum).ok());
    for (int i = 0; i < 24; ++i) {
      std::vector<std::uint8_t> bgra(128 * 128 * 4, static_cast<std::uint8_t>(i * 10));
      ASSERT_TRUE((*writer)->writeFrame(bgra.data(), 128 * 4, i).ok());
    }
    ASSERT_TRUE((*writer)->finish().ok());
  }
  auto stream = VideoFrameStream::open(path);
  ASSERT_TRUE(stream) << stream.error().message();
  const MediaInfo& info = (*stream)->info();
  EXPECT_TRUE(info.hasAudio);
  EXPECT_EQ(info.audioCodec, "aac");
  EXPECT_EQ(info.audioSampleRate, 44100);
  EXPECT_NEAR(info.audioDurationSeconds, 2.0, 0.05);
  EXPECT_NEAR(info.durationSeconds, 2.0, 0.1);
  EXPECT_NEAR(info.frameRate, 12, 1e-6);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "from the start" : "after a rewind");
    for (int i = 0; i < 24; ++i) {
      auto frame = (*stream)->next({});
      ASSERT_TRUE(frame && *frame) << "frame " << i;
      EXPECT_NEAR((*frame)->time, i / 12.0, 1e-3);
      EXPECT_NEAR((*frame)->bgra[0], i * 10, 3) << "frame " << i << "'s grey";
    }
    auto end = (*stream)->next({});
    ASSERT_TRUE(end);
    EXPECT_FALSE(*end);
    ASSERT_TRUE((*stream)->rewind());
  }
}

// The scaler writes the byte order asked for; its rows, kept from frame to
// frame, are made again when the size or the order changes, so each frame
// is the one a fresh stream gives for the same request.
TEST_F(VideoFrameStreamTest, FramesComeInTheByteOrderAskedForWhateverTheRequestBefore) {
  const fs::path path = folder_ / "orange.mp4";
  {
    auto writer = Mp4Writer::create({.path = path, .width = 320, .height = 180, .frameRate = 30});
    ASSERT_TRUE(writer.ok());
    std::vector<std::uint8_t> bgra(320 * 180 * 4);
    for (std::size_t i = 0; i < bgra.size(); i += 4) {
      bgra[i] = 40, bgra[i + 1] = 120, bgra[i + 2] = 240, bgra[i + 3] = 255;  // B, G, R, A
    }
    for (int i = 0; i < 6; ++i) ASSERT_TRUE((*writer)->writeFrame(bgra.data(), 320 * 4, i).ok());
    ASSERT_TRUE((*writer)->finish().ok());
  }
  const VideoFrameStream::Request requests[] = {
      {.maxWidth = 160}, {.maxWidth = 160, .rgba = true}, {.maxWidth = 33, .rgba = true},
      {.maxWidth = 160, .rgba = true}, {.maxWidth = 33}, {},
  };
  auto stream = VideoFrameStream::open(path);
  ASSERT_TRUE(stream) << stream.error().message();
  for (std::size_t i = 0; i < std::size(requests); ++i) {
    SCOPED_TRACE(i);
    auto frame = (*stream)->next(requests[i]);
    ASSERT_TRUE(frame && *frame);
    // The same frame from a stream that made no other before it.
    auto fresh = VideoFrameStream::open(path);
    ASSERT_TRUE(fresh);
    auto alone = (*fresh)->next({.maxWidth = requests[i].maxWidth, .notBefore = (*frame)->time, .rgba = requests[i].rgba});
    ASSERT_TRUE(alone && *alone);
    EXPECT_EQ((*frame)->bgra, (*alone)->bgra);
    const std::uint8_t* centre = &(*frame)->bgra[((*frame)->height / 2 * (*frame)->width + (*frame)->width / 2) * 4];
    const int red = requests[i].rgba ? centre[0] : centre[2];
    const int blue = requests[i].rgba ? centre[2] : centre[0];
    EXPECT_NEAR(red, 240, 8);
    EXPECT_NEAR(centre[1], 120, 8);
    EXPECT_NEAR(blue, 40, 8);
    EXPECT_EQ(centre[3], 255);
  }
}

TEST_F(VideoFrameStreamTest, FilesThatHoldNoPicturesFailToOpen) {
  std::ofstream(folder_ / "notes.mp4") << "not a video";
  std::ofstream(folder_ / "empty.mp4").flush();
  {
    // A WAV of 100 silent samples: sound, no pictures.
    std::ofstream wav(folder_ / "sound.wav", std::ios::binary);
    const std::uint32_t rate = 8000, bytes = 200;
    auto u32 = [&](std::uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
    wav.write("RIFF", 4), u32(36 + bytes), wav.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(rate), u32(rate * 2);
    u16(2), u16(16), wav.write("data", 4), u32(bytes);
    wav.write(std::string(bytes, '\0').data(), bytes);
  }
  {
    // The first half of a real clip: its index is gone.
    std::ifstream whole(writeClip("whole.mp4", 30), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(whole)), {});
    std::ofstream(folder_ / "half.mp4", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  for (const char* name : {"notes.mp4", "empty.mp4", "absent.mp4", "sound.wav", "half.mp4"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(VideoFrameStream::open(folder_ / name));
    EXPECT_FALSE(BufferedVideoFrames::open(folder_ / name, {}));
  }
}

// Ninety frames (three seconds) at 30 a second, decoded ahead at most four
// at a time and at most ten a second.
TEST_F(VideoFrameStreamTest, TheDecoderStaysAFewFramesAheadOfWhatIsTaken) {
  auto opened = BufferedVideoFrames::open(writeClip("long.mp4", 90),
                                          {.ahead = 4, .minInterval = 0.1, .maxWidth = 160, .maxHeight = 160});
  ASSERT_TRUE(opened) << opened.error().message();
  BufferedVideoFrames& frames = **opened;
  EXPECT_EQ(frames.firstFrame().time, 0);
  EXPECT_EQ(frames.firstFrame().width, 160);
  ASSERT_TRUE(waitFor([&] { return frames.queuedCount() == 4; }));
  ASSERT_TRUE(frames.nextTime());
  EXPECT_NEAR(*frames.nextTime(), 3 / 30.0, 1e-3);
  EXPECT_FALSE(frames.take(0.05)) << "nothing due yet";

  std::vector<double> times;
  for (double at = 0.1; !frames.finished(); at += 0.1) {
    ASSERT_TRUE(waitFor([&] { return frames.queuedCount() > 0 || frames.reachedEnd(); }));
    ASSERT_LE(frames.queuedCount(), 4u);
    if (at > 1.45 && at < 1.55) frames.setMaxSize(32, 32);
    if (auto due = frames.take(at + 1e-6)) {
      times.push_back(due->time);
      if (due->time > 2) {
        EXPECT_EQ(due->width, 32) << "decoded after the box changed";
      }
    }
    ASSERT_LT(at, 10.0);
  }
  ASSERT_EQ(times.size(), 29u) << "one frame each tenth of a second after the first";
  EXPECT_NEAR(times.back(), 87 / 30.0, 1e-3);
  EXPECT_FALSE(frames.failure());

  // A rewind starts again after the first frame, which the owner has.
  frames.rewind();
  ASSERT_TRUE(waitFor([&] { return frames.queuedCount() > 0; }));
  EXPECT_NEAR(*frames.nextTime(), 3 / 30.0, 1e-3);
}

TEST_F(VideoFrameStreamTest, ADecoderDroppedWhileDecodingStopsAndIsJoined) {
  const fs::path clip = writeClip("clip.mp4", 90);
  for (int i = 0; i < 3; ++i) {
    auto frames = BufferedVideoFrames::open(clip, {.ahead = 2});
    ASSERT_TRUE(frames);
  }
}

}  // namespace
}  // namespace zorb::media
