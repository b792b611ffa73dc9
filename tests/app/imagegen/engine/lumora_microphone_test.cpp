// The microphone of spoken prompts on the virtual audio devices and virtual
// time: permission, the session, the engine's life, frames and levels.
#include "app/imagegen/engine/lumora_microphone.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;

// Each test gets its own loop, session and devices, and time moves only when the test advances
// loop_. The services handed to the microphone point back into this fixture, so mic_ is declared
// last: members are destroyed in reverse order, and the microphone goes before anything its
// callbacks touch.
class LumoraMicrophoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    devices_.capture.kind = audio::CaptureSource::Kind::tone;
    rebuild();
  }
  // Replaces the microphone but keeps the session, the counters and the collected frames, so a
  // test that rebuilds must reset what it counts. The lambdas read granted_ and failStart_ when
  // they are called, which lets a test flip either one without rebuilding.
  void rebuild() {
    mic_ = std::make_unique<LumoraMicrophone>(
        loop_, LumoraMicrophone::Services{
                   .session = &session_,
                   .micPermissionGranted = [this] { return granted_; },
                   .presentPermissionSheet = [this] { ++sheets_; },
                   .makeEngine =
                       [this] {
                         // Counted before the engine can fail, so an engine that never starts is
                         // included in the total.
                         ++enginesMade_;
                         auto engine = std::make_unique<audio::AudioEngine>(loop_, devices_);
                         // The failure is planted in this one engine; a later engine made with
                         // failStart_ false starts normally.
                         if (failStart_) engine->failStart(Error("audio", "no device"));
                         return engine;
                       },
                   .sendFrame = [this](std::string bytes) { frames_.push_back(std::move(bytes)); },
                   .log = FeedLog{.log = [](std::string_view, telemetry::LogLevel) {},
                                  .print = [](std::string_view) {}}});
  }
  // A mono buffer holding one constant value, so its RMS is simply the size of that value and
  // expected levels can be worked out by hand.
  static audio::PcmBuffer buffer(double rate, std::uint32_t frames, float value) {
    audio::PcmBuffer b(audio::AudioFormat{rate, 1}, frames);
    std::fill_n(b.channel(0), frames, value);
    b.setFrameLength(frames);
    return b;
  }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  audio::AudioSession session_;
  audio::VirtualAudioDevices devices_;
  bool granted_ = true;
  bool failStart_ = false;
  int sheets_ = 0;
  int enginesMade_ = 0;
  std::vector<std::string> frames_;
  std::unique_ptr<LumoraMicrophone> mic_;
};

TEST_F(LumoraMicrophoneTest, WithoutPermissionTheSheetIsAskedForAndNothingElseHappens) {
  granted_ = false;
  const auto category = session_.category();
  mic_->micOn();
  // A full second for any deferred work to show itself; without it the zero engine count would
  // prove little.
  loop_.advance(1s);
  EXPECT_FALSE(mic_->isMicOn.value());
  EXPECT_EQ(sheets_, 1);
  EXPECT_EQ(enginesMade_, 0);
  EXPECT_EQ(session_.category(), category);
}

TEST_F(LumoraMicrophoneTest, HoldingStreamsTwentyFourKilohertzFramesAndReleasingPausesTheSameEngine) {
  mic_->micOn();
  // The flag is already on before the loop has run, so it can't be taken as a sign that the engine
  // is up.
  EXPECT_TRUE(mic_->isMicOn.value());
  loop_.advance(1s);
  EXPECT_EQ(session_.category(), "playAndRecord");
  ASSERT_NE(mic_->audioEngine(), nullptr);
  EXPECT_TRUE(mic_->audioEngine()->inputNode().isVoiceProcessingEnabled());
  ASSERT_GE(frames_.size(), 4u);
  for (const auto& f : frames_) {
    EXPECT_GT(f.size(), 0u);
    EXPECT_LE(f.size(), 2u * (LumoraMicrophone::kTapBufferSize / 2 + 1));  // 48 kHz halved, two bytes a sample
  }
  EXPECT_GT(mic_->currentAmplitude.value(), 0.1);  // the tone, after voice processing

  // Kept only to compare identity after the next hold; the microphone owns the engine.
  audio::AudioEngine* engine = mic_->audioEngine();
  mic_->micOff();
  loop_.advance(1s);
  EXPECT_FALSE(mic_->isMicOn.value());
  EXPECT_EQ(mic_->currentAmplitude.value(), 0.0);
  EXPECT_EQ(session_.category(), "playback");
  // Counted a second after release, so a frame still on its way at that moment is allowed. The
  // stream must then stay still for another whole second.
  const auto sent = frames_.size();
  loop_.advance(1s);
  EXPECT_EQ(frames_.size(), sent);

  mic_->micOn();
  loop_.advance(1s);
  EXPECT_EQ(mic_->audioEngine(), engine);
  EXPECT_EQ(enginesMade_, 1);
  EXPECT_GT(frames_.size(), sent);

  // Goes further than micOff, which keeps the engine for the next hold: the engine is dropped and
  // the session deactivated, both checked once the loop has drained.
  mic_->stopAudioEngine();
  loop_.runUntilIdle();
  EXPECT_EQ(mic_->audioEngine(), nullptr);
  EXPECT_FALSE(session_.isActive());
  mic_->stopAudioEngine();  // none: nothing
  loop_.runUntilIdle();
}

