/*
 * Drives the audio engine with virtual devices on a virtual clock, so that a test decides exactly
 * how much audio passes. Each loop.advance() lets the engine work through its 10 ms steps:
 * captured frames gather in the input tap until a buffer is full, while scheduled buffers and
 * player nodes are rendered to the output, its tap and, if a path is set, a WAV file. Completions
 * and taps run from the loop, so results are read after advancing. Expected counts follow from the
 * rates: a step is 480 frames at 48 kHz and 240 at 24 kHz.
 */
#include "platform/audio/audio_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <random>
#include <vector>

#include "platform/audio/audio_file.h"

namespace zorb::audio {
namespace {

using namespace std::chrono_literals;

// Speech-like far-end signal: voiced harmonics on a gliding pitch with a
// syllable-rate envelope and a little breath noise. Tonal, so noise
// suppression alone cannot remove it.
SharedPcmBuffer farEndSpeech(double rate, double seconds, unsigned seed) {
  // A fixed seed gives the same noise on each call, so runs with and without voice processing hear
  // identical speech.
  std::mt19937 random(seed);
  std::normal_distribution<float> breath(0.0f, 0.01f);
  std::vector<float> samples(static_cast<std::size_t>(rate * seconds));
  double phase = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double pitch = 140 + 40 * std::sin(2 * std::numbers::pi * 0.7 * t);
    // The phase is summed sample by sample because the pitch glides between 100 and 180 Hz;
    // computing it as pitch times time would bend the frequency away from the intended glide.
    phase += 2 * std::numbers::pi * pitch / rate;
    double voiced = 0;
    for (int h = 1; h <= 6; ++h) voiced += std::sin(h * phase) / h;
    const double envelope = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 4.0 * t);
    samples[i] = static_cast<float>(0.15 * voiced * envelope) + breath(random);
  }
  return PcmBuffer::mono(rate, samples);
}

