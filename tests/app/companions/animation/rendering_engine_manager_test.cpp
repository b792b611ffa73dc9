/*
 * Tests the manager above the rendering bridge: which scene is active, who waits for the engine,
 * how appearance changes are answered, and what is reported or recorded. Requests go from the
 * manager through the bridge to the test engine, and the replies arrive as the harness moves time.
 * The tests therefore separate running the loop, which lets ready tasks proceed, from advancing
 * it, which lets loads, answers and time limits happen. The harness also collects the manager's
 * log lines and analytics for comparison.
 */
#include <gtest/gtest.h>

#include "engine_harness.h"
#include "platform/device/device_state.h"

namespace zorb::companions {
namespace {

using testing::EngineHarness;

// Appends the waiter's id when it resumes, so the vector shows both the order and the outcome. The
// references must outlive the spawned task.
runtime::Task<void> waitInto(RenderingEngineManager& m, std::vector<std::pair<int, bool>>& out, int id) {
  auto r = co_await m.waitForEngineToLoad();
  out.emplace_back(id, r.ok());
}

// The outer optional tells whether the call has finished, the inner one holds its error; finished
// with an empty inner value means success.
runtime::Task<void> applyInto(RenderingEngineManager& m, EngineAppearanceChange change,
                              std::optional<std::optional<AvatarAppearanceLoadingError>>& out) {
  out = co_await m.applyAppearance(std::move(change));
}

TEST(RenderingEngineManagerTest, LoadingAnotherSceneUnloadsTheFirst) {
  EngineHarness h;
  h.start();
  // A negative scene id is ignored: nothing is logged and no scene becomes active.
  h.manager->loadCharacter(-1, std::nullopt);
  EXPECT_TRUE(h.lines.empty());
  EXPECT_FALSE(h.manager->characterSceneIdActive());
  h.manager->loadCharacter(1, std::nullopt);
  h.advance(std::chrono::seconds(1));
  // Emptied so that the comparisons below see only the lines of the next calls.
  h.lines.clear();
  h.manager->loadCharacter(1, std::nullopt);
  EXPECT_TRUE(h.lines.empty()) << "a repeated load of the active scene does nothing";
  h.manager->loadCharacter(2, std::nullopt);
  // The whole unload of scene 1 is logged before the load of scene 2, all within the one call and
  // without time passing.
  EXPECT_EQ(h.lines, (std::vector<std::string>{"### LOAD: UNLOAD 1", "### UNLOAD: 1", "### UNLOAD: UNLOAD FINISH",
                                               "### LOAD: LOAD CHAR 2"}));
  const std::string log = h.bridge().engineCallLog();
  EXPECT_LT(log.rfind("unloadCharacter"), log.rfind("loadCharacter\n"));
  // Still loading, because the engine reports a finished scene only once time moves on.
  EXPECT_TRUE(h.manager->isLoadingCharacter());
}

// The manager compares a loaded report with the scene it asked for; a report for another one must
// not make the view ready or end the loading state.
TEST(RenderingEngineManagerTest, ALoadedReportForAnotherSceneChangesNothing) {
  EngineHarness h;
  h.start();
  h.manager->loadCharacter(2, std::nullopt);
  // Goes straight to the bridge, so the manager still expects scene 2.
  h.bridge().loadCharacter(1, std::nullopt);  // the engine ends up loading scene 1
  h.advance(std::chrono::seconds(1));
  EXPECT_EQ(h.lines.back(), "### UNITY: LOADED 1");
  EXPECT_FALSE(h.manager->isUnityViewReady());
  EXPECT_TRUE(h.manager->isLoadingCharacter());
  h.lines.clear();
  h.manager->unloadCharacter();
  h.manager->unloadCharacter();
  // The second unload has no active scene left, so it logs only the finish line and not "###
  // UNLOAD: 2" again.
  EXPECT_EQ(h.lines, (std::vector<std::string>{"### UNLOAD: 2", "### UNLOAD: UNLOAD FINISH", "### UNLOAD: UNLOAD FINISH"}));
  EXPECT_FALSE(h.manager->isUnityViewReady());
}

TEST(RenderingEngineManagerTest, WaitersResumeInOrderOnceTheEngineStarted) {
  EngineHarness h;
  std::vector<std::pair<int, bool>> done;
  auto a = runtime::spawn(h.loop, waitInto(*h.manager, done, 1));
  auto b = runtime::spawn(h.loop, waitInto(*h.manager, done, 2));
  h.loop.runUntilIdle();
  // Running the loop alone does not release the waiters; the engine has to start.
  EXPECT_TRUE(done.empty());
  h.start();
  EXPECT_EQ(done, (std::vector<std::pair<int, bool>>{{1, true}, {2, true}}));
  // A waiter that comes after the start does not queue: it finishes on the next run of the loop.
  auto c = runtime::spawn(h.loop, waitInto(*h.manager, done, 3));
  h.loop.runUntilIdle();
  EXPECT_EQ(done.back(), (std::pair<int, bool>{3, true}));
}

TEST(RenderingEngineManagerTest, AnEngineThatNeverStartsReleasesWaitersAtTheBound) {
  EngineHarness h;
  std::vector<std::pair<int, bool>> done;
  auto a = runtime::spawn(h.loop, waitInto(*h.manager, done, 1));
  // The limit lies between 4.9 and 5.1 s, and reaching it resumes the waiter with a failure
  // instead of leaving it suspended.
  h.advance(std::chrono::milliseconds(4900));
  EXPECT_TRUE(done.empty());
  h.advance(std::chrono::milliseconds(200));
  EXPECT_EQ(done, (std::vector<std::pair<int, bool>>{{1, false}}));
}

// One change can be pending at a time. Each row gives the answer the first change gets, while a
// second change made meanwhile is refused as busy in every row.
TEST(RenderingEngineManagerTest, AppearanceAnswers) {
  using E = AvatarAppearanceLoadingError;
  using Change = EngineAppearanceChange;
  const struct {
    const char* name;
    Change change;
    const char* option;        // engine hook
    bool backgroundFirst;      // another item answers first
    // Empty means the engine confirmed the change.
    std::optional<E> expected;
  } cases[] = {
      {"confirmed outfit", {Change::Cloth{"dress", true}}, nullptr, false, std::nullopt},
      {"confirmed hair", {Change::HairStyle{"bob"}}, nullptr, false, std::nullopt},
      {"confirmed background", {Change::OutfitBackground{"night"}}, nullptr, false, std::nullopt},
      {"unknown outfit", {Change::Cloth{"cape", false}}, nullptr, false, E::loadingError},
      {"engine failure", {Change::HairStyle{"bob"}}, "fail_answers", false, E::loadingError},
      {"another item answers", {Change::Cloth{"dress", false}}, nullptr, true, E::unexpected},
      {"no answer by the bound", {Change::Cloth{"dress", false}}, "never_answer", false, E::unexpected},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineHarness h;
    if (c.option) h.bridge().setEngineOption(c.option, "1");
    h.show();
    // Requested straight from the bridge, so its answer arrives while the manager waits for the
    // outfit and is taken as an unexpected one.
    if (c.backgroundFirst) h.bridge().changeOutfitBackground("beach");
    std::optional<std::optional<E>> outcome;
    auto task = runtime::spawn(h.loop, applyInto(*h.manager, c.change, outcome));
    h.loop.runUntilIdle();
    // The engine answers only as time passes, so after running the loop the change is still open.
    EXPECT_TRUE(h.manager->hasPendingAppearanceChange());
    std::optional<std::optional<E>> second;
    auto busy = runtime::spawn(h.loop, applyInto(*h.manager, {Change::HairStyle{"long"}}, second));
    h.loop.runUntilIdle();
    ASSERT_TRUE(second);
    // The refusal comes at once and must not replace the pending change, whose own answer is
    // checked below.
    EXPECT_EQ(*second, E::busy);
    // Longer than the wait for an answer, so the row where the engine never answers ends here too.
    h.advance(std::chrono::seconds(4));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, c.expected);
    EXPECT_FALSE(h.manager->hasPendingAppearanceChange());
  }
}

// Changes are refused both without a scene and during a load. A hair colour is different from the
// other items: it is passed on and counts as done at once.
TEST(RenderingEngineManagerTest, HairColourPassesWithoutWaitingAndNoSceneIsBusy) {
  EngineHarness h;
  h.start();
  std::optional<std::optional<AvatarAppearanceLoadingError>> outcome;
  auto t1 = runtime::spawn(h.loop, applyInto(*h.manager, {EngineAppearanceChange::Cloth{"dress", false}}, outcome));
  h.loop.runUntilIdle();
  EXPECT_EQ(*outcome, AvatarAppearanceLoadingError::busy);
  h.manager->loadCharacter(1, std::nullopt);
  // No time has passed since the load was requested, so the scene is still loading.
  auto t2 = runtime::spawn(h.loop, applyInto(*h.manager, {EngineAppearanceChange::Cloth{"dress", false}}, outcome));
  h.loop.runUntilIdle();
  EXPECT_EQ(*outcome, AvatarAppearanceLoadingError::busy) << "a loading scene is busy";
  h.advance(std::chrono::seconds(1));
  // Cleared so that the assertion below proves that the third task wrote its own result.
  outcome.reset();
  auto t3 = runtime::spawn(h.loop, applyInto(*h.manager, {EngineAppearanceChange::HairColor{{0.1, 0.5, 0.9, 1}}}, outcome));
  h.loop.runUntilIdle();
  ASSERT_TRUE(outcome);
  // The inner value is empty, so the colour was accepted, and without advancing the clock.
  EXPECT_FALSE(*outcome);
  EXPECT_FALSE(h.manager->hasPendingAppearanceChange());
}

TEST(RenderingEngineManagerTest, FrameRateReportsBecomeAnalyticsWithDeviceState) {
  // The device state is shared by the process: it is reset here against what earlier tests left,
  // and at the end for those that follow.
  device::DeviceState::current().reset();
  EngineHarness h;
  h.show();
  h.advance(std::chrono::seconds(10));
  ASSERT_EQ(h.analytics.size(), 1u);
  const auto& [name, p] = h.analytics[0];
  EXPECT_EQ(name, "companion_average_fps");
  EXPECT_EQ(p.size(), 10u) << "no outfit, hairstyle or background ids";
  // With battery monitoring off the level is reported as -1 and charging as false, not left out.
  EXPECT_EQ(std::get<double>(*p.at("battery_charge_level")), -1.0);
  EXPECT_EQ(std::get<bool>(*p.at("battery_is_charging")), false);
  EXPECT_EQ(std::get<std::string>(*p.at("scene_id")), "1");
  // The engine is ticked 30 times a second by default; the tolerance covers a tick falling on
  // either side of the interval.
  EXPECT_NEAR(std::get<double>(*p.at("average_fps")), 30.0, 0.5);

  device::DeviceState::current().setBatteryMonitoringEnabled(true);
  device::DeviceState::current().setBattery(0.5f, device::BatteryState::charging);
  device::DeviceState::current().setThermalState(device::ThermalState::serious);
  // The next ten seconds give a second report, which reads the device state as it is by then.
  h.advance(std::chrono::seconds(10));
  ASSERT_EQ(h.analytics.size(), 2u);
  EXPECT_EQ(std::get<double>(*h.analytics[1].second.at("battery_charge_level")), 0.5);
  EXPECT_EQ(std::get<bool>(*h.analytics[1].second.at("battery_is_charging")), true);
  EXPECT_EQ(std::get<std::int64_t>(*h.analytics[1].second.at("thermal_state")), 2);
  device::DeviceState::current().reset();
}

// The screen's shape is scaled to fit 1080 by 1920, or 1920 by 1080 when wide. For 390 by 844 the
// long side is the limit: 1920 * 390 / 844 is 887. For 1024 by 768 the short side is: 1080 * 1024
// / 768 is 1440.
TEST(RenderingEngineManagerTest, ClipSizeFitsTheScreen) {
  static const struct {
    double w, h;
    int width, height;
  } cases[] = {{390, 844, 887, 1920}, {1024, 768, 1440, 1080}, {500, 500, 1080, 1080}};
  for (const auto& c : cases) {
    EXPECT_EQ(RenderingEngineManager::videoSize(c.w, c.h), (std::pair<int, int>{c.width, c.height})) << c.w;
  }
}

}  // namespace
}  // namespace zorb::companions