TEST_F(LumoraMicrophoneTest, AFailedSetUpTurnsTheMicrophoneOffAndTheNextHoldTriesAgain) {
  const struct {
    const char* name;
    bool failStart;
    double captureRate;
  } cases[] = {{"engine start fails", true, 48000}, {"device not ready", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    failStart_ = c.failStart;
    devices_.capture.format.sampleRate = c.captureRate;
    enginesMade_ = 0;
    rebuild();
    mic_->micOn();
    loop_.advance(100ms);
    EXPECT_FALSE(mic_->isMicOn.value());
    EXPECT_EQ(mic_->audioEngine(), nullptr);
    EXPECT_FALSE(session_.isActive());
    // Both faults are cleared without a rebuild, so the same microphone has to recover from its
    // failed set-up.
    failStart_ = false;
    devices_.capture.format.sampleRate = 48000;
    mic_->micOn();
    loop_.advance(100ms);
    EXPECT_TRUE(mic_->isMicOn.value());
    EXPECT_NE(mic_->audioEngine(), nullptr);
    // One engine from the failed hold and one from the retry. This holds for the zero sample rate
    // too, so there the engine is made before the set-up gives up.
    EXPECT_EQ(enginesMade_, 2);
  }
}

TEST_F(LumoraMicrophoneTest, ACoveringModalSendsThreeSilentFramesThenNothingUntilARealBuffer) {
  const auto real = buffer(24000, 2400, 0.1f);
  mic_->isPresentingModal = true;
  // Buffers are fed straight to capture, with no engine or loop involved. Five go in under the
  // modal and three silent frames come out.
  for (int i = 0; i < 5; ++i) mic_->capture(real);
  ASSERT_EQ(frames_.size(), 3u);
  for (const auto& f : frames_) EXPECT_EQ(f, std::string(LumoraMicrophone::kSilentFrameBytes, '\0'));
  EXPECT_EQ(mic_->currentAmplitude.value(), 0.0);
  mic_->isPresentingModal = false;
  mic_->capture(real);
  ASSERT_EQ(frames_.size(), 4u);
  // 2400 samples at two bytes each.
  EXPECT_EQ(frames_[3].size(), 4800u);  // already 24 kHz: no conversion
  mic_->isPresentingModal = true;
  for (int i = 0; i < 4; ++i) mic_->capture(real);
  // The real buffer started the silent count afresh: 4 frames so far plus 3 silent ones make 7,
  // and the fourth covered buffer adds nothing.
  EXPECT_EQ(frames_.size(), 7u);
}

TEST_F(LumoraMicrophoneTest, SamplesEncodeAtFullScale32766AndLevelsAreFiveTimesTheRms) {
  const struct {
    float sample;
    std::int16_t encoded;
  } cases[] = {{1.0f, 32766}, {1.5f, 32766}, {-1.0f, -32766}, {-3.0f, -32766}, {0.5f, 16383}, {0.0f, 0}};
  // Samples are clamped to the range -1 to 1 before scaling, so 1.5 encodes like 1.0, while 0.5
  // gives 0.5 * 32766 = 16383.
  for (const auto& c : cases) {
    const auto bytes = LumoraMicrophone::encode(buffer(24000, 1, c.sample), AudioSampleFormat::int16);
    ASSERT_EQ(bytes.size(), 2u);
    // The low byte comes first: 16383 is 0x3FFF and arrives as FF 3F. The casts to uint8_t matter
    // where char is signed, since FF would otherwise widen to -1 and swamp the high byte.
    const auto value = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[0]) |
                                                 (static_cast<std::uint8_t>(bytes[1]) << 8));
    EXPECT_EQ(value, c.encoded) << c.sample;
  }
  const auto floats = LumoraMicrophone::encode(buffer(24000, 2, 0.25f), AudioSampleFormat::float32);
  ASSERT_EQ(floats.size(), 8u);
  float first = 0;
  std::memcpy(&first, floats.data(), 4);
  EXPECT_EQ(first, 0.25f);

  // 0.3 * 5 is 1.5, which is capped at 1.0.
  EXPECT_EQ(LumoraMicrophone::level(buffer(48000, 480, 0.3f)), 1.0);
  EXPECT_EQ(LumoraMicrophone::level(buffer(48000, 480, 0.0f)), 0.0);
  EXPECT_NEAR(LumoraMicrophone::level(buffer(48000, 480, 0.1f)), 0.5, 1e-6);

  // 4800 frames at 48 kHz become at most 2400 frames: 4800 bytes.
  const auto converted = mic_->convertAndEncode(buffer(48000, 4800, 0.2f));
  ASSERT_TRUE(converted);
  EXPECT_GT(converted->size(), 0u);
  EXPECT_LE(converted->size(), 4800u);
}

}  // namespace
}  // namespace zorb::imagegen
