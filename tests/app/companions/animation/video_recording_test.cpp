// Recording the review into an MPEG-4 clip and reading it back with libavformat.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <thread>

#include "app/companions/animation/animation_conversation_controller.h"
#include "app/companions/animation/video_processor.h"
#include "engine_harness.h"
#include "platform/device/device_state.h"
#include "platform/media/media_reader.h"

namespace zorb::companions {
namespace {

using testing::EngineHarness;

// Serves the loop on virtual time while the frame copies and the encoder run
// on their own threads.
template <class Done>
bool pumpRecordingUntil(EngineHarness& h, Done done, int steps = 100000) {
  for (int i = 0; i < steps; ++i) {
    if (done()) return true;
    h.loop.advance(std::chrono::milliseconds(4));
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return done();
}

runtime::Task<void> recordSamplesInto(RenderingEngineManager& m, std::vector<float> samples,
                               std::optional<std::optional<std::filesystem::path>>& out) {
  out = co_await m.recordVideo(std::move(samples));
}

class VideoRecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("companion-clip-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    auto settings = EngineHarness::defaultSettings();
    settings.temporaryDirectory = folder_;
    h = std::make_unique<EngineHarness>(settings);
  }
  void TearDown() override {
    h.reset();
    std::filesystem::remove_all(folder_);
  }

  // Speaks two syllables with a pause between them and returns the review audio.
  std::vector<float> speakAndReview() {
    AnimationModelsManager models;
    AnimationInferenceController inference(h->loop, models);
    AnimationConversationController controller(h->loop, h->loop, *h->manager, inference, 1.0f);
    auto load = runtime::spawn(h->loop, controller.loadModels(testing::resourcesPath() / "models", "/none"));
    h->show();
    controller.startConversation();
    std::vector<float> audio(static_cast<std::size_t>(2.4 * 24000));
    for (std::size_t i = 0; i < audio.size(); ++i) {
      const double t = i / 24000.0;
      const bool voiced = t < 0.8 || (t > 1.6 && t < 2.2);
      audio[i] = voiced ? static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 220 * t)) : 0.0f;
    }
    for (std::size_t at = 0; at < audio.size(); at += 2400) {
      EXPECT_TRUE(controller.processAudioDelta("s1", std::span<const float>(audio).subspan(at, 2400), 24000,
                                               AnimationStyle::speech, AnimationModifier::none()).ok());
      h->loop.runUntilIdle();
    }
    controller.finishSpeech("s1");
    h->advance(std::chrono::seconds(4));
    controller.stopConversation();
    h->loop.runUntilIdle();
    h->bridge().startReview();
    return h->bridge().getReviewAudioSamples();
  }

  std::filesystem::path folder_;
  std::unique_ptr<EngineHarness> h;
};

// Dark-red mouth pixels in a box around the mouth of the puppet.
int openMouthPixels(const media::DecodedFrame& f) {
  const double unit = std::min(f.width, f.height) / 100.0;
  const double headR = 17 * unit;
  const int cx = f.width / 2, cy = static_cast<int>(f.height * 0.42 + headR * 0.52);
  int count = 0;
  for (int y = cy - static_cast<int>(headR * 0.3); y < cy + static_cast<int>(headR * 0.3); ++y) {
    for (int x = cx - static_cast<int>(headR * 0.3); x < cx + static_cast<int>(headR * 0.3); ++x) {
      const std::uint8_t* p = f.bgra.data() + (static_cast<std::size_t>(y) * f.width + x) * 4;
      if (p[2] < 120 && p[1] < 55 && p[0] < 65) ++count;
    }
  }
  return count;
}

double energyAround(const std::vector<float>& audio, double t, double half) {
  const auto from = static_cast<std::size_t>(std::max(0.0, t - half) * 24000);
  const auto to = std::min(audio.size(), static_cast<std::size_t>((t + half) * 24000));
  double e = 0;
  for (std::size_t i = from; i < to; ++i) e += audio[i] * audio[i];
  return to > from ? e / (to - from) : 0;
}

