#include "app/companions/screens/caption_burner.h"

#include <gtest/gtest.h>

#include <mutex>

#include "platform/media/media_reader.h"
#include "platform/media/video_transcoder.h"
#include "platform/runtime/task_handle.h"
#include "platform/runtime/thread_pool.h"
#include "screens_test_support.h"

namespace zorb::companions {
namespace {

namespace fs = std::filesystem;
using testing::brightBox;

struct BurnerFixture : ::testing::Test {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  runtime::ThreadPool pool{1, loop};
  testing::TempFolder folder;

  Result<void> burn(const fs::path& clip, std::shared_ptr<CaptionRendering> renderer,
                    std::vector<float>* progress = nullptr) {
    auto burner = std::make_shared<CaptionBurner>(std::move(renderer), pool);
    auto mutex = std::make_shared<std::mutex>();
    auto handle = runtime::spawn(loop, burner->burn(clip, [progress, mutex](float p) {
      std::lock_guard lock(*mutex);
      if (progress) progress->push_back(p);
    }));
    EXPECT_TRUE(testing::runUntil(loop, [&] { return handle.isDone(); }));
    return handle.result();
  }
};

TEST_F(BurnerFixture, CaptionsAreBurnedExactlyWhereTheyAreDueAndTheClipKeepsItsTimingAndSound) {
  const fs::path clip = folder.path() / "clip.mp4";
  testing::writeClip(clip, 360, 640, 60);
  // A leftover from an earlier export is replaced.
  std::ofstream(CaptionBurner::temporaryPath(clip)) << "stale";
  CaptionMap map({{"Hello", {0.5, 1.5}}}, 30);
  std::vector<float> progress;
  auto burned = burn(clip, std::make_shared<CaptionRenderer>(map, testing::fonts()), &progress);
  ASSERT_TRUE(burned) << burned.error().describe();
  EXPECT_FALSE(fs::exists(CaptionBurner::temporaryPath(clip)));

  auto reader = media::MediaReader::open(clip);
  ASSERT_TRUE(reader);
  const auto& info = (*reader)->info();
  EXPECT_EQ(info.width, 360);
  EXPECT_EQ(info.height, 640);
  EXPECT_TRUE(info.hasAudio);
  EXPECT_NEAR(info.durationSeconds, 2.0, 1.0 / 30 + 0.03);
  // Decoded again through libavformat: where the text shows, frame by frame.
  struct Seen {
    int step;
    testing::Box text;
  };
  std::vector<Seen> seen;
  auto decoded = media::transcodeVideo(
      {.input = clip, .output = folder.path() / "check.mp4", .preset = "ultrafast"},
      [&](std::uint8_t* bgra, int width, int height, int stride, double t) {
        seen.push_back({static_cast<int>(std::lround(t * 30)), brightBox(bgra, width, height, stride, 200)});
      });
  ASSERT_TRUE(decoded) << decoded.error().describe();
  ASSERT_EQ(seen.size(), 60u);
  for (const auto& frame : seen) {
    const bool due = frame.step >= 15 && frame.step < 45;
    EXPECT_EQ(!frame.text.empty(), due) << "step " << frame.step;
    if (due && !frame.text.empty()) {
      EXPECT_NEAR(frame.text.centreY(), 480, 14) << "step " << frame.step;
    }
  }
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
}

TEST_F(BurnerFixture, FilesThatCannotBeCaptionedAreLeftAsTheyWere) {
  // A WAV file: sound without pictures.
  const fs::path wav = folder.path() / "sound.wav";
  {
    std::ofstream out(wav, std::ios::binary);
    const std::uint32_t rate = 8000, samples = 8000, bytes = samples * 2;
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    u32(36 + bytes);
    out << "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    out << "data";
    u32(bytes);
    std::vector<char> silence(bytes, 0);
    out.write(silence.data(), bytes);
  }
  const fs::path text = folder.path() / "note.mp4";
  std::ofstream(text) << "not a video at all";
  const fs::path whole = folder.path() / "whole.mp4";
  testing::writeClip(whole, 64, 64, 10);
  const fs::path truncated = folder.path() / "truncated.mp4";
  {
    auto bytes = testing::readBytes(whole);
    std::ofstream(truncated, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
  }
  static const struct {
    const char* name;
    fs::path path;
    CaptionBurner::Failure failure;
  } cases[] = {
      {"no video track", wav, CaptionBurner::Failure::noVideoTrack},
      {"not a video", text, CaptionBurner::Failure::failedToExport},
      {"truncated", truncated, CaptionBurner::Failure::failedToExport},
      {"missing", folder.path() / "gone.mp4", CaptionBurner::Failure::failedToExport},
  };
  auto renderer = std::make_shared<CaptionRenderer>(CaptionMap({{"Hi", {0, 9}}}, 30), testing::fonts());
  for (const auto& c : cases) {
    const auto before = testing::readBytes(c.path);
    auto burned = burn(c.path, renderer);
    ASSERT_FALSE(burned) << c.name;
    EXPECT_TRUE(CaptionBurner::is(burned.error(), c.failure)) << c.name << ": " << burned.error().describe();
    EXPECT_EQ(testing::readBytes(c.path), before) << c.name;
    EXPECT_FALSE(fs::exists(CaptionBurner::temporaryPath(c.path))) << c.name;
  }
}

}  // namespace
}  // namespace zorb::companions