// Sum of squares from index `from` on, which lets a caller leave out a settling period; it is 0
// when `from` is at or past the end.
double energy(const std::vector<float>& samples, std::size_t from) {
  double sum = 0;
  for (std::size_t i = from; i < samples.size(); ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return sum;
}

// The clock is declared before the loop because the loop is built on it and members are
// initialized in declaration order.
struct EngineFixture : ::testing::Test {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
};

TEST_F(EngineFixture, TapReceivesBuffersOfItsSizeOnTheDeviceClock) {
  VirtualAudioDevices devices;
  devices.capture.kind = CaptureSource::Kind::tone;
  AudioEngine engine(loop, devices);
  std::vector<SharedPcmBuffer> buffers;
  engine.inputNode().installTap(0, 4800, engine.inputNode().outputFormat(0), [&](const SharedPcmBuffer& b) {
    buffers.push_back(b);
  });
  ASSERT_TRUE(engine.start().ok());
  loop.advance(1s);
  // 4800 frames are 100 ms at 48 kHz, so one second fills the tap ten times.
  ASSERT_EQ(buffers.size(), 10u);
  EXPECT_EQ(buffers[0]->frameLength(), 4800u);
  EXPECT_EQ(buffers[0]->format(), (AudioFormat{48000, 1}));
  float peak = 0;
  for (float s : buffers[3]->samples(0)) peak = std::max(peak, std::fabs(s));
  EXPECT_NEAR(peak, 0.3f, 0.01f);

  engine.inputNode().removeTap(0);
  loop.advance(1s);
  EXPECT_EQ(buffers.size(), 10u);
  engine.stop();
  EXPECT_FALSE(engine.isRunning());
}

TEST_F(EngineFixture, ScheduledBuffersPlayInOrderIntoTheWavFileWithCompletions) {
  const auto path = std::filesystem::temp_directory_path() / ("zorb-engine-" + std::to_string(::getpid()) + ".wav");
  VirtualAudioDevices devices;
  devices.outputSampleRate = 24000;
  devices.playbackWavPath = path.string();
  AudioEngine engine(loop, devices);
  std::vector<int> played;
  // Scheduling works before start(): the buffers wait in the queue and begin with the first step.
  engine.outputNode().schedule(PcmBuffer::mono(24000, std::vector<float>(2400, 0.25f)), [&] { played.push_back(1); });
  // A buffer at another rate is converted: 0.1 s at 48 kHz plays for 0.1 s.
  engine.outputNode().schedule(PcmBuffer::mono(48000, std::vector<float>(4800, 0.5f)), [&] { played.push_back(2); });
  ASSERT_TRUE(engine.start().ok());
  loop.advance(100ms);
  EXPECT_EQ(played, std::vector<int>{1});
  EXPECT_NEAR(engine.outputNode().level(), 0.25f, 1e-3);
  // The second buffer ends after 100 ms of these 200; the remaining 100 ms are silence, which is
  // still written and brings the file to 7200 frames.
  loop.advance(200ms);
  EXPECT_EQ(played, (std::vector<int>{1, 2}));
  EXPECT_EQ(engine.outputNode().pendingFrames(), 0u);
  engine.stop();

  auto recorded = AudioFile::read(path.string());
  ASSERT_TRUE(recorded.ok());
  EXPECT_EQ((*recorded)->frameLength(), 7200u);  // 300 ms at 24 kHz
  EXPECT_NEAR((*recorded)->samples(0)[100], 0.25f, 1e-3);
  std::filesystem::remove(path);
}

TEST_F(EngineFixture, VoiceProcessingCancelsTheLoudspeakerEcho) {
  // The same far-end speech plays while the microphone hears only the echo
  // path; once with voice processing, once without.
  auto run = [&](bool processing) {
    VirtualAudioDevices devices;
    devices.echo = EchoPath{30ms, 0.6f};
    AudioEngine engine(loop, devices);
    // Voice processing is switched on before the tap asks for the output format and before the
    // engine starts.
    if (processing) {
      EXPECT_TRUE(engine.inputNode().setVoiceProcessingEnabled(true).ok());
    }
    std::vector<float> captured;
    engine.inputNode().installTap(0, 4800, engine.inputNode().outputFormat(0), [&](const SharedPcmBuffer& b) {
      captured.insert(captured.end(), b->samples(0).begin(), b->samples(0).end());
    });
    engine.outputNode().schedule(farEndSpeech(48000, 6, 7));
    EXPECT_TRUE(engine.start().ok());
    loop.advance(6s);
    engine.stop();
    // Counts only the last three of the six seconds.
    return energy(captured, 48000 * 3);  // after the canceller has adapted
  };
  const double raw = run(false);
  const double processed = run(true);
  // Guards the division below and shows that the echo reached the microphone at all.
  ASSERT_GT(raw, 0);
  std::printf("echo energy, processed over raw: %.4f\n", processed / raw);
  // A ratio of 0.05 in energy is a reduction of about 13 dB.
  EXPECT_LT(processed / raw, 0.05) << "echo return loss enhancement too small: " << processed / raw;
}

TEST_F(EngineFixture, AtRestTheDevicesWakeTheLoopOnlyWhenATapFillsAndASoundWakesThemAtOnce) {
  // Voice mode listening to a silent room: the microphone hears a tone, the
  // loudspeaker plays nothing, both are tapped with the app's buffer sizes.
  const auto path = std::filesystem::temp_directory_path() / ("zorb-engine-rest-" + std::to_string(::getpid()) + ".wav");
  VirtualAudioDevices devices;
  devices.capture.kind = CaptureSource::Kind::tone;
  devices.outputSampleRate = 24000;
  devices.playbackWavPath = path.string();
  AudioEngine engine(loop, devices);
  std::vector<std::pair<runtime::Clock::TimePoint, SharedPcmBuffer>> captured;
  std::vector<runtime::Clock::TimePoint> metered;
  engine.inputNode().installTap(0, 8196, engine.inputNode().outputFormat(0), [&](const SharedPcmBuffer& b) {
    captured.emplace_back(clock.now(), b);
  });
  engine.outputNode().installTap(8192, [&](const SharedPcmBuffer&) { metered.push_back(clock.now()); });
  const auto started = clock.now();
  ASSERT_TRUE(engine.start().ok());
  // Each wake-up of the loop, one at a time.
  auto wakesOver = [&](runtime::Clock::Duration span) {
    const auto end = clock.now() + span;
    int wakes = 0;
    // Jumps from one due time to the next, so each pass is one wake-up. nextDueTime() is asked
    // again after each advance because running the loop can schedule new work.
    for (auto due = loop.nextDueTime(); due && *due <= end; due = loop.nextDueTime()) {
      // A due time already in the past would give a negative span, so it is raised to zero.
      loop.advance(std::max(*due - clock.now(), runtime::Clock::Duration::zero()));
      ++wakes;
    }
    // Covers the stretch after the last wake-up, so the clock stands exactly at the end of the
    // span.
    loop.advance(end - clock.now());
    return wakes;
  };
  // The 2 s hold 200 steps, but only filled taps need the loop: 11 input buffers (96000 / 8196)
  // and 5 output buffers (48000 / 8192) make 16 wake-ups, which leaves a little room under the
  // limit.
  EXPECT_LE(wakesOver(2s), 20);  // ten steps a second would be two hundred

  // The taps get every buffer at the step that fills it, 10 ms apart.
  ASSERT_EQ(captured.size(), 11u);
  for (std::size_t k = 0; k < captured.size(); ++k) {
    // Frames needed divided by 480 per step, rounded up. Buffer 0 needs 8196 frames, or 17.1
    // steps, and arrives at step 18 (180 ms); buffer 1 needs 16392 and arrives at step 35 (350
    // ms).
    const auto steps = ((k + 1) * 8196 + 479) / 480;
    EXPECT_EQ(captured[k].first - started, steps * 10ms) << "buffer " << k;
  }
  ASSERT_EQ(metered.size(), 5u);
  // The same rounding with 240 frames per step: 8192 frames take 35 steps, so 350 ms.
  EXPECT_EQ(metered[0] - started, ((8192 + 239) / 240) * 10ms);
  // And no step is lost or run twice: the tone runs on unbroken.
  std::size_t n = 0;
  float worst = 0;
  for (const auto& [at, buffer] : captured) {
    for (float v : buffer->samples(0)) {
      // n runs on across buffers, so a missing or repeated step would show: 480 frames are 4.4
      // cycles of 440 Hz, which would shift the phase of everything after it.
      const auto expected = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 440 * static_cast<double>(n++) / 48000));
      worst = std::max(worst, std::fabs(v - expected));
    }
  }
  EXPECT_LT(worst, 1e-3f);

  // A reply scheduled in the middle of a rest plays from the next step, on
  // the steps' grid, and what the rest stepped through is counted and
  // recorded.
  loop.advance(45ms);
  // 2045 ms have passed, which is 204 whole steps; the 5 ms of the step under way do not count
  // yet.
  EXPECT_EQ(engine.outputNode().framesRendered(), 204u * 240u);
  bool played = false;
  engine.outputNode().schedule(PcmBuffer::mono(24000, std::vector<float>(2400, 0.25f)), [&] { played = true; });
  // Reaches 2050 ms, the end of step 205, the first one to carry the reply.
  loop.advance(5ms);
  EXPECT_NEAR(engine.outputNode().level(), 0.25f, 1e-3);
  // The reply's 2400 frames fill ten steps, 205 to 214. At 2130 ms nine of them are done, so the
  // completion must still be outstanding.
  loop.advance(80ms);
  EXPECT_FALSE(played);
  loop.advance(10ms);  // its tenth step
  EXPECT_TRUE(played);
  loop.advance(1s);
  engine.stop();
  const std::uint64_t rendered = engine.outputNode().framesRendered();
  auto recorded = AudioFile::read(path.string());
  ASSERT_TRUE(recorded.ok());
  EXPECT_EQ((*recorded)->frameLength(), rendered);
  const auto samples = (*recorded)->samples(0);
  // The threshold lies between the silence and the reply's 0.25, so this finds the reply's first
  // frame: 204 silent steps come before it.
  const auto first = std::find_if(samples.begin(), samples.end(), [](float v) { return v > 0.2f; }) - samples.begin();
  EXPECT_EQ(first, 204 * 240);
  std::filesystem::remove(path);
}

