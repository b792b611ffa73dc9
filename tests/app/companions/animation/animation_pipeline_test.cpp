// The speech-to-animation path end to end on virtual time: the engine
// plug-in, the inference, the conversation controller and the processor.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <thread>

#include "app/companions/animation/animation_conversation_controller.h"
#include "app/companions/animation/companion_speech_animation.h"
#include "app/voice/audio/zorb_speech_synthesizer.h"
#include "platform/audio/audio_file.h"
#include "platform/runtime/check.h"
#include "engine_harness.h"

namespace zorb::companions {
namespace {

using testing::Collector;
using testing::EngineHarness;
namespace ev = animation_conversation_event;

// Speech-like audio at 24000 Hz: 0.3 s syllables of a 220 Hz tone with 0.2 s pauses.
std::vector<float> speech(double seconds) {
  // The fraction is cut off: 2.0 seconds give 48000 samples.
  std::vector<float> out(static_cast<std::size_t>(seconds * 24000));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = i / 24000.0;
    // Each half second starts voiced: t = 0.25 lies in the tone, and t = 0.35 in the pause.
    const bool voiced = std::fmod(t, 0.5) < 0.3;
    // A peak of 0.4 leaves room below full scale, so the later conversion to 16 bits does not
    // clip.
    out[i] = voiced ? static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 220 * t)) : 0.0f;
  }
  return out;
}

// Runs the controller, inference and engine harness on the single loop in h, so a test decides
// when work runs and how much time passes. SetUp creates the controller and loads the models; the
// tests start the conversation themselves.
class AnimationPipelineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(loadModels()); }
  // Destroys the controller while the harness, models and inference it was built on still exist.
  // For a test that has already reset it, this does nothing.
  void TearDown() override { controller.reset(); }
  // The answer comes from the models manager and not from the task. The second path does not
  // exist, and loading still succeeds from the first folder.
  bool loadModels() {
    auto task = runtime::spawn(h.loop, makeController()->loadModels(testing::resourcesPath() / "models", "/nonexistent"));
    h.loop.runUntilIdle();
    return models.isLoaded();
  }
  // Creates the controller on the first call, made in SetUp, and returns the same one afterwards.
  // The calls inside the tests therefore do not start over.
  AnimationConversationController* makeController() {
    if (!controller) {
      AnimationConversationController::Settings settings;
      // The bound the loading tests rely on: a load delay of 1500 ms fits within three seconds,
      // and a character that never loads runs past it.
      settings.engineViewTimeout = std::chrono::seconds(3);
      controller = std::make_unique<AnimationConversationController>(h.loop, h.loop, *h.manager, inference, 1.0f,
                                                                     settings);
      // Subscribes as soon as the controller exists, so events from the start of a conversation
      // are collected too.
      events = std::make_unique<Collector<AnimationConversationEvent>>(h.loop, controller->conversationEventStream());
    }
    return controller.get();
  }
  // Feeds `audio` in chunks of the given sizes, repeating the pattern.
  void feed(const std::string& id, const std::vector<float>& audio, std::vector<std::size_t> sizes = {4800}) {
    // Sizes are used in turn and the last chunk is cut to what is left. A size of 0 sends an empty
    // chunk and moves on, but at least one size must be above 0, or the loop would not end.
    std::size_t at = 0, k = 0;
    while (at < audio.size()) {
      const std::size_t n = std::min(sizes[k++ % sizes.size()], audio.size() - at);
      // A failed assertion returns from feed() and not from the calling test, so the test carries
      // on with a partly fed speech.
      ASSERT_TRUE(controller->processAudioDelta(id, std::span<const float>(audio).subspan(at, n), 24000,
                                                AnimationStyle::speech, AnimationModifier::none())
                      .ok());
      at += n;
      // Runs what the chunk has queued without moving the virtual clock.
      h.loop.runUntilIdle();
    }
  }
  // Joins the audio of the events received so far for one speech in the order they came. Comparing
  // it with the input finds samples that were lost, repeated or reordered.
  std::vector<float> released(const std::string& id) {
    std::vector<float> out;
    for (const auto& d : events->only<ev::OnAudioDeltaProcessed>()) {
      if (d.speechID == id) out.insert(out.end(), d.delta.audio.begin(), d.delta.audio.end());
    }
    return out;
  }
  // The engine calls of the speech path, in order.
  std::vector<std::string> speechCalls() {
    // Matches whole lines, so "interrupt" does not also count "interruptAndAppend".
    // "interruptAndPlay" is not listed, and the test that needs it searches the raw log.
    static const std::set<std::string> wanted = {"updatePersonality", "playCharacterSpeech", "appendAnimation",
                                                 "appendBlendShapesData", "appendAudio", "interruptAndAppend",
                                                 "interrupt"};
    std::vector<std::string> out;
    // The log is read from its beginning each time, so counts include the earlier speeches of the
    // same test.
    std::istringstream log(h.bridge().engineCallLog());
    for (std::string line; std::getline(log, line);) {
      if (wanted.contains(line)) out.push_back(line);
    }
    return out;
  }

  void speakWhileLoading(const char* loadDelayMs, bool neverLoads, bool played);

  EngineHarness h;
  AnimationModelsManager models;
  // Built from h.loop and models, which is why both are declared before it.
  AnimationInferenceController inference{h.loop, models};
  std::unique_ptr<AnimationConversationController> controller;
  std::unique_ptr<Collector<AnimationConversationEvent>> events;
};