TEST_F(VideoRecordingTest, ARecordedReviewDecodesWithItsSizeRateAudioAndMouth) {
  const auto review = speakAndReview();
  ASSERT_GT(review.size(), 24000u * 3);
  std::optional<std::optional<std::filesystem::path>> clip;
  auto task = runtime::spawn(h->loop, recordSamplesInto(*h->manager, review, clip));
  ASSERT_TRUE(pumpRecordingUntil(*h, [&] { return clip.has_value(); }));
  ASSERT_TRUE(*clip) << "the recording failed";
  EXPECT_EQ(clip->value(), folder_ / "mirelvideo.mp4");
  EXPECT_EQ(h->bridge().displayLinkRate(), 30);

  auto reader = media::MediaReader::open(clip->value());
  ASSERT_TRUE(reader.ok()) << reader.error().message();
  const auto& info = (*reader)->info();
  EXPECT_EQ(info.width, 887);
  EXPECT_EQ(info.height, 1920);
  EXPECT_NEAR(info.frameRate, 30, 0.01);
  EXPECT_TRUE(info.hasAudio);
  const double duration = review.size() / 24000.0;
  EXPECT_NEAR(info.audioDurationSeconds, duration, 1.0 / 30);

  auto frames = (*reader)->decodeVideo();
  ASSERT_TRUE(frames.ok()) << frames.error().message();
  // One frame per index up to the clip's last (the final index may stay
  // empty: the first rendered frame's time counts without being written).
  const auto lastIndex = static_cast<std::size_t>(std::floor(duration * 30));
  ASSERT_GE(frames->size(), lastIndex);
  ASSERT_LE(frames->size(), lastIndex + 1);
  for (std::size_t i = 0; i < frames->size(); ++i) ASSERT_NEAR((*frames)[i].time, i / 30.0, 1e-6) << i;

  // The mouth is open mid-word and closed in the silence.
  int open = 0, closed = 0;
  for (std::size_t i = 0; i < frames->size(); ++i) {
    const double t = i / 30.0;
    const int mouth = openMouthPixels((*frames)[i]);
    if (energyAround(review, t, 0.1) > 0.05 && energyAround(review, t - 0.1, 0.05) > 0.05) {
      EXPECT_GT(mouth, 200) << "open at " << t;
      ++open;
    } else if (energyAround(review, t, 0.25) == 0.0) {
      EXPECT_LT(mouth, 20) << "closed at " << t;
      ++closed;
    }
  }
  EXPECT_GT(open, 5);
  EXPECT_GT(closed, 5);
}

TEST_F(VideoRecordingTest, ACancelledRecordingLeavesNoFile) {
  const auto review = speakAndReview();
  std::optional<std::optional<std::filesystem::path>> clip;
  auto task = runtime::spawn(h->loop, recordSamplesInto(*h->manager, review, clip));
  ASSERT_TRUE(pumpRecordingUntil(*h, [&] {
    return h->bridge().videoProcessor() && h->bridge().videoProcessor()->currentVideoDuration() > 0.5f;
  }));
  h->bridge().cancelVideoRecording();
  ASSERT_TRUE(pumpRecordingUntil(*h, [&] { return clip.has_value(); }));
  EXPECT_FALSE(*clip);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "mirelvideo.mp4"));
  EXPECT_EQ(h->bridge().displayLinkRate(), 30);
  EXPECT_FALSE(h->bridge().videoProcessor());
}

TEST_F(VideoRecordingTest, AnEngineThatStopsRenderingFailsTheRecordingAtTheBound) {
  h->show();
  h->bridge().startReview();
  h->bridge().setEngineOption("stop_rendering", "1");
  std::optional<std::optional<std::filesystem::path>> clip;
  auto task = runtime::spawn(h->loop, recordSamplesInto(*h->manager, std::vector<float>(24000, 0.0f), clip));
  h->advance(std::chrono::milliseconds(4900));
  EXPECT_FALSE(clip);
  ASSERT_TRUE(pumpRecordingUntil(*h, [&] { return clip.has_value(); }, 1000));
  EXPECT_FALSE(*clip);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "mirelvideo.mp4"));
  EXPECT_EQ(h->bridge().displayLinkRate(), 30);
}

