/*
 * Exercises the speech synthesizer on a virtual engine: decoding reply bytes, queueing speech,
 * following an animation pipeline, ramping the output volume, and playing music, ambience and
 * effects. Most tests start the engine, call setUpAudioGraph, queue something and advance the
 * loop; several first make the same call without a graph to see it refused. Results are read from
 * node volumes, queued frames and the output level, and from the lines collected by the print and
 * log callbacks. Audio files are written to a temporary directory that stands for the bundle and
 * is deleted after each test.
 */
#include "app/voice/audio/zorb_speech_synthesizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/audio_file.h"

namespace zorb::voice {
namespace {

using namespace std::chrono_literals;
using Node = ZorbSpeechSynthesizer::Node;

// A pipeline that records what it is handed and sends the events a test
// pushes.
struct ScriptedPipeline : SpeechAnimationPipeline {
  // Keeps the sample count and not the samples, which is all the tests compare.
  struct Call {
    std::string speechID;
    std::size_t samples;
    std::int64_t rate;
  };
  std::vector<Call> calls;
  // One entry for each stream that was asked for, kept so that a test can send events or finish
  // the stream later. Its size also tells how many times listening began.
  std::vector<runtime::AsyncStream<SpeechAnimationEvent>::Continuation> feeds;

  void processAudioDelta(std::string speechID, std::vector<float> samples, std::int64_t sampleRate) override {
    calls.push_back({std::move(speechID), samples.size(), sampleRate});
  }
  runtime::AsyncStream<SpeechAnimationEvent> conversationEventStream() override {
    auto [stream, feed] = runtime::AsyncStream<SpeechAnimationEvent>::make();
    feeds.push_back(feed);
    // The move is needed: a name from a structured binding is not moved automatically on return.
    return std::move(stream);
  }
  void send(const SpeechAnimationEvent& event) {
    for (auto& feed : feeds) feed.yield(event);
  }
};

// Writes each sample low byte first. Going through uint16 makes the shift work on the bit pattern:
// -32768 is 0x8000 and gives 00 80. The list is written repeat times, so two samples repeated 1200
// times make 4800 bytes.
foundation::Data int16Bytes(std::initializer_list<std::int16_t> samples, std::size_t repeat = 1) {
  foundation::Data bytes;
  for (std::size_t r = 0; r < repeat; ++r) {
    for (std::int16_t s : samples) {
      bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) & 0xff));
      bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    }
  }
  return bytes;
}

// At 24 kHz the frame count gives the length directly: 2400 frames last 0.1 s and 24000 last one
// second.
audio::SharedPcmBuffer constant(std::size_t frames, float value) {
  return audio::PcmBuffer::mono(24000, std::vector<float>(frames, value));
}

// The engine takes the loop, which takes the clock, so they are declared in that order. The
// synthesizer is a local of each test and is destroyed before the engine, session, pipeline and
// vectors it uses.
struct SynthesizerFixture : ::testing::Test {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  audio::AudioEngine engine{loop, devices()};
  audio::AudioSession session;
  ScriptedPipeline pipeline;
  std::vector<std::string> printed;
  std::vector<std::string> logged;
  // The test name in the path keeps tests from sharing files.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("synth-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());