TEST_F(EngineFixture, DeviceWithoutRateOrChannelsDoesNotStart) {
  // A zero rate and a zero channel count are each enough to make the format invalid, and then both
  // voice processing and start() return an error.
  for (AudioFormat format : {AudioFormat{0, 1}, AudioFormat{48000, 0}}) {
    VirtualAudioDevices devices;
    devices.capture.format = format;
    AudioEngine engine(loop, devices);
    EXPECT_FALSE(engine.inputNode().outputFormat(0).isValid());
    EXPECT_FALSE(engine.inputNode().setVoiceProcessingEnabled(true).ok());
    auto started = engine.start();
    ASSERT_FALSE(started.ok());
    EXPECT_NE(started.error().message().find("not ready"), std::string::npos);
    EXPECT_FALSE(engine.isRunning());
  }
}

TEST_F(EngineFixture, HooksMakeStartFailOrLeaveTheEngineStopped) {
  AudioEngine engine(loop, VirtualAudioDevices{});
  engine.failStart(Error("test", "no device"));
  EXPECT_FALSE(engine.start().ok());
  // The error set by failStart() is used up by one start(): the next one succeeds without it being
  // cleared.
  engine.stayStoppedAfterStart(true);
  EXPECT_TRUE(engine.start().ok());
  // start() can report success while the engine is not running, so a caller that needs sound has
  // to check isRunning() as well.
  EXPECT_FALSE(engine.isRunning());
  engine.stayStoppedAfterStart(false);
  EXPECT_TRUE(engine.start().ok());
  EXPECT_TRUE(engine.isRunning());
}

}  // namespace
}  // namespace zorb::audio

