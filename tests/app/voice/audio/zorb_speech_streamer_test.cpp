/*
 * Drives the microphone streamer against a virtual audio engine and checks what its sink receives.
 * A test installs the tap, starts the engine and advances the loop, after which captured buffers
 * arrive converted, replaced by silence, or dropped, depending on the muted and playing flags. The
 * fixture's callbacks append to shared vectors, and the tests compare those with the number of
 * whole buffers that fit in the elapsed time. The last test plays a synthetic voice through the
 * output and measures how much of its echo is left.
 */
#include "app/voice/audio/zorb_speech_streamer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "app/voice/realtime/zorb_speech_error.h"

namespace zorb::voice {
namespace {

using namespace std::chrono_literals;

// The callbacks capture this fixture, so engines and streamers are locals of the test bodies and
// are gone before the vectors they write to. Within a test the engine is declared first, so it
// outlives the streamer that refers to it.
struct StreamerFixture : ::testing::Test {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  std::vector<std::string> logLines;
  std::vector<std::string> chunks;
  std::vector<int> mutedFrames;

  ZorbSpeechStreamer::Services services() {
    // The line arrives as a view and is copied into a string, because the text behind it need not
    // outlive the call.
    return {[this](std::string_view line, telemetry::LogLevel) { logLines.emplace_back(line); }};
  }
  ZorbSpeechStreamer::AudioSink sink() {
    return [this](const std::string& bytes) { chunks.push_back(bytes); };
  }
  ZorbSpeechStreamer::MutedFramesObserver observer() {
    return [this](int frames) { mutedFrames.push_back(frames); };
  }
  // A steady tone gives every captured buffer a level above zero, so a level of 0 in a test comes
  // from the streamer and not from quiet input.
  static audio::VirtualAudioDevices toneDevices() {
    audio::VirtualAudioDevices devices;
    devices.capture.kind = audio::CaptureSource::Kind::tone;
    devices.capture.toneAmplitude = 0.2f;
    return devices;
  }
};

TEST_F(StreamerFixture, CapturedBuffersReachTheSinkConvertedWithALevel) {
  audio::AudioEngine engine(loop, toneDevices());
  ZorbSpeechStreamer streamer(loop, engine, services());
  // The tap goes in before the engine starts, so capture is counted from its first frame.
  ASSERT_TRUE(streamer.installInputTap(sink(), observer()).ok());
  EXPECT_TRUE(streamer.tapInstalled());
  EXPECT_TRUE(engine.inputNode().isVoiceProcessingEnabled());
  EXPECT_TRUE(engine.outputNode().isVoiceProcessingEnabled());
  EXPECT_TRUE(engine.inputNode().isVoiceProcessingAGCEnabled());
  ASSERT_TRUE(engine.start().ok());
  loop.advance(1s);  // 48000 frames: five whole buffers of 8196
  // 48000 / 8196 is about 5.86. The 7020 frames left over don't fill a buffer and produce no
  // chunk.
  ASSERT_EQ(chunks.size(), 5u);
  for (const auto& chunk : chunks) EXPECT_EQ(chunk.size(), 8196u);  // 4098 frames of int16
  EXPECT_GT(streamer.currentAmplitude.value(), 0.0f);
  EXPECT_TRUE(mutedFrames.empty());

  streamer.removeInputTap();
  // The loop is drained before the level and the streaming flag are read, so work queued by the
  // removal has run.
  loop.runUntilIdle();
  EXPECT_EQ(streamer.currentAmplitude.value(), 0.0f);
  EXPECT_FALSE(streamer.isStreaming.value());
  // The flag stays true after removal although no more chunks arrive, so it can't be used to tell
  // whether audio is flowing.
  EXPECT_TRUE(streamer.tapInstalled());
  loop.advance(1s);
  EXPECT_EQ(chunks.size(), 5u);
}

TEST_F(StreamerFixture, MutingSendsTwoSilenceChunksUntilTheCountIsReset) {
  audio::AudioEngine engine(loop, toneDevices());
  ZorbSpeechStreamer streamer(loop, engine, services());
  streamer.isMuted.send(true);
  ASSERT_TRUE(streamer.installInputTap(sink(), observer()).ok());
  ASSERT_TRUE(engine.start().ok());
  // 96000 / 8196 is about 11.7, so 11 whole buffers.
  loop.advance(2s);  // 11 buffers
  ASSERT_EQ(chunks.size(), 2u);
  // A silence chunk has a fixed size that doesn't follow the captured buffer: 96000 bytes are
  // 48000 int16 samples, two seconds at 24 kHz.
  EXPECT_EQ(chunks[0], std::string(96000, '\0'));
  // The observer hears of each muted buffer, with its length after conversion, even once the two
  // silence chunks are used up.
  EXPECT_EQ(mutedFrames.size(), 11u);
  EXPECT_EQ(mutedFrames[0], 4098);
  EXPECT_EQ(streamer.currentAmplitude.value(), 0.0f);

  // Muting is still on, so the reset allows two more chunks, 2 + 2 = 4, and then the limit applies
  // again.
  streamer.setSilentFramesSent(0);
  loop.advance(1s);
  EXPECT_EQ(chunks.size(), 4u);
}

// With both flags set, playing wins: neither silence chunks nor muted frame reports are produced,
// unlike muting alone.
TEST_F(StreamerFixture, PlayingDropsTheMicrophoneEvenWhenMuted) {
  audio::AudioEngine engine(loop, toneDevices());
  ZorbSpeechStreamer streamer(loop, engine, services());
  streamer.isPlaying.send(true);
  streamer.isMuted.send(true);
  ASSERT_TRUE(streamer.installInputTap(sink(), observer()).ok());
  ASSERT_TRUE(engine.start().ok());
  loop.advance(1s);
  EXPECT_TRUE(chunks.empty());
  EXPECT_TRUE(mutedFrames.empty());
  EXPECT_EQ(streamer.currentAmplitude.value(), 0.0f);
}

TEST_F(StreamerFixture, CaptureFormatWithoutRateOrChannelsFailsWithoutATap) {
  // One format lacks a rate and the other lacks channels. Both end in the same error, although its
  // name speaks only of the sample rate.
  for (audio::AudioFormat format : {audio::AudioFormat{0, 1}, audio::AudioFormat{48000, 0}}) {
    audio::VirtualAudioDevices devices;
    devices.capture.format = format;
    audio::AudioEngine engine(loop, devices);
    ZorbSpeechStreamer streamer(loop, engine, services());
    // The log is shared by both rounds and must be empty for the count of one line to hold.
    logLines.clear();
    auto installed = streamer.installInputTap(sink(), observer());
    ASSERT_FALSE(installed.ok());
    EXPECT_EQ(zorbSpeechError(installed.error()), ZorbSpeechError::inputFormatZeroSampleRate);
    ASSERT_EQ(logLines.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(logLines[0].rfind("Incorrect inputFormat <", 0), 0u) << logLines[0];
    EXPECT_FALSE(streamer.tapInstalled());
    EXPECT_FALSE(engine.inputNode().hasTap());
  }
}

TEST_F(StreamerFixture, VoiceProcessingFailureIsLoggedAndCaptureGoesOn) {
  audio::AudioEngine engine(loop, toneDevices());
  // Set before the tap is installed, because installation is when voice processing is switched on.
  engine.inputNode().failVoiceProcessing(Error("audio", "no voice unit"));
  ZorbSpeechStreamer streamer(loop, engine, services());
  ASSERT_TRUE(streamer.installInputTap(sink(), nullptr).ok());
  ASSERT_EQ(logLines.size(), 1u);
  EXPECT_EQ(logLines[0].rfind("Error setting up voice processing: ", 0), 0u);
  // Gain control stays off after the failure, yet the same five buffers arrive as in a normal run.
  EXPECT_FALSE(engine.inputNode().isVoiceProcessingAGCEnabled());
  ASSERT_TRUE(engine.start().ok());
  loop.advance(1s);
  EXPECT_EQ(chunks.size(), 5u);
}

// An input has room for one tap. The second installation succeeds without a removal in between,
// and only its sink is fed.
TEST_F(StreamerFixture, SecondInstallReplacesTheFirstTap) {
  audio::AudioEngine engine(loop, toneDevices());
  ZorbSpeechStreamer streamer(loop, engine, services());
  std::vector<std::string> first;
  ASSERT_TRUE(streamer.installInputTap([&](const std::string& b) { first.push_back(b); }, nullptr).ok());
  ASSERT_TRUE(streamer.installInputTap(sink(), nullptr).ok());
  ASSERT_TRUE(engine.start().ok());
  loop.advance(1s);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(chunks.size(), 5u);
}

TEST_F(StreamerFixture, BuffersAfterTheStreamerIsGoneAreDropped) {
  audio::AudioEngine engine(loop, toneDevices());
  {
    // The inner scope ends the streamer's life after the tap is installed and before the engine
    // starts, so every buffer arrives with no streamer left to take it.
    ZorbSpeechStreamer streamer(loop, engine, services());
    ASSERT_TRUE(streamer.installInputTap(sink(), nullptr).ok());
  }
  ASSERT_TRUE(engine.start().ok());
  loop.advance(1s);
  EXPECT_TRUE(chunks.empty());
}

// The far end speaks through the loudspeaker while the microphone hears
// only the echo path: the processed chunks keep the echo far below what the
// raw microphone heard, in the same run.
TEST_F(StreamerFixture, EchoOfTheReplyStaysFarBelowTheRawEcho) {
  audio::VirtualAudioDevices devices;
  // The microphone hears the output 25 ms late at half amplitude. At 48 kHz that is 1200 samples,
  // the shift used in the sums below.
  devices.echo = audio::EchoPath{25ms, 0.5f};
  audio::AudioEngine engine(loop, devices);
  ZorbSpeechStreamer streamer(loop, engine, services());
  // Staying at the 48 kHz of the reply keeps processed samples aligned with it by index, and
  // float32 lets the chunks be copied back without scaling.
  streamer.targetSampleRate = 48000;
  streamer.targetFormat = AudioSampleFormat::float32;
  ASSERT_TRUE(streamer.installInputTap(sink(), nullptr).ok());

  std::vector<float> reply(48000 * 6);
  double phase = 0;
  for (std::size_t i = 0; i < reply.size(); ++i) {
    const double t = static_cast<double>(i) / 48000;
    // The pitch swings between 100 and 200 Hz. Phase is accumulated step by step, since
    // multiplying the changing pitch by t would distort it.
    phase += 2 * std::numbers::pi * (150 + 50 * std::sin(2 * std::numbers::pi * 0.5 * t)) / 48000;
    double voiced = 0;
    // Five harmonics, each weaker by its number, give a voice-like spectrum that is harder to
    // cancel than a single tone.
    for (int h = 1; h <= 5; ++h) voiced += std::sin(h * phase) / h;
    // The last factor moves between 0 and 1 three times a second, like syllables, so the echo path
    // is tested with pauses and rises.
    reply[i] = static_cast<float>(0.2 * voiced * (0.5 + 0.5 * std::sin(2 * std::numbers::pi * 3 * t)));
  }
  engine.outputNode().schedule(audio::PcmBuffer::mono(48000, reply));
  ASSERT_TRUE(engine.start().ok());
  loop.advance(6s);

  std::vector<float> processed;
  for (const auto& chunk : chunks) {
    const std::size_t n = chunk.size() / 4;
    const std::size_t at = processed.size();
    processed.resize(at + n);
    // A string's bytes carry no promise of float alignment, so they are copied and not read
    // through a cast pointer.
    std::memcpy(processed.data() + at, chunk.data(), n * 4);
  }
  // Compare from the third second on, once the canceller has adapted.
  const std::size_t from = 48000 * 3;
  // Guarantees at least one second of samples to sum. Whole buffers make 35 × 8196 = 286860
  // samples, fewer than the 288000 of the reply, so indexing the reply stays in range.
  ASSERT_GT(processed.size(), from + 48000);
  double rawEcho = 0, left = 0;
  for (std::size_t i = from; i < processed.size(); ++i) {
    const std::size_t source = i - 1200;  // 25 ms earlier
    // Energy goes with the square of amplitude, so the gain of 0.5 becomes 0.25.
    rawEcho += 0.25 * reply[source] * reply[source];
    left += static_cast<double>(processed[i]) * processed[i];
  }
  std::printf("echo left over, processed over raw: %.4f\n", left / rawEcho);
  // The ratio is one of energies: 0.05 means the echo is at least 13 dB below what the microphone
  // heard.
  EXPECT_LT(left / rawEcho, 0.05);
}

}  // namespace
}  // namespace zorb::voice