  static audio::VirtualAudioDevices devices() {
    audio::VirtualAudioDevices d;
    // The output runs at the rate of the test buffers, so queued frames and elapsed time convert
    // without resampling.
    d.outputSampleRate = 24000;
    return d;
  }
  // The callbacks capture the fixture. Printed and logged lines are kept apart because tests
  // compare the whole printed list and would fail on a stray log line.
  ZorbSpeechSynthesizer::Options options(bool withPipeline = false) {
    ZorbSpeechSynthesizer::Options o;
    if (withPipeline) o.animationController = &pipeline;
    o.bundleDirectory = dir;
    o.print = [this](const std::string& line) { printed.push_back(line); };
    o.log = [this](std::string_view line, telemetry::LogLevel) { logged.emplace_back(line); };
    return o;
  }
  // A one-second file of `value` at 24 kHz, stereo when asked.
  std::filesystem::path writeTone(const std::string& name, double seconds, float value, std::uint32_t channels = 1) {
    std::filesystem::create_directories(dir);
    // The length follows the seconds argument: 0.5 gives 12000 frames and 0.1 gives 2400.
    const auto frames = static_cast<std::uint32_t>(seconds * 24000);
    audio::PcmBuffer buffer({24000, channels}, frames);
    for (std::uint32_t c = 0; c < channels; ++c) std::fill_n(buffer.channel(c), frames, value);
    buffer.setFrameLength(frames);
    const auto path = dir / name;
    EXPECT_TRUE(audio::AudioFile::write(path.string(), buffer).ok());
    return path;
  }
  void TearDown() override {
    std::error_code ec;
    // The overload with an error code doesn't throw, and a directory that was never created is no
    // error.
    std::filesystem::remove_all(dir, ec);
  }
};

TEST_F(SynthesizerFixture, ReplyBytesBecomeFloatBuffersOfTheRightLength) {
  ZorbSpeechSynthesizer synth(loop, engine, session, options());
  struct Case {
    const char* name;
    foundation::Data bytes;
    bool isFloat32;
    std::uint32_t frames;
  };
  // Three samples and one stray byte, 7 bytes in all, which still hold only 3 whole int16 frames.
  foundation::Data odd = int16Bytes({1000}, 3);
  odd.push_back(7);
  // Frames are the byte count divided by 2 or 4, rounded down: the same 4800 bytes are 2400 int16
  // or 1200 float frames. Three bytes of float data hold no frame, which is handled like empty
  // input: null and one log line.
  const Case cases[] = {
      {"oai 4800 bytes", int16Bytes({0, 1}, 1200), false, 2400},
      {"orda 4800 bytes", foundation::Data(4800, 0), true, 1200},
      {"trailing byte ignored", odd, false, 3},
      {"float short of a frame", foundation::Data(3, 0), true, 0},
      {"empty", {}, false, 0},
  };
  for (const auto& c : cases) {
    logged.clear();
    auto buffer = synth.makeFloat32Buffer(c.bytes, c.isFloat32);
    if (c.frames == 0) {
      EXPECT_EQ(buffer, nullptr) << c.name;
      EXPECT_EQ(logged, std::vector<std::string>{"Error: Failed to create AVAudioPCMBuffer"}) << c.name;
      continue;
    }
    ASSERT_NE(buffer, nullptr) << c.name;
    EXPECT_EQ(buffer->frameLength(), c.frames) << c.name;
    EXPECT_EQ(buffer->format(), (audio::AudioFormat{24000, 1})) << c.name;
  }
  EXPECT_DOUBLE_EQ(synth.makeFloat32Buffer(int16Bytes({0}, 2400), false)->durationSeconds(), 0.1);

  auto edges = synth.makeFloat32Buffer(int16Bytes({32767, -32768, 0}), false);
  EXPECT_FLOAT_EQ(edges->samples(0)[0], 1.0f);
  // The divisor is 32767, so the lowest value gives -32768 / 32767, slightly past -1, and it isn't
  // clamped.
  EXPECT_LT(edges->samples(0)[1], -1.0f);
  const float one = 0.5f;
  // Copies the float's bytes in the machine's own order, which is how the float path reads them
  // back.
  foundation::Data floatBytes(reinterpret_cast<const std::uint8_t*>(&one),
                              reinterpret_cast<const std::uint8_t*>(&one) + sizeof one);
  EXPECT_FLOAT_EQ(synth.makeFloat32Buffer(floatBytes, true)->samples(0)[0], 0.5f);
}

