/*
 * Drives the rendering bridge against a loadable test engine, mostly through a harness that owns
 * the bridge, its manager and a loop whose time the tests move by hand. Calls go from the bridge
 * to the engine's registered functions, which the engine's call log records, and the engine's
 * notifications come back as events on the manager's stream. Engine options change its behaviour
 * and are set before the engine is started or a scene is shown. Because the engine instance is
 * shared by the process, a harness has to be gone before another can take it.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <functional>

#include "engine_harness.h"

namespace zorb::companions {
namespace {

using testing::Collector;
using testing::EngineHarness;

// Looks for the name with its line end, so that "interrupt" is not found in "interruptAndPlay",
// nor "getReviewAudioSamples" in "getReviewAudioSamplesCount".
bool logged(EngineHarness& h, const std::string& name) {
  const std::string log = h.bridge().engineCallLog();
  return log.find(name + "\n") != std::string::npos;
}

// A failed load is kept as an error naming the path, and the later calls have to stay harmless and
// give defaults.
TEST(UnityRenderingEngineTest, AnEngineThatCannotBeLoadedLeavesCompanionsUnavailable) {
  auto settings = EngineHarness::defaultSettings();
  settings.pluginPath = "/nonexistent/libengine.so";
  EngineHarness h(settings);
  EXPECT_FALSE(h.manager->isAvailable());
  ASSERT_TRUE(h.bridge().loadError());
  EXPECT_NE(h.bridge().loadError()->message().find("/nonexistent/libengine.so"), std::string::npos);
  h.bridge().start();
  h.manager->loadCharacter(1, std::nullopt);
  h.bridge().interrupt();
  EXPECT_FALSE(h.bridge().view(10, 10));
  EXPECT_EQ(h.bridge().getReviewProgress(), 0.0f);
  std::optional<Result<void>> waited;
  // The manager and the result are passed as arguments, not captured: the closure is a temporary
  // that dies with this statement, while the coroutine's parameters live in its frame until it
  // ends.
  auto task = runtime::spawn(h.loop, [](RenderingEngineManager& m, std::optional<Result<void>>& out) -> runtime::Task<void> {
    out = co_await m.waitForEngineToLoad();
  }(*h.manager, waited));
  h.loop.runUntilIdle();
  // The wait ends with an error without any time passing, so a failed load does not hold waiters
  // until the time limit.
  ASSERT_TRUE(waited);
  EXPECT_FALSE(waited->ok());
}

// The engine instance is the process's one: a second bridge made while the
// first holds it (a second app in the process) is unavailable, the first
// keeps its engine, both go away cleanly, and a bridge made afterwards takes
// the instance again.
TEST(UnityRenderingEngineTest, ABridgeMadeWhileAnotherHoldsTheEngineIsUnavailable) {
  // Held by pointer so the test can end it before the third harness is made.
  auto first = std::make_unique<EngineHarness>();
  {
    EngineHarness second;
    EXPECT_FALSE(second.manager->isAvailable());
    ASSERT_TRUE(second.bridge().loadError());
    EXPECT_NE(second.bridge().loadError()->message().find("in use by another app"), std::string::npos);
    // Starting the refused bridge must not disturb the holder, which is why the first one shows
    // its scene only after this call.
    second.bridge().start();
    first->show(1);
    EXPECT_TRUE(first->bridge().isLoaded());
    EXPECT_TRUE(first->bridge().view(10, 10));
    EXPECT_FALSE(second.bridge().view(10, 10));
  }
  EXPECT_TRUE(first->bridge().view(10, 10)) << "the second bridge's end took the first one's engine";
  first.reset();
  EngineHarness third;
  EXPECT_TRUE(third.manager->isAvailable());
  third.show(1);
  EXPECT_TRUE(third.bridge().view(10, 10));
}

// The plug-in's instance is freed with its last holder, once.
TEST(UnityRenderingEngineTest, ThePluginFreesItsInstanceWithTheLastHolder) {
  // Talks to the plug-in's entry table directly, without a bridge, so that this test alone decides
  // when the instance is taken and released.
  void* library = dlopen(testing::enginePluginPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  const auto entryFn = reinterpret_cast<const ZceEntry* (*)()>(dlsym(library, "zce_entry"));
  ASSERT_NE(entryFn, nullptr);
  const ZceEntry* entry = entryFn();
  ZceEngine* a = entry->get_instance();
  ZceEngine* b = entry->get_instance();
  // Both calls return the same pointer, and each counts as a holder that must release it once.
  EXPECT_EQ(a, b);
  entry->pause(a, true);
  entry->destroy_instance(a);
  // Setting an option serves as a probe: 0 means the instance still accepts calls after one of its
  // two holders let go.
  EXPECT_EQ(entry->set_option(b, "load_delay_ms", "20"), 0) << "the instance is gone with a holder left";
  entry->destroy_instance(b);
  entry->destroy_instance(b);  // one release too many frees nothing twice
  ZceEngine* c = entry->get_instance();
  ASSERT_NE(c, nullptr);
  // The pause and the option belonged to the freed instance, so an empty log shows that this one
  // was built anew.
  EXPECT_EQ(std::string(entry->call_log(c)), "") << "a new instance starts afresh";
  entry->destroy_instance(c);
  dlclose(library);
}

// Each operation reaches its engine function when registered and gives its
// default without calling anything when the engine left it unregistered.
TEST(UnityRenderingEngineTest, EachRegistrationAndItsAbsence) {
  using Op = std::function<bool(UnityRenderingEngine&)>;  // true: the default result came back
  // One animation frame is 71 bones with 3 position values (213) and 4 rotation values (284), plus
  // 52 face values.
  const std::vector<float> samples(480, 0.1f), positions(213, 0.0f), rotations(284, 0.0f), faces(52, 0.0f);
  // The name serves both as the key for unregistering and as the line expected in the log, so it
  // must match the engine's spelling. Reading the review audio takes two engine functions, a count
  // and the samples, hence two rows with the same call: losing either one gives an empty result.
  const struct {
    const char* name;
    Op op;
  } cases[] = {
      {"switchLogLevel", [](auto& b) { b.switchLogLevel(0); return true; }},
      {"getThreeFrames", [](auto& b) { return !b.getThreeFrames(0.08f, AnimationModifier::none()); }},
      {"getTwoBlendShapesFrames", [](auto& b) { return !b.getTwoBlendShapesFrames(0.08f); }},
      {"getCameraPosition", [](auto& b) { return !b.getCameraPosition(); }},
      {"appendAudio", [&](auto& b) { b.appendAudio(samples); return true; }},
      {"appendAnimation", [&](auto& b) { b.appendAnimationData(positions, rotations, 1); return true; }},
      {"appendBlendShapesData", [&](auto& b) { b.appendBlendShapesData(faces, 1); return true; }},
      {"interruptAndAppend", [&](auto& b) { b.interruptAndAppend(positions, rotations, 1, faces, 1); return true; }},
      {"interrupt", [](auto& b) { b.interrupt(); return true; }},
      {"interruptAndPlay", [](auto& b) { b.interruptAndPlay(3, true); return true; }},
      {"startReview", [](auto& b) { b.startReview(); return b.fpsMeter().isRunning(); }},
      {"stopReview", [](auto& b) { b.stopReview(); return true; }},
      {"playReview", [](auto& b) { b.playReview(); return true; }},
      {"pauseReview", [](auto& b) { b.pauseReview(); return true; }},
      {"setReviewProgress", [](auto& b) { b.setReviewProgress(0.5f); return true; }},
      {"getReviewProgress", [](auto& b) { return b.getReviewProgress() == 0.0f; }},
      {"getReviewAudioSamplesCount", [](auto& b) { return b.getReviewAudioSamples().empty(); }},
      {"getReviewAudioSamples", [](auto& b) { return b.getReviewAudioSamples().empty(); }},
      {"updatePersonality", [](auto& b) { b.updatePersonality(0); return true; }},
      {"getLastAudioPlayedTimeMs", [](auto& b) { return b.getLastAudioPlayedTimeMs() == 0; }},
      {"playEffect", [](auto& b) { b.playEffect(1, true); return true; }},
      {"buffState", [](auto& b) { b.buffState(2); return true; }},
      {"changeActiveBackground", [](auto& b) { b.changeActiveBackground(1); return true; }},
      {"loadDynamicBackground", [](auto& b) { b.loadDynamicBackground("/none.png", "/none.png", 1, 1); return true; }},
      {"changeCloth", [](auto& b) { b.changeCloth("dress", false); return true; }},
      {"changeHair", [](auto& b) { b.changeHair("bob"); return true; }},
      {"changeHairColor", [](auto& b) { b.changeHairColor(0.1f, 0.2f, 0.3f, 0.4f); return true; }},
      {"changeOutfitBackground", [](auto& b) { b.changeOutfitBackground("beach"); return true; }},
      {"setBackgroundTimingMode", [](auto& b) { b.setBackgroundTimingMode(1); return true; }},
      {"cancelVideoRecording", [](auto& b) { b.cancelVideoRecording(); return true; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // A fresh harness for each half keeps the log and the registrations of one run out of the
      // next. The inner scopes matter too, since the engine has to be released before the second
      // harness takes it.
      EngineHarness h;
      h.show();
      (void)c.op(h.bridge());
      // Only the log counts here; the operation's result is ignored because a registered function
      // may return real data.
      EXPECT_TRUE(logged(h, c.name));
    }
    {
      EngineHarness h;
      // Set before show(), so the function is already unregistered when the engine runs.
      h.bridge().setEngineOption("unregister", c.name);
      h.show();
      EXPECT_TRUE(c.op(h.bridge()));
      EXPECT_FALSE(logged(h, c.name));
    }
  }
}

// The speech id is the bridge's own state and is taken even when there is no engine function to
// play the speech.
TEST(UnityRenderingEngineTest, PlayingWithoutTheFunctionStillTakesTheSpeechId) {
  EngineHarness h;
  h.bridge().setEngineOption("unregister", "playCharacterSpeech");
  h.show();
  Collector<EngineEvents> events(h.loop, h.manager->eventsStream());
  // Everything but the id and the sample rate is empty, as the engine is not going to receive any
  // of it.
  h.bridge().playCharacterSpeech("speech-7", {}, 24000, {}, {}, 0, {}, 0, {}, {}, 0);
  EXPECT_EQ(h.bridge().speechID(), "speech-7");
  EXPECT_FALSE(logged(h, "playCharacterSpeech"));
}

// Covers a repeated start of a running engine and a recording request that the engine cannot
// serve.
TEST(UnityRenderingEngineTest, StartsOnceAndRecordsNothingWithoutItsFunctions) {
  EngineHarness h;
  h.bridge().setEngineOption("unregister", "startVideoRecording");
  h.start();
  // The second start comes after the first has completed and must leave the engine loaded.
  h.bridge().start();
  h.loop.runUntilIdle();
  EXPECT_TRUE(h.bridge().isLoaded());
  std::optional<Result<std::filesystem::path>> result;
  // The coroutine gets the bridge and the result as parameters, because the closure is gone before
  // the coroutine resumes.
  auto task = runtime::spawn(h.loop, [](UnityRenderingEngine& b, auto& out) -> runtime::Task<void> {
    out = co_await b.startVideoRecording(nullptr, 1.0f);
  }(h.bridge(), result));
  h.loop.runUntilIdle();
  ASSERT_TRUE(result);
  ASSERT_FALSE(result->ok());
  EXPECT_EQ(result->error().domain(), "");
  EXPECT_EQ(result->error().code(), 0);
  // A refused recording must finish with an error and leave no video processor behind, or a later
  // one would find a recording in progress.
  EXPECT_FALSE(h.bridge().videoProcessor());
}

// Runs one speech, one good and one unknown appearance change and an unload, then checks that each
// notification gave exactly one event.
TEST(UnityRenderingEngineTest, NotificationsBecomeEvents) {
  EngineHarness h;
  // Subscribed before show(), otherwise the engine and scene loading events would already have
  // passed.
  Collector<EngineEvents> events(h.loop, h.manager->eventsStream());
  h.show(1);
  std::vector<float> positions(213, 0.0f), rotations(284, 0.0f), faces(52, 0.0f);
  // Rotations are quaternions with the scalar first, so a 1 in every fourth place is the identity;
  // all zeros would be no rotation at all.
  for (int b = 0; b < 71; ++b) rotations[b * 4] = 1;
  h.bridge().playCharacterSpeech("s1", std::vector<float>(2400, 0.1f), 24000, positions, rotations, 1, faces, 1, {},
                                 {}, 0);
  // 2400 samples at 24000 a second last 100 ms and the animation is a single frame, so both have
  // ended well within 300 ms.
  h.advance(std::chrono::milliseconds(300));
  h.bridge().changeCloth("dress", true);
  // A name the engine does not know is reported as a loading failure with outfit type 99, while
  // the known "dress" comes back with type 0.
  h.bridge().changeOutfitBackground("unknown-place");
  // Long enough for one frame rate report but not for a second.
  h.advance(std::chrono::seconds(10));
  h.manager->unloadCharacter();
  h.loop.runUntilIdle();

  ASSERT_EQ(events.only<engine_event::EngineLoaded>().size(), 1u);
  ASSERT_EQ(events.only<engine_event::CharacterSceneLoaded>().size(), 1u);
  EXPECT_EQ(events.only<engine_event::CharacterSceneLoaded>()[0].sceneId, 1);
  ASSERT_EQ(events.only<engine_event::EngineAudioIsComplete>().size(), 1u);
  EXPECT_EQ(events.only<engine_event::EngineAudioIsComplete>()[0].speechID, "s1");
  ASSERT_EQ(events.only<engine_event::AnimationIsComplete>().size(), 1u);
  EXPECT_EQ(events.only<engine_event::AnimationIsComplete>()[0].speechID, "s1");
  ASSERT_EQ(events.only<engine_event::OutfitChanged>().size(), 1u);
  EXPECT_EQ(events.only<engine_event::OutfitChanged>()[0].outfitId, "dress");
  EXPECT_EQ(events.only<engine_event::OutfitChanged>()[0].outfitType, 0);
  ASSERT_EQ(events.only<engine_event::OutfitLoadingFailed>().size(), 1u);
  EXPECT_EQ(events.only<engine_event::OutfitLoadingFailed>()[0].outfitType, 99);
  EXPECT_EQ(events.only<engine_event::FpsTracking>().size(), 1u);
  ASSERT_EQ(events.only<engine_event::CharacterSceneUnloaded>().size(), 1u);
}

// A reply's next chunk may reach the engine after the audio queued before
// it has played out, while its animation still runs or after the character
// came to rest: the chunk still plays, and goes into the review, whole. A
// command played over the speech (the greeting's spin) cuts none of it.
TEST(UnityRenderingEngineTest, AudioArrivingAfterTheQueuedAudioRanOutIsRecordedWhole) {
  // The first chunk is 12000 samples, half a second. 60 frames last 2 s and outlive it; 15 frames
  // last 0.5 s and end with it.
  static const struct {
    const char* when;
    int animationFrames;  // at 30 a second, for the first half second of audio
    bool commandMidway;
  } cases[] = {{"while the animation runs on", 60, false},
               {"after the character came to rest", 15, false},
               {"with a command played over the speech", 15, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    EngineHarness h;
    h.show();
    const auto n = static_cast<std::size_t>(c.animationFrames);
    std::vector<float> positions(213 * n, 0.0f), rotations(284 * n, 0.0f), faces(52 * n, 0.0f);
    // Identity rotations for all 71 bones of every frame.
    for (std::size_t b = 0; b < 71 * n; ++b) rotations[b * 4] = 1;
    // The two chunks are told apart by level. 0.25 and 0.5 are exact in binary, so the review can
    // be searched with plain equality later on.
    h.bridge().playCharacterSpeech("s", std::vector<float>(12000, 0.25f), 24000, positions, rotations,
                                   c.animationFrames, faces, c.animationFrames, {}, {}, 0);
    if (c.commandMidway) {
      h.advance(std::chrono::milliseconds(250));
      // Sent halfway through the first chunk, where cutting the speech would lose about 6000 of
      // its samples.
      h.bridge().interruptAndPlay(1, true);
    }
    // By now the first chunk has been over for at least a second, so the next one meets an empty
    // queue.
    h.advance(std::chrono::milliseconds(1500));
    h.bridge().appendAudio(std::vector<float>(12000, 0.5f));
    h.advance(std::chrono::seconds(2));
    h.bridge().startReview();
    const std::vector<float> review = h.bridge().getReviewAudioSamples();
    // Counts may be off by two samples at the edges of a chunk; a lost block of audio would be far
    // more.
    EXPECT_NEAR(std::count(review.begin(), review.end(), 0.25f), 12000, 2);
    EXPECT_NEAR(std::count(review.begin(), review.end(), 0.5f), 12000, 2) << "the late chunk plays whole";
  }
}

// Sends a known pose and reads it back, so any conversion into the engine's units has to be undone
// on the way out.
TEST(UnityRenderingEngineTest, PosesComeBackInAppUnits) {
  EngineHarness h;
  h.show();
  std::vector<float> positions(213, 0.0f), rotations(284, 0.0f), faces(52, 0.0f);
  positions[0] = 12.5f;
  for (int b = 0; b < 71; ++b) rotations[b * 4] = 1;
  // Four different values show up a swapped component. Their squares add up to 0.39, not 1, so a
  // normalising step would show as well.
  rotations[0] = 0.5f, rotations[1] = 0.1f, rotations[2] = 0.2f, rotations[3] = 0.3f;
  h.bridge().playCharacterSpeech("s", std::vector<float>(24000, 0.0f), 24000, positions, rotations, 1, faces, 1, {},
                                 {}, 0);
  h.advance(std::chrono::milliseconds(40));
  auto frames = h.bridge().getThreeFrames(0.08f, AnimationModifier::none());
  ASSERT_TRUE(frames);
  ASSERT_EQ(frames->size(), 3u);
  // Compared with a tolerance, since the position may be scaled there and back, while the rotation
  // below must be equal to the bit.
  EXPECT_NEAR((*frames)[0].positions[0], 12.5f, 1e-4);
  EXPECT_EQ(std::vector<float>((*frames)[0].rotations.begin(), (*frames)[0].rotations.begin() + 4),
            (std::vector<float>{0.5f, 0.1f, 0.2f, 0.3f}));
  auto pushed = h.bridge().getThreeFrames(0.08f, {AnimationModifier::Kind::pushLeft, 1.0f});
  // A full push to the left moves the first position value of the last frame by 4, from 12.5 to
  // 8.5.
  EXPECT_NEAR((*pushed)[2].positions[0], 12.5f - 4, 1e-4);
}

// Reloads on either side of the half second: at 300 ms the engine has not paused yet, at 600 ms it
// has.
TEST(UnityRenderingEngineTest, TheEngineRestsHalfASecondAfterAnUnload) {
  static const struct {
    int reloadAfterMs;
    bool pausedBeforeReload;
  } cases[] = {{300, false}, {600, true}};
  for (const auto& c : cases) {
    EngineHarness h;
    h.show(1);
    h.manager->unloadCharacter();
    h.advance(std::chrono::milliseconds(c.reloadAfterMs));
    EXPECT_EQ(h.bridge().isPaused(), c.pausedBeforeReload) << c.reloadAfterMs;
    h.manager->loadCharacter(2, std::nullopt);
    // In the 300 ms case this second runs past the moment the pause was due, so it also shows that
    // the reload called the pause off.
    h.advance(std::chrono::seconds(1));
    EXPECT_FALSE(h.bridge().isPaused());
    EXPECT_TRUE(h.manager->isUnityViewReady()) << "a resumed engine loads the scene";
  }
}

// An empty next due time means that no timer is waiting, so the loop can sleep without waking for
// frames.
TEST(UnityRenderingEngineTest, APausedEngineLeavesTheLoopAsleepUntilItResumes) {
  EngineHarness h;
  h.show(1);
  ASSERT_TRUE(h.loop.nextDueTime()) << "a running engine is ticked";
  h.manager->unloadCharacter();
  // One second is past the half second of rest, so the engine has paused by the next line.
  h.advance(std::chrono::seconds(1));
  ASSERT_TRUE(h.bridge().isPaused());
  EXPECT_FALSE(h.loop.nextDueTime()) << "something still wakes the loop for a paused engine";
  h.bridge().setDisplayLinkRate(60);  // a rate set meanwhile is kept for the resume
  // Storing the new rate must not schedule a tick while paused.
  EXPECT_FALSE(h.loop.nextDueTime());
  h.manager->loadCharacter(2, std::nullopt);
  h.advance(std::chrono::seconds(1));
  EXPECT_TRUE(h.manager->isUnityViewReady()) << "a resumed engine is ticked again";
  EXPECT_EQ(h.bridge().displayLinkRate(), 60);
}

}  // namespace
}  // namespace zorb::companions

namespace zorb::companions {
namespace {

// Here the functions are registered and do get called, but have nothing to give; the bridge must
// turn that into the same defaults as for an unregistered function.
TEST(UnityRenderingEngineTest, EngineResultsWithoutDataGiveTheDefaults) {
  testing::EngineHarness h;
  h.start();  // running, no scene: the engine answers null pointers and zero counts
  EXPECT_FALSE(h.bridge().getThreeFrames(0.08f, AnimationModifier::none()));
  EXPECT_FALSE(h.bridge().getTwoBlendShapesFrames(0.08f));
  EXPECT_TRUE(h.bridge().getReviewAudioSamples().empty());
  EXPECT_EQ(h.bridge().getLastAudioPlayedTimeMs(), 0);
  // Counts that do not fit the engine's 32 bits skip the call.
  h.bridge().switchLogLevel(std::int64_t{1} << 40);
  // Cut to 32 bits, 1 << 40 would become 0, an ordinary level, so a narrowed call would go through
  // unnoticed; the log shows that none was made.
  EXPECT_EQ(h.bridge().engineCallLog().find("switchLogLevel"), std::string::npos);
}

}  // namespace
}  // namespace zorb::companions