TEST_F(AnimationPipelineTest, ReplyAudioIsAnimatedInOrderAndReleasedWhole) {
  h.show();
  controller->startConversation();
  const auto audio = speech(2.2);
  feed("s1", audio, {4800});
  controller->finishSpeech("s1");
  // Well past the 2.2 seconds of speech, so that the animation can finish and report its end.
  h.advance(std::chrono::seconds(5));
  EXPECT_EQ(released("s1"), audio);
  auto calls = speechCalls();
  // Two opening calls and at least one full group of three.
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(calls[0], "updatePersonality");
  EXPECT_EQ(calls[1], "playCharacterSpeech");
  // After the opening calls the log must consist of whole groups: movement, face, then sound. With
  // eight calls, i is 2 and then 5, and the last index read is 7; the assertion stops the test
  // before an incomplete group is indexed.
  for (std::size_t i = 2; i < calls.size(); i += 3) {
    ASSERT_LT(i + 2, calls.size());
    EXPECT_EQ(calls[i], "appendAnimation");
    EXPECT_EQ(calls[i + 1], "appendBlendShapesData");
    EXPECT_EQ(calls[i + 2], "appendAudio");
  }
  ASSERT_EQ(events->only<ev::OnAnimationEnded>().size(), 1u);
  EXPECT_EQ(events->only<ev::OnAnimationEnded>()[0].speechID, "s1");
}

TEST_F(AnimationPipelineTest, ACallOffTheControllersExecutorStopsTheProgram) {
  // Without the checks the call would not stop the program, so there would be no death to expect.
  if constexpr (!runtime::kDCheckIsOn) GTEST_SKIP() << "checks are off in this build";
  // This style runs the death test in a freshly started process and not in a plain fork, which
  // suits a statement that starts a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(std::thread([&] { controller->startConversation(); }).join(),
               "the animation conversation used off its executor");
}

TEST_F(AnimationPipelineTest, ChunksOfAnySizeReleaseTheSameAudio) {
  h.show();
  makeController()->startConversation();
  const auto audio = speech(3.7);
  // One round of the pattern is 55337 samples and the speech has 88800, so a second round begins:
  // it sends 7337 samples in small chunks and cuts the last chunk from 48000 to 26126.
  feed("s1", audio, {1, 333, 7001, 2, 0, 24000 * 2});
  controller->finishSpeech("s1");
  h.advance(std::chrono::seconds(4));
  EXPECT_EQ(released("s1"), audio);
  EXPECT_EQ(speechCalls()[1], "playCharacterSpeech");
}

TEST_F(AnimationPipelineTest, TheNextSpeechStartsFreshAndStaleChunksAreDropped) {
  h.show();
  makeController()->startConversation();
  const auto first = speech(2.0), second = speech(1.0);
  // The first 1.5 seconds of the speech. Its last half second is sent after the second speech has
  // begun and must not be heard.
  feed("s1", std::vector<float>(first.begin(), first.begin() + 36000));
  feed("s2", second);
  feed("s1", std::vector<float>(first.begin() + 36000, first.end()));  // stale: dropped
  controller->finishSpeech("s1");                                        // stale: ignored
  controller->finishSpeech("s2");
  h.advance(std::chrono::seconds(4));
  EXPECT_EQ(released("s2"), second);
  EXPECT_GT(released("s1").size(), 0u);
  // Some audio of the first speech was released before the second began; what was still waiting
  // was discarded at the switch.
  EXPECT_LT(released("s1").size(), 36000u);
  auto calls = speechCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "playCharacterSpeech"), 2);
  EXPECT_EQ(events->only<ev::OnAnimationEnded>().back().speechID, "s2");
  // After its animation ended, a third speech starts afresh too.
  feed("s3", speech(1.0));
  controller->finishSpeech("s3");
  h.advance(std::chrono::seconds(3));
  // The earlier list is a snapshot, so the log has to be read again to include the third speech.
  calls = speechCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "playCharacterSpeech"), 3);
}