TEST_F(SynthesizerFixture, ScheduledSpeechReportsItsIndexAndDurationOncePlayed) {
  ZorbSpeechSynthesizer synth(loop, engine, session, options());
  std::vector<std::pair<int, double>> played;
  auto record = [&](int index, double seconds) { played.emplace_back(index, seconds); };
  // The buffer is discarded and its callback is never kept: the list compared later starts with
  // index 7.
  synth.scheduleSpeechBuffer(constant(2400, 0.1f), 1, false, false, std::nullopt, record);
  EXPECT_TRUE(played.empty()) << "without a graph nothing is queued";

  ASSERT_TRUE(engine.start().ok());
  synth.setUpAudioGraph(1);
  // The index is passed through to the callback unchanged, and reports come in the order of
  // queueing.
  synth.scheduleSpeechBuffer(constant(2400, 0.1f), 7, false, false, std::nullopt, record);
  synth.scheduleSpeechBuffer(constant(1200, 0.1f), 8, false, false, std::nullopt, record);
  EXPECT_TRUE(synth.isNodePlaying(Node::player));
  EXPECT_FLOAT_EQ(synth.nodeVolume(Node::player), 1.0f);
  EXPECT_FLOAT_EQ(synth.nodeVolume(Node::animation), 0.0f);
  // The two buffers last 0.1 + 0.05 s, so both are finished well inside 300 ms.
  loop.advance(300ms);
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].first, 7);
  EXPECT_DOUBLE_EQ(played[0].second, 0.1);
  EXPECT_EQ(played[1].first, 8);
  EXPECT_DOUBLE_EQ(played[1].second, 0.05);
  EXPECT_TRUE(pipeline.calls.empty());

  synth.scheduleSpeechBuffer(constant(24000, 0.1f), 9, false, false, std::nullopt, record);
  loop.advance(100ms);
  // Stops a one-second buffer after a tenth of it. Two more seconds pass so that a late completion
  // would be noticed.
  synth.stopSpeech();
  loop.advance(2s);
  EXPECT_EQ(played.size(), 2u) << "stopped speech reports nothing";
}

TEST_F(SynthesizerFixture, CompanionSpeechPlaysMutedAndGoesToTheAnimationPipeline) {
  ZorbSpeechSynthesizer synth(loop, engine, session, options(true));
  ASSERT_TRUE(engine.start().ok());
  synth.setUpAudioGraph(1);
  // The third argument marks speech that is voiced through the animation node, which mutes the
  // player; the fourth keeps a buffer from being handed to the pipeline. Four buffers are
  // scheduled, so three calls are expected.
  synth.scheduleSpeechBuffer(constant(2400, 0.3f), 1, true, false, std::string("speech-1"), nullptr);
  synth.scheduleSpeechBuffer(constant(2400, 0.3f), 2, true, false, std::nullopt, nullptr);
  synth.scheduleSpeechBuffer(constant(2400, 0.3f), 3, true, false, std::nullopt, nullptr);
  synth.scheduleSpeechBuffer(constant(4800, 0.3f), 4, true, true, std::nullopt, nullptr);
  EXPECT_FLOAT_EQ(synth.nodeVolume(Node::player), 0.0f);
  EXPECT_FLOAT_EQ(synth.nodeVolume(Node::animation), 1.0f);
  EXPECT_FALSE(synth.isNodePlaying(Node::player)) << "waits for the animation's audio";

  ASSERT_EQ(pipeline.calls.size(), 3u) << "orda audio is not handed over";
  EXPECT_EQ(pipeline.calls[0].speechID, "speech-1");
  for (const auto& call : pipeline.calls) {
    EXPECT_EQ(call.samples, 2400u);
    EXPECT_EQ(call.rate, 24000);
  }
  for (int i : {1, 2}) {
    EXPECT_EQ(pipeline.calls[i].speechID.rfind("animation", 0), 0u);
    // Without a given ID one is made from the word and 36 more characters, 45 in all. The check
    // below makes sure two buffers never share one.
    EXPECT_EQ(pipeline.calls[i].speechID.size(), std::string("animation").size() + 36);
  }
  EXPECT_NE(pipeline.calls[1].speechID, pipeline.calls[2].speechID);
}