namespace zorb::audio {
namespace {

struct PlayerFixture : ::testing::Test {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  // Filled in by a lambda because the engine below is constructed from it; a rate set later in a
  // test body would come after that.
  VirtualAudioDevices devices = [] {
    VirtualAudioDevices d;
    d.outputSampleRate = 24000;
    return d;
  }();
  AudioEngine engine{loop, devices};
};

TEST_F(PlayerFixture, PlayerPlaysScheduledBuffersPausesAndStops) {
  auto& node = engine.attachPlayer({24000, 1});
  int played = 0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(node.scheduleBuffer(PcmBuffer::mono(24000, std::vector<float>(2400, 0.5f)), [&] { ++played; }));
  }
  // A player node refuses a buffer whose rate differs from its own, whereas schedule() on the
  // output node converts it.
  EXPECT_FALSE(node.scheduleBuffer(PcmBuffer::mono(48000, std::vector<float>(10))));  // wrong format
  ASSERT_TRUE(engine.start().ok());
  EXPECT_FALSE(node.playerTimeSeconds().has_value());
  // The engine runs, but a node's queue does not move until play() is called.
  loop.advance(100ms);
  EXPECT_EQ(played, 0);  // not playing yet
  node.play();
  // Buffers last 100 ms each, so one has finished and the second is half played.
  loop.advance(150ms);
  EXPECT_EQ(played, 1);
  // The tolerance is just over one 10 ms step.
  EXPECT_NEAR(*node.playerTimeSeconds(), 0.15, 0.011);
  EXPECT_NEAR(engine.outputNode().level(), 0.5f, 0.01f);
  node.setVolume(0.5f);
  loop.advance(10ms);
  EXPECT_NEAR(engine.outputNode().level(), 0.25f, 0.01f);
  node.pause();
  loop.advance(100ms);
  // The position stays where the pause found it, at 150 + 10 ms; the 100 ms spent paused are not
  // added.
  EXPECT_NEAR(*node.playerTimeSeconds(), 0.16, 0.011);
  EXPECT_EQ(engine.outputNode().level(), 0.0f);
  node.stop();
  EXPECT_EQ(node.queuedFrames(), 0u);
  EXPECT_FALSE(node.playerTimeSeconds().has_value());
  // The queue was emptied by stop(), so playing again finds nothing and the count stays at 1.
  node.play();
  loop.advance(1s);
  EXPECT_EQ(played, 1);  // dropped buffers never report
}

TEST_F(EngineFixture, AVoiceSpokenIntoTheCaptureJoinsTheSourceOnce) {
  VirtualAudioDevices devices;
  AudioEngine engine(loop, devices);
  std::vector<float> heard;
  engine.inputNode().installTap(0, 480, engine.inputNode().outputFormat(0), [&](const SharedPcmBuffer& b) {
    heard.insert(heard.end(), b->samples(0).begin(), b->samples(0).end());
  });
  ASSERT_TRUE(engine.start().ok());
  // Puts 4800 silent frames ahead of the voice, which is why it begins at index 4800 below.
  loop.advance(100ms);
  engine.speakIntoCapture(PcmBuffer::mono(48000, std::vector<float>(9600, 0.5f)));
  loop.advance(500ms);
  ASSERT_EQ(heard.size(), 28800u);
  // An exact comparison works because the voice is added to silence and so keeps its value; a
  // voice mixed in twice would change the value or the count.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), 0.5f), 9600) << "0.2 s of voice, once";
  EXPECT_EQ(heard[4799], 0.0f);
  EXPECT_EQ(heard[4800], 0.5f);
}

TEST_F(EngineFixture, SourcePositionCountsWhatTheTapHasReceivedOfTheFile) {
  // A quarter second of sound file, heard through a tap of 0.1 s buffers:
  // the position moves by whole buffers and passes the file's length only
  // once the tap holds all of it.
  VirtualAudioDevices devices;
  devices.capture.kind = CaptureSource::Kind::samples;
  std::vector<float> file(12000);
  // A rising ramp from 0.1 to 0.7 makes each sample differ from its neighbours and from silence,
  // so a lost, repeated or moved frame is noticed.
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = 0.1f + static_cast<float>(i) / 20000.0f;
  devices.capture.samples = PcmBuffer::mono(48000, file);
  AudioEngine engine(loop, devices);
  EXPECT_EQ(engine.inputNode().sourcePosition(), 0u);
  std::vector<float> heard;
  engine.inputNode().installTap(0, 4800, engine.inputNode().outputFormat(0), [&](const SharedPcmBuffer& b) {
    heard.insert(heard.end(), b->samples(0).begin(), b->samples(0).end());
  });
  ASSERT_TRUE(engine.start().ok());
  // After 250 ms in total all 12000 file frames are captured, but the tap has delivered only 9600
  // and still gathers 2400. The next 50 ms complete a third buffer, and the position goes to
  // 14400, past the file's end.
  static const struct {
    std::chrono::milliseconds advance;
    std::uint64_t position;
  } steps[] = {{50ms, 0}, {50ms, 4800}, {50ms, 4800}, {100ms, 9600}, {50ms, 14400}, {200ms, 24000}};
  for (const auto& step : steps) {
    loop.advance(step.advance);
    EXPECT_EQ(engine.inputNode().sourcePosition(), step.position) << "after " << step.advance.count() << " ms more";
    EXPECT_EQ(heard.size(), engine.inputNode().sourcePosition());
  }
  ASSERT_GE(heard.size(), file.size());
  EXPECT_TRUE(std::equal(file.begin(), file.end(), heard.begin())) << "the whole file, from its start";
  EXPECT_EQ(std::count(heard.begin() + 12000, heard.end(), 0.0f), 12000) << "then silence";

  // Without a tap, nothing gathers: the position is what was captured.
  engine.inputNode().removeTap(0);
  loop.advance(30ms);
  // 30 ms add 1440 frames to the 24000, with no rounding to whole buffers of 4800.
  EXPECT_EQ(engine.inputNode().sourcePosition(), 25440u);
}

TEST_F(PlayerFixture, OutputTapSeesTheMixAndNodesTakeAnotherFormat) {
  std::vector<SharedPcmBuffer> rendered;
  engine.outputNode().installTap(2400, [&](const SharedPcmBuffer& b) { rendered.push_back(b); });
  auto& node = engine.attachPlayer({24000, 1});
  node.scheduleBuffer(PcmBuffer::mono(24000, std::vector<float>(24000, 0.1f)));
  // Reconnected in stereo: the mono queue goes; stereo plays mixed down.
  node.setFormat({24000, 2});
  EXPECT_EQ(node.queuedFrames(), 0u);
  PcmBuffer stereo({24000, 2}, 4800);
  std::fill_n(stereo.channel(0), 4800, 0.2f);
  std::fill_n(stereo.channel(1), 4800, 0.6f);
  stereo.setFrameLength(4800);
  EXPECT_TRUE(node.scheduleBuffer(std::make_shared<PcmBuffer>(stereo)));
  // play() may come before the engine starts; the node then sounds from the first step.
  node.play();
  ASSERT_TRUE(engine.start().ok());
  loop.advance(200ms);
  // 200 ms at 24 kHz are 4800 frames, or two tap buffers of 2400.
  ASSERT_EQ(rendered.size(), 2u);
  EXPECT_EQ(rendered[0]->frameLength(), 2400u);
  // The mix down is the average of the channels: (0.2 + 0.6) / 2 = 0.4.
  EXPECT_NEAR(rendered[1]->samples(0)[1000], 0.4f, 0.01f);
  engine.outputNode().removeTap();
  loop.advance(200ms);
  EXPECT_EQ(rendered.size(), 2u);
}

TEST_F(PlayerFixture, RateChangesSpeedButKeepsPitch) {
  const auto path = std::filesystem::temp_directory_path() / ("zorb-rate-" + std::to_string(::getpid()) + ".wav");
  devices.playbackWavPath = path.string();
  // The fixture's engine was built before the WAV path was set, so this test makes its own.
  AudioEngine recorded(loop, devices);
  auto& node = recorded.attachPlayer({24000, 1});
  // Four seconds of tone, so that double speed, which uses about two in the second played, does
  // not run out of source.
  std::vector<float> tone(24000 * 4);
  for (std::size_t i = 0; i < tone.size(); ++i) {
    tone[i] = 0.4f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * i / 24000.0));
  }
  node.scheduleBuffer(PcmBuffer::mono(24000, tone));
  node.setRate(2.0);
  node.play();
  ASSERT_TRUE(recorded.start().ok());
  loop.advance(1s);
  recorded.stop();
  // About two seconds of the source in one second (the stretcher's start-up
  // latency pulls a little more).
  EXPECT_NEAR(*node.playerTimeSeconds(), 2.0, 0.15);
  auto played = AudioFile::read(path.string());
  ASSERT_TRUE(played.ok());
  const auto samples = (*played)->samples(0);
  int crossings = 0;
  // Counts sign changes over the last half second only, clear of the start-up. A 440 Hz tone
  // changes sign twice per cycle, so 220 cycles give 440; if the pitch rose with the speed there
  // would be about 880.
  for (std::size_t i = 12000 + 1; i < 24000; ++i) crossings += (samples[i - 1] < 0) != (samples[i] < 0) ? 1 : 0;
  EXPECT_NEAR(crossings, 440, 15);  // still 440 Hz over the half second
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace zorb::audio