TEST(StillImageTest, SurfacesBecomePixelBuffersAndImagesInTheirOwnByteOrder) {
  // A 3 × 2 surface with padded rows: the first pixel half-transparent blue-ish.
  EngineViewFrame surface{3, 2, 16, std::vector<std::uint8_t>(32, 0)};
  const std::uint8_t first[4] = {100, 20, 10, 128};  // premultiplied
  std::copy_n(first, 4, surface.bgra.begin());
  struct Case {
    const char* name;
    int width, height;
    std::uint32_t format;
    bool made;
  };
  const Case cases[] = {
      {"whole, BGRA", 3, 2, static_cast<std::uint32_t>(PixelFormat::bgra32), true},
      {"part, RGBA", 2, 1, static_cast<std::uint32_t>(PixelFormat::rgba32), true},
      {"wider than the surface", 4, 2, static_cast<std::uint32_t>(PixelFormat::bgra32), false},
      {"no pixels", 0, 2, static_cast<std::uint32_t>(PixelFormat::bgra32), false},
      {"another format", 3, 2, 0x32767579 /* 'yuv2' */, false},
  };
  for (const auto& c : cases) {
    auto buffer = makePixelBuffer(surface, c.width, c.height, c.format);
    ASSERT_EQ(buffer.has_value(), c.made) << c.name;
    if (!buffer) continue;
    EXPECT_EQ(buffer->width, c.width) << c.name;
    EXPECT_EQ(buffer->bgra.size(), static_cast<std::size_t>(c.width * c.height * 4)) << c.name;
    auto image = makeImage(*buffer);
    ASSERT_TRUE(image) << c.name;
    const auto px = image->at(0, 0);
    const bool bgra = c.format == static_cast<std::uint32_t>(PixelFormat::bgra32);
    EXPECT_EQ(px[0], bgra ? 10 * 255 / 128 : 100 * 255 / 128) << c.name;
    EXPECT_EQ(px[2], bgra ? 100 * 255 / 128 : 10 * 255 / 128) << c.name;
    EXPECT_EQ(px[3], 128) << c.name;
    PixelBuffer owned = *buffer;
    EXPECT_EQ(makeImage(std::move(owned)), image) << c.name << ": turned into the image in place";
  }
  surface.bgra.resize(20);
  EXPECT_FALSE(makePixelBuffer(surface, 3, 2, static_cast<std::uint32_t>(PixelFormat::bgra32))) << "short surface";
  EXPECT_FALSE(makeImage(PixelBuffer{2, 2, 8, std::vector<std::uint8_t>(4)}));
  EXPECT_FALSE(captureDrawablePixelBuffer(nullptr, 100, 100));
}

TEST(StillImageTest, TheEngineViewIsCapturedAsAScreenshot) {
  EngineHarness h;
  EXPECT_FALSE(captureDrawablePixelBuffer(&h.bridge(), 120, 200)) << "the engine is not running";
  h.show();
  auto buffer = captureDrawablePixelBuffer(&h.bridge(), 120, 200);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->width, 120);
  EXPECT_EQ(buffer->height, 200);
  auto image = makeImage(*buffer);
  ASSERT_TRUE(image);
  std::set<ui::PixelBuffer::Pixel> colours;
  for (int y = 0; y < image->height; y += 10) {
    for (int x = 0; x < image->width; x += 10) colours.insert(image->at(x, y));
  }
  EXPECT_GT(colours.size(), 2u) << "the puppet is drawn";
}

TEST(VideoProcessorTest, ConstrainedDevicesRecordAtHalfTheMeasuredRate) {
  auto& device = device::DeviceState::current();
  device.reset();
  EXPECT_EQ(VideoProcessor::recordingFrameRate(50), 60);
  device.setLowPowerMode(true);
  EXPECT_EQ(VideoProcessor::recordingFrameRate(50), 25);
  EXPECT_EQ(VideoProcessor::recordingFrameRate(20), 15);
  device.reset();
  device.setBatteryMonitoringEnabled(true);
  device.setBattery(0.1f, device::BatteryState::unplugged);
  EXPECT_EQ(VideoProcessor::recordingFrameRate(60), 30);
  device.setBattery(0.1f, device::BatteryState::charging);
  EXPECT_EQ(VideoProcessor::recordingFrameRate(60), 60);
  device.reset();
}

TEST(FPSMeterTest, AveragesTheLastSixtyTicks) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  FPSMeter meter(loop);
  meter.tick(1.0, 1.0);
  EXPECT_EQ(meter.sampleCount(), 0);
  for (int i = 0; i < 61; ++i) meter.tick(i / 60.0, (i + 1) / 60.0);
  EXPECT_EQ(meter.sampleCount(), 60);
  EXPECT_NEAR(meter.averageFPS(), 60, 1e-6);
}

}  // namespace
}  // namespace zorb::companions