TEST_F(SynthesizerFixture, AnimationEventsPlayTheReleasedAudioAndEndIt) {
  ZorbSpeechSynthesizer synth(loop, engine, session, options(true));
  ASSERT_TRUE(engine.start().ok());
  synth.setUpAudioGraph(1);
  synth.isPlaying.send(true);
  synth.startListeningToAnimationController();
  // The stream is looked for after the loop has run, since listening may start in a queued task.
  loop.runUntilIdle();
  ASSERT_EQ(pipeline.feeds.size(), 1u);

  pipeline.send(speech_animation_event::AnimationEnded{"s0"});
  loop.runUntilIdle();
  EXPECT_FALSE(synth.isNodePlaying(Node::player)) << "an end while nothing plays changes nothing";

  // The speech is queued on the player but held back. An interruption event doesn't release it;
  // only the processed delta below starts both nodes.
  synth.scheduleSpeechBuffer(constant(24000, 0.3f), 1, true, false, std::string("s1"), nullptr);
  pipeline.send(speech_animation_event::SpeechInterrupted{"s1", 10});
  loop.runUntilIdle();
  EXPECT_FALSE(synth.isNodePlaying(Node::animation));
  // The delta's own rate is not used: 12000 samples play at 24 kHz.
  pipeline.send(speech_animation_event::DeltaProcessed{"s1", {std::vector<float>(12000, 0.4f), 16000}});
  loop.runUntilIdle();
  EXPECT_TRUE(synth.isNodePlaying(Node::animation));
  EXPECT_TRUE(synth.isNodePlaying(Node::player));
  // The whole delta is queued as it came. Resampling from 16 to 24 kHz would have made it 18000
  // frames.
  EXPECT_EQ(synth.queuedFrames(Node::animation), 12000u);
  loop.advance(200ms);
  // Both nodes run, but the player's volume is 0. If it were heard, the level would be near 0.3 +
  // 0.4 = 0.7.
  EXPECT_NEAR(engine.outputNode().level(), 0.4f, 0.05f) << "only the animation node is heard";

  pipeline.send(speech_animation_event::AnimationEnded{"s1"});
  loop.runUntilIdle();
  EXPECT_FALSE(synth.isNodePlaying(Node::player));
  EXPECT_FALSE(synth.isNodePlaying(Node::animation));
  // The two nodes end differently: the animation's queue is cleared, while the player keeps its
  // unplayed frames.
  EXPECT_EQ(synth.queuedFrames(Node::animation), 0u);
  EXPECT_GT(synth.queuedFrames(Node::player), 0u) << "paused, not dropped";
  // The first end event printed its line too, although it changed nothing.
  EXPECT_EQ(printed, std::vector<std::string>({"event onAnimationEnded for speechID: s0",
                                               "event onAnimationEnded for speechID: s1"}));

  // A failing sequence prints one line and stops listening.
  pipeline.feeds[0].finish(Error("animation", "engine gone"));
  loop.runUntilIdle();
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_EQ(printed[2].rfind("ListenAnimationController error ", 0), 0u);

  // Stopping also sets isPlaying to false, in addition to ending the listening.
  synth.stopListeningToAnimationController();
  loop.runUntilIdle();
  EXPECT_FALSE(synth.isPlaying.value());
  EXPECT_FALSE(synth.isListeningToAnimationController());
}

TEST_F(SynthesizerFixture, SettingTheControllerListensOnlyWhileActive) {
  ZorbSpeechSynthesizer synth(loop, engine, session, options());
  synth.startListeningToAnimationController();
  EXPECT_FALSE(synth.isListeningToAnimationController()) << "no controller";
  synth.setAnimationController(&pipeline);
  loop.runUntilIdle();
  EXPECT_FALSE(synth.isListeningToAnimationController()) << "not active";
  synth.isPlaying.send(true);
  // Turning isPlaying on isn't relied on to start listening. The controller is set again, and that
  // call finds the synthesizer active.
  synth.setAnimationController(&pipeline);
  loop.runUntilIdle();
  EXPECT_TRUE(synth.isListeningToAnimationController());
}