TEST_F(AnimationPipelineTest, AnInterruptCutsTheSpeechAndBringsTheCharacterToRest) {
  h.show();
  makeController()->startConversation();
  feed("s1", speech(1.5));
  // Lets part of the speech play, so that the interrupt has a position above 0 ms to report.
  h.advance(std::chrono::milliseconds(400));
  controller->interruptSpeech(std::nullopt);
  // Runs the interrupt's queued work before more audio arrives for the same speech.
  h.loop.runUntilIdle();
  feed("s1", speech(0.5));  // ignored
  controller->finishSpeech("s1");
  h.advance(std::chrono::seconds(2));
  auto interrupted = events->only<ev::OnAudioSpeechInterrupted>();
  ASSERT_EQ(interrupted.size(), 1u);
  EXPECT_EQ(interrupted[0].speechID, "s1");
  EXPECT_GT(interrupted[0].ms, 0);
  // An interrupt without an animation ends with this engine call, and nothing sent for the cut
  // speech afterwards adds another from the list.
  EXPECT_EQ(speechCalls().back(), "interruptAndAppend");
  const auto releasedBefore = released("s1").size();
  EXPECT_LE(releasedBefore, speech(1.5).size());
  // A second interrupt of the same speech does nothing; a new speech starts cleanly.
  controller->interruptSpeech(std::nullopt);
  feed("s2", speech(1.0));
  controller->finishSpeech("s2");
  h.advance(std::chrono::seconds(3));
  EXPECT_EQ(events->only<ev::OnAudioSpeechInterrupted>().size(), 1u);
  EXPECT_EQ(released("s2"), speech(1.0));
}

TEST_F(AnimationPipelineTest, AnInterruptWithAnAnimationPlaysItAndDropsTheSpeech) {
  h.show();
  controller->startConversation();
  feed("s1", speech(1.2));
  // Taken just before the interrupt, so that equality at the end shows that neither the waiting
  // audio nor the audio fed later was released.
  const auto before = released("s1").size();
  // Naming an animation selects the engine's interruptAndPlay. No interrupted event is sent on
  // this path, unlike when nullopt is passed.
  controller->interruptSpeech(std::int32_t{5});
  feed("s1", speech(1.5));
  controller->finishSpeech("s1");
  h.advance(std::chrono::seconds(2));
  EXPECT_NE(h.bridge().engineCallLog().find("interruptAndPlay"), std::string::npos);
  EXPECT_EQ(released("s1").size(), before);
  EXPECT_TRUE(events->only<ev::OnAudioSpeechInterrupted>().empty());
}

TEST_F(AnimationPipelineTest, WithoutACharacterTheAudioIsStillReleased) {
  // Starts the engine without showing a character, so there is nothing to animate.
  h.start();
  makeController()->startConversation();
  const auto audio = speech(1.5);
  feed("s1", audio);
  controller->finishSpeech("s1");
  h.advance(std::chrono::seconds(2));
  EXPECT_EQ(released("s1"), audio);
  EXPECT_TRUE(speechCalls().empty());
}

// A character still loading is awaited; one that never loads is given up at
// the bound, and its audio is released without engine calls.
void AnimationPipelineTest::speakWhileLoading(const char* loadDelayMs, bool neverLoads, bool played) {
  // The options are set before the engine starts and before the character is requested, so that
  // they apply to this load.
  h.bridge().setEngineOption("load_delay_ms", loadDelayMs);
  if (neverLoads) h.bridge().setEngineOption("never_load", "1");
  h.start();
  h.manager->loadCharacter(1, std::nullopt);
  controller->startConversation();
  const auto audio = speech(1.5);
  feed("s1", audio);
  controller->finishSpeech("s1");
  // Longer than the three second bound and the 1.5 second speech together, so both outcomes are
  // settled by then.
  h.advance(std::chrono::seconds(8));
  EXPECT_EQ(released("s1"), audio);
  const auto calls = speechCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "playCharacterSpeech"), played ? 1 : 0);
}

TEST_F(AnimationPipelineTest, ALoadingCharacterIsAwaited) { speakWhileLoading("1500", false, true); }