namespace zorb::companions {
namespace {

runtime::Task<void> recordPathInto(RenderingEngineManager& m, std::optional<std::optional<std::filesystem::path>>& out) {
  out = co_await m.recordVideo(std::vector<float>(24000, 0.0f));
}

TEST(RenderingEngineManagerTest, AnUnwritableClipFolderGivesNoClipAndSaysWhy) {
  auto settings = testing::EngineHarness::defaultSettings();
  // Folders cannot be created under /proc, not even by root, so the recorder fails wherever the
  // test runs.
  settings.temporaryDirectory = "/proc/no-such-folder";
  testing::EngineHarness h(settings);
  h.show();
  std::optional<std::optional<std::filesystem::path>> clip;
  ::testing::internal::CaptureStderr();
  auto task = runtime::spawn(h.loop, recordPathInto(*h.manager, clip));
  h.loop.runUntilIdle();
  const auto printed = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(clip);
  // The call finished but gave no path: a recording failure reaches the caller as an empty result,
  // and the reason goes to the log.
  EXPECT_FALSE(*clip);
  EXPECT_NE(printed.find("/proc/no-such-folder/mirelvideo.mp4"), std::string::npos);
  EXPECT_EQ(h.lines.back(), "### Error starting video recording: cannot create the recorder for "
                            "/proc/no-such-folder/mirelvideo.mp4");
}

}  // namespace
}  // namespace zorb::companions