TEST_F(SynthesizerFixture, OutputVolumeRampsOverAQuarterSecond) {
  ZorbSpeechSynthesizer synth(loop, engine, session, options());
  synth.setUpAudioGraph(1);
  // The second argument applies the volume at once. With false, the next call ramps from 1.0 to
  // 0.2.
  synth.setOutputVolume(1.0f, true);
  synth.setOutputVolume(0.2f, false);
  EXPECT_TRUE(synth.isFading());
  loop.advance(125ms);
  // Half of the quarter second has passed, so the volume is midway: 1.0 - 0.8 / 2 = 0.6.
  EXPECT_NEAR(synth.mixerOutputVolume(), 0.6f, 0.04f);
  loop.advance(125ms + 17ms);  // the first refresh after the quarter second
  EXPECT_FLOAT_EQ(synth.mixerOutputVolume(), 0.2f);
  EXPECT_FALSE(synth.isFading());

  // A new ramp during a ramp restarts from where it is.
  synth.setOutputVolume(1.0f, false);
  loop.advance(100ms);
  // After 100 of 250 ms the volume is near 0.2 + 0.8 × 0.4 = 0.52. One refresh of the new ramp
  // lowers it by a few hundredths. Restarting from 1.0 would break the upper bound and restarting
  // from 0.2 the lower one.
  const float reached = synth.mixerOutputVolume();
  synth.setOutputVolume(0.0f, false);
  loop.advance(17ms);
  EXPECT_LT(synth.mixerOutputVolume(), reached);
  EXPECT_GT(synth.mixerOutputVolume(), reached * 0.8f);

  session.setOutputVolume(0.7f);
  // With no volume given, the session's volume is used. Setting it at once also ends the running
  // ramp, and the extra second shows that no later refresh overwrites 0.7.
  synth.setOutputVolume(std::nullopt, true);
  EXPECT_FALSE(synth.isFading());
  EXPECT_FLOAT_EQ(synth.mixerOutputVolume(), 0.7f);
  loop.advance(1s);
  EXPECT_FLOAT_EQ(synth.mixerOutputVolume(), 0.7f);
}

TEST_F(SynthesizerFixture, TheOutputIsMeteredAndScaledByTheMixerLevel) {
  ZorbSpeechSynthesizer synth(loop, engine, session, options());
  ASSERT_TRUE(engine.start().ok());
  synth.setUpAudioGraph(1);
  synth.setOutputVolume(0.5f, true);
  // The samples are negative to show that magnitude is metered: 0.4 × 0.5 = 0.2. The two-second
  // buffer is still sounding when the level is read.
  synth.scheduleSpeechBuffer(constant(48000, -0.4f), 1, nullptr);
  loop.advance(1s);
  EXPECT_NEAR(synth.currentAmplitude.value(), 0.2f, 0.02f);
}