TEST_F(AnimationPipelineTest, ACharacterThatNeverLoadsIsGivenUpAtTheBound) { speakWhileLoading("0", true, false); }

TEST_F(AnimationPipelineTest, StopDropsPendingWorkAndStartBeginsAnew) {
  h.show();
  makeController()->startConversation();
  // Chunks of a single sample are accepted elsewhere, so it is the rate of 2000 that is refused
  // here, not the length.
  EXPECT_FALSE(controller->processAudioDelta("s1", std::vector<float>(100), 2000, AnimationStyle::speech,
                                             AnimationModifier::none()).ok());
  feed("s1", speech(0.8));
  controller->stopConversation();
  h.advance(std::chrono::seconds(2));
  // Counted after time has passed, so that events caused by the stop itself are already included.
  const auto before = events->items().size();
  // A stopped controller still answers ok, as feed() asserts, and drops the chunk without an
  // event.
  feed("s1", speech(0.5));  // ignored while stopped
  EXPECT_EQ(events->items().size(), before);
  controller->startConversation();
  const auto audio = speech(1.0);
  feed("s1", audio);  // the same id counts as new after a stop
  controller->finishSpeech("s1");
  h.advance(std::chrono::seconds(3));
  // Also holds what the first speech under this id released before the stop, so only the last
  // 24000 samples are compared with the new audio.
  const auto all = released("s1");
  // Fatal, because the comparison below would otherwise start before the beginning of the vector.
  ASSERT_GE(all.size(), audio.size());
  EXPECT_TRUE(std::equal(audio.begin(), audio.end(), all.end() - static_cast<std::ptrdiff_t>(audio.size())));
}

TEST_F(AnimationPipelineTest, AStopLeftPendingByAControllerThatIsGoneReachesNoEngine) {
  h.show();
  makeController()->startConversation();
  feed("s1", speech(0.5));
  const auto interrupts = [&] {
    const auto calls = speechCalls();
    return std::count(calls.begin(), calls.end(), "interrupt");
  };
  const auto before = interrupts();
  // Leaves its engine work queued on the loop. The loop must not run before the controller is
  // destroyed, or the stop would reach the engine in the normal way.
  controller->stopConversation();
  controller.reset();
  h.loop.runUntilIdle();
  EXPECT_EQ(interrupts(), before) << "the engine (perhaps gone as well) is not touched for a gone controller";
}

TEST_F(AnimationPipelineTest, MissingModelsFailTheLoadAndLeaveTheAudioPlayable) {
  // SetUp has already loaded the models, so they have to go before a failed load can leave the
  // manager empty.
  models.unloadModels();
  ::testing::internal::CaptureStderr();
  auto task = runtime::spawn(h.loop, makeController()->loadModels("/nonexistent", "/nonexistent"));
  h.loop.runUntilIdle();
  // Fetching the captured text also ends the capture. The failed load shows itself on stderr and
  // through isLoaded().
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Failed to preload resources: "), std::string::npos);
  EXPECT_FALSE(models.isLoaded());
  h.show();
  controller->startConversation();
  const auto audio = speech(1.2);
  feed("s1", audio);
  controller->finishSpeech("s1");
  h.advance(std::chrono::seconds(2));
  EXPECT_EQ(released("s1"), audio);
  // A character is shown here, yet without models the audio passes straight through and the engine
  // gets no speech calls.
  EXPECT_TRUE(speechCalls().empty());
}