TEST_F(SynthesizerFixture, MusicLoopsAndWaitsForSilenceAfterAMissingTrack) {
  ZorbSpeechSynthesizer synth(loop, engine, session, options());
  writeTone("theme.wav", 0.5, 0.25f, 2);
  synth.startMusic("theme.wav");
  EXPECT_EQ(printed, std::vector<std::string>{"startMusic. audio engine is not running"});
  EXPECT_FALSE(synth.isMusicPlaying());

  ASSERT_TRUE(engine.start().ok());
  synth.setUpAudioGraph(1);
  printed.clear();
  // A name that climbs out of the bundle directory is treated like a missing file, even where a
  // file of that name exists inside the directory.
  for (const char* name : {"absent.wav", "../theme.wav"}) {
    synth.fadeMusic(0, 0, 0);
    synth.startMusic(name);
    // A failed start still marks music as playing, so the following start of a real track is held
    // back until a fade reaches zero. The fade at the top of each round clears that mark.
    EXPECT_TRUE(synth.isMusicPlaying()) << name;
    synth.startMusic("theme.wav");
    EXPECT_FALSE(synth.isNodePlaying(Node::music)) << "waits for a fade to silence: " << name;
  }
  // One line for each failed name; the starts that were held back print nothing. The text is fixed
  // and doesn't carry the requested name.
  EXPECT_EQ(printed, std::vector<std::string>(2, "Could not find music.mp3 in bundle"));

  synth.fadeMusic(0, 0, 0);
  EXPECT_FALSE(synth.isMusicPlaying());
  synth.startMusic("theme.wav");
  EXPECT_TRUE(synth.isNodePlaying(Node::music));
  // One pass of the half-second file: 0.5 × 24000 frames.
  EXPECT_EQ(synth.queuedFrames(Node::music), 12000u);
  loop.advance(2s);  // four times through the half-second file
  EXPECT_TRUE(synth.isNodePlaying(Node::music));
  EXPECT_GT(synth.queuedFrames(Node::music), 0u) << "queued again after each pass";
  EXPECT_FLOAT_EQ(synth.nodeVolume(Node::music), 1.0f);
  EXPECT_NEAR(engine.outputNode().level(), 0.25f, 0.03f);

  synth.fadeMusic(0, 0.5, 0);
  // Half a second is 15 steps of about 33.3 ms. After 14 the volume is still above 0, and the
  // extra millisecond keeps the check clear of a step's exact time. The next step reaches 0 and
  // stops the node.
  loop.advance(14 * 33333333ns + 1ms);
  EXPECT_GT(synth.nodeVolume(Node::music), 0.0f) << "15 steps for half a second";
  loop.advance(33333333ns);
  EXPECT_FLOAT_EQ(synth.nodeVolume(Node::music), 0.0f);
  EXPECT_FALSE(synth.isMusicPlaying());
  EXPECT_FALSE(synth.isNodePlaying(Node::music));
  // Long enough for several passes, so a completion that queued the file again would show.
  loop.advance(2s);
  EXPECT_EQ(synth.queuedFrames(Node::music), 0u) << "a stopped loop is not restarted";
}

TEST_F(SynthesizerFixture, AmbienceAndMusicCrossFade) {
  ZorbSpeechSynthesizer synth(loop, engine, session, options());
  const auto rain = writeTone("rain.wav", 1, 0.5f);
  writeTone("theme.wav", 1, 0.25f);
  synth.playAmbientMusic(rain);
  EXPECT_EQ(printed, std::vector<std::string>{"Ambient music node is not initialized"});
  ASSERT_TRUE(engine.start().ok());
  synth.setUpAudioGraph(1);
  printed.clear();

  // No path and a path that can't be read are reported differently: the first gives the
  // missing-file line, the second an error from opening the file.
  synth.playAmbientMusic(std::nullopt);
  synth.playAmbientMusic(dir / "unreadable.wav");
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(printed[0], "Could not find music.mp3 in bundle");
  EXPECT_EQ(printed[1].rfind("Error setting up music playback: ", 0), 0u);

  synth.startMusic("theme.wav");
  loop.advance(1100ms);
  EXPECT_FLOAT_EQ(synth.nodeVolume(Node::music), 1.0f);
  synth.playAmbientMusic(rain);
  // Ambience begins at silence and rises while the music falls, so both sound during the change.
  EXPECT_FLOAT_EQ(synth.nodeVolume(Node::ambient), 0.0f);
  loop.advance(1100ms);
  EXPECT_NEAR(synth.nodeVolume(Node::ambient), 0.13f, 1e-5);
  EXPECT_TRUE(synth.isAmbientMusicPlaying());
  EXPECT_FALSE(synth.isMusicPlaying()) << "faded to silence and stopped";
  EXPECT_FALSE(synth.isNodePlaying(Node::music));

  synth.startMusic("theme.wav");
  // Slightly longer than the half-second fade of the ambience, so it has reached zero and stopped.
  loop.advance(600ms);
  EXPECT_FALSE(synth.isAmbientMusicPlaying()) << "ambience out over half a second";
  EXPECT_TRUE(synth.isMusicPlaying());
}