// The speech synthesizer hands the reply to the pipeline and plays what it
// releases: the voice node stays silent, every chunk is still reported
// played, the character speaks, and the whole reply is heard once.
TEST_F(AnimationPipelineTest, TheSynthesizerPlaysTheReplyInStepWithTheCharacter) {
  const auto wav = std::filesystem::temp_directory_path() / "companion-synthesizer-playback.wav";
  audio::VirtualAudioDevices devices;
  // The same rate as the speech. The energies compared at the end are sums over samples, so
  // recording at twice the rate would roughly double one of them.
  devices.outputSampleRate = 24000;
  devices.playbackWavPath = wav.string();
  audio::AudioEngine engine(h.loop, devices);
  audio::AudioSession session;
  CompanionSpeechAnimation pipeline(h.loop, *makeController());
  std::vector<std::string> printed;
  voice::ZorbSpeechSynthesizer::Options options;
  options.animationController = &pipeline;
  options.print = [&](const std::string& line) { printed.push_back(line); };
  voice::ZorbSpeechSynthesizer synth(h.loop, engine, session, options);
  ASSERT_TRUE(engine.start().ok());
  synth.setUpAudioGraph(1);
  synth.isPlaying.send(true);
  // Starts listening before the conversation begins, so that no released audio is missed.
  synth.startListeningToAnimationController();
  h.show();
  controller->startConversation();

  const auto audio = speech(2.2);
  std::vector<int> played;
  double sent = 0;
  // Buffers of 2400 samples last a tenth of a second; 52800 samples make 22 of them, numbered from
  // 1.
  for (std::size_t at = 0, index = 1; at < audio.size(); at += 2400, ++index) {
    foundation::Data bytes;
    for (std::size_t i = at; i < std::min(at + 2400, audio.size()); ++i) {
      // Writes the low byte first. Going through an unsigned type keeps the sign out of the shift:
      // -2 becomes 0xfffe and is sent as fe ff.
      const auto v = static_cast<std::int16_t>(std::lround(audio[i] * 32767));
      bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) & 0xff));
      bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
    }
    auto buffer = synth.makeFloat32Buffer(bytes, false);
    // Measured on the converted buffer and not on the source, so that the rounding to 16 bits does
    // not count as a loss in playback.
    for (float v : buffer->samples(0)) sent += static_cast<double>(v) * v;
    synth.scheduleSpeechBuffer(buffer, static_cast<int>(index), true, false, std::string("s1"),
                               [&](int i, double) { played.push_back(i); });
    // A tenth of a second of audio arrives every 20 ms, so the reply comes in five times faster
    // than it is spoken and has to queue.
    h.advance(std::chrono::milliseconds(20));
  }
  h.loop.runUntilIdle();
  controller->finishSpeech("s1");
  h.advance(std::chrono::seconds(5));
  // Stopped before the recording is read back.
  engine.stop();

  // Division that rounds up: (52800 + 2399) / 2400 is 22. Each buffer reports once, and the loop
  // below checks their order.
  ASSERT_EQ(played.size(), (audio.size() + 2399) / 2400);
  for (std::size_t i = 0; i < played.size(); ++i) EXPECT_EQ(played[i], static_cast<int>(i + 1));
  const auto calls = speechCalls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[1], "playCharacterSpeech");
  EXPECT_EQ(printed, std::vector<std::string>{"event onAnimationEnded for speechID: s1"});
  EXPECT_FALSE(synth.isNodePlaying(voice::ZorbSpeechSynthesizer::Node::player));

  auto heard = audio::AudioFile::read(wav.string());
  ASSERT_TRUE(heard.ok());
  double energy = 0;
  for (float v : (*heard)->samples(0)) energy += static_cast<double>(v) * v;
  // Playing the reply on two nodes in step would double the amplitude and bring the ratio near 4;
  // silence would bring it to 0.
  EXPECT_NEAR(energy / sent, 1.0, 0.02) << "the reply is heard once, from the animation node only";
  std::filesystem::remove(wav);
}

}  // namespace
}  // namespace zorb::companions

namespace zorb::companions {
namespace {

TEST(AnimationModelsManagerTest, ACorruptOrMissingModelFailsTheLoad) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("companion-models-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  // Works on a copy, because the test damages model files that other tests load.
  std::filesystem::copy(testing::resourcesPath() / "models", folder, std::filesystem::copy_options::recursive);
  AnimationModelURLs urls;
  const auto& names = AnimationConversationController::modelFileNames();
  // Filled by position, so the order of modelFileNames() has to match the order of the fields in
  // AnimationModelURLs.
  urls = {folder / names[0], folder / names[1], folder / names[2], folder / names[3],
          folder / names[4], folder / names[5], folder / names[6], folder / names[7]};
  AnimationModelsManager models;
  // The untouched copy has to load first, so that the next failure can be put down to the damaged
  // file.
  ASSERT_TRUE(models.loadModels(urls).ok());
  // Empties the manager, so that isLoaded() after the failed load does not answer for the earlier
  // success.
  models.unloadModels();
  std::ofstream(folder / names[3] / "model.txt") << "garbage";
  auto corrupt = models.loadModels(urls);
  ASSERT_FALSE(corrupt.ok());
  // The message has to name the model that failed, so that one bad file out of eight can be found.
  EXPECT_NE(corrupt.error().message().find(names[3]), std::string::npos);
  EXPECT_FALSE(models.isLoaded());
  std::filesystem::remove_all(folder / names[5]);
  EXPECT_FALSE(models.loadModels(urls).ok());
  urls.wristEmbeddingURL.reset();
  EXPECT_FALSE(models.loadModels(urls).ok());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zorb::companions