TEST_F(SynthesizerFixture, CancelledFadesEndDifferentlyForAmbienceAndMusic) {
  ZorbSpeechSynthesizer synth(loop, engine, session, options());
  ASSERT_TRUE(engine.start().ok());
  synth.setUpAudioGraph(1);
  const auto rain = writeTone("rain.wav", 1, 0.5f);
  synth.playAmbientMusic(rain);
  loop.advance(1100ms);

  // Ambient: 0.13 → 1 cancelled half-way jumps to 1 before the next fade.
  synth.fadeAmbientMusic(1, 1, 0);
  loop.advance(500ms);
  // This fade has a delay of one second, so it hasn't moved the volume yet. The 1.0 read below
  // comes from cancelling the earlier fade.
  synth.fadeAmbientMusic(0.5f, 1, 1);
  EXPECT_FLOAT_EQ(synth.nodeVolume(Node::ambient), 1.0f);

  // Music: 1 → 0 cancelled half-way keeps what it reached.
  synth.fadeMusic(1, 0, 0);
  // A one-second fade from 1 to 0 is near 0.5 after 500 ms. The wide bounds only make sure the
  // value is clearly between both ends.
  synth.fadeMusic(0, 1, 0);
  loop.advance(500ms);
  const float reached = synth.nodeVolume(Node::music);
  EXPECT_GT(reached, 0.3f);
  EXPECT_LT(reached, 0.7f);
  // Also delayed by a second, so any change seen right after the call would come from the
  // cancellation.
  synth.fadeMusic(0.9f, 1, 1);
  EXPECT_FLOAT_EQ(synth.nodeVolume(Node::music), reached);

  // A fade to the current volume takes effect at once.
  synth.fadeMusic(reached, 1, 0);
  EXPECT_FLOAT_EQ(synth.nodeVolume(Node::music), reached);
  // The delayed fade to 0.9 would have ended after 1 + 1 = 2 seconds, so three seconds are enough
  // to expose it if it had survived.
  loop.advance(3s);
  EXPECT_FLOAT_EQ(synth.nodeVolume(Node::music), reached) << "and cancelled the delayed one";
}

TEST_F(SynthesizerFixture, EffectsPlayOneAfterAnother) {
  ZorbSpeechSynthesizer synth(loop, engine, session, options());
  const auto click = writeTone("click.wav", 0.1, 0.3f);
  synth.playSoundEffect(click);
  EXPECT_TRUE(printed.empty()) << "no node: silent";
  ASSERT_TRUE(engine.start().ok());
  synth.setUpAudioGraph(1);
  // A file that can't be opened prints an error and queues nothing, as the frame count below
  // confirms.
  synth.playSoundEffect(dir / "missing.wav");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].rfind("Play sound effect error ", 0), 0u);
  synth.playSoundEffect(click);
  synth.playSoundEffect(click);
  EXPECT_TRUE(synth.isNodePlaying(Node::effects));
  // Two clicks of 2400 frames wait in one queue.
  EXPECT_EQ(synth.queuedFrames(Node::effects), 4800u);
  // At 150 ms the first click is over and the second is sounding. Had they been played together,
  // the output would be silent by now. By 250 ms both are done.
  loop.advance(150ms);
  EXPECT_NEAR(engine.outputNode().level(), 0.3f, 0.03f);
  loop.advance(100ms);
  EXPECT_EQ(synth.queuedFrames(Node::effects), 0u);
}

}  // namespace
}  // namespace zorb::voice
