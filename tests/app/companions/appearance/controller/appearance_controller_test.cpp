// The appearance controller driving the real engine manager over the
// stand-in engine on virtual time, with a real key-value store.
#include <gtest/gtest.h>

#include <sstream>

#include "app/companions/animation/engine_harness.h"
#include "app/companions/appearance/controller/avatar_appearance_controller.h"
#include "appearance_test_support.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/runtime/task_handle.h"

namespace zorb::companions {
namespace {

using Background = AvatarAppearance::Background;
using Error = AvatarAppearanceLoadingError;
using testing::hair;
using testing::into;
using testing::outfit;
using Failure = AvatarAppearanceController::Failure;

// Mirel's stand-in scene offers outfits casual, dress, sport; hair styles
// long, bob; backgrounds beach, night, garden.
AvatarAppearanceMockupCollection mirelCatalogue() {
  // The first outfit matters: the Mirel bundle takes it as the default, so casual is what a
  // controller wears when nothing is stored. The garden background is in no list of its own and
  // comes in only with the dress.
  AvatarAppearanceMockupCollection c;
  c.outfits = {{{.id = "casual", .prompt = "Casual"}, "Casual", "c"},
               {{.id = "dress", .background = Background::asset("garden")}, "Dress", "d"},
               {{.id = "sport"}, "Sport", "s"}};
  c.hairStyles = {{{.id = "long"}, "Long", "l"}, {{.id = "bob"}, "Bob", "b"}};
  c.hairColors = {{.id = "auburn", .color = {31, 67, 75, 0.8}, .uiColor = {31, 67, 75, 0.8}}};
  c.backgrounds = {{Background::asset("beach"), "Beach", "b"}, {Background::asset("night"), "Night", "n"}};
  return c;
}

// Each test gets its own temporary key-value store and engine harness; make() builds the store,
// the controller and a listener on top of them. Members are destroyed in reverse order, so the
// listener handle goes before the vector and the loop it works with, and the defaults, on which
// the store is built, go last.
class AppearanceControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { h.show(1); }

  // Without a bundle the Mirel one is built from the catalogue. A repeated call replaces the
  // store, the listener and the recorded appearances, but events and logRead carry on, so a test
  // that calls it twice must clear or skip what the first controller left there.
  std::shared_ptr<AvatarAppearanceController> make(
      AvatarAppearanceMockupCollection catalogue = mirelCatalogue(),
      std::shared_ptr<const OutfitBundle> bundle = nullptr) {
    if (!bundle) bundle = std::make_shared<MirelOutfitBundle>(catalogue);
    // The lambda holds its own reference to the bundle, so the default look can be asked for as
    // long as the store exists.
    store = std::make_shared<AvatarAppearanceStore>(*defaults, "mirel", [bundle] { return bundle->defaultAppearance(); });
    auto controller = AvatarAppearanceController::make(
        catalogue, *h.manager, store, bundle, "mirel",
        [this](const std::string& name, const telemetry::AnalyticsProperties& p) { events.push_back({name, p}); });
    appearances = std::make_unique<std::vector<AvatarAppearance>>();
    listener = runtime::spawn(h.loop, listen(controller->composition().subscribe(), *appearances));
    // Lets the listener reach its wait on the stream before the test changes anything. The current
    // appearance is not replayed to a new subscriber: tests expect the vector to stay empty until
    // the first change.
    h.loop.runUntilIdle();
    return controller;
  }

  // The stream is taken by value and so lives in the coroutine's frame; the vector is only
  // referred to and must outlive the task. The loop ends when the stream yields no further value.
  static runtime::Task<void> listen(runtime::AsyncStream<AvatarAppearance> stream, std::vector<AvatarAppearance>& out) {
    while (auto next = co_await stream.next()) out.push_back(std::move(*next));
  }

  // Runs a task until the engine has answered.
  template <class T>
  T run(runtime::Task<T> task) {
    // The handle is kept while four virtual seconds pass, within which an engine that never
    // answers must have been given up too. A task still open then returns T{}, which for a Failure
    // reads as success; the expectation on out is what reports the difference.
    std::optional<T> out;
    auto handle = runtime::spawn(h.loop, into(std::move(task), out));
    h.advance(std::chrono::seconds(4));
    EXPECT_TRUE(out);
    return out.value_or(T{});
  }
  // Ten virtual seconds instead of four, since cancel() may undo several parts one after another
  // within a single task.
  void run(runtime::Task<void> task) {
    bool done = false;
    auto handle = runtime::spawn(h.loop, into(std::move(task), done));
    h.advance(std::chrono::seconds(10));
    EXPECT_TRUE(done);
  }

  // The engine calls made since the last read, one name each.
  std::vector<std::string> engineCalls() {
    // Each read moves the mark to the end of the log, so a call whose result is dropped serves to
    // forget earlier calls. The names filtered out below are queries plus pause and resume;
    // expected lists therefore hold only the calls that alter the look, the effects or the timing
    // mode.
    const std::string log = h.bridge().engineCallLog();
    // The log may only grow: substr throws when logRead lies beyond its end, and gives an empty
    // text when nothing was added.
    std::istringstream in(log.substr(logRead));
    logRead = log.size();
    std::vector<std::string> calls;
    for (std::string line; std::getline(in, line);) {
      if (line != "getThreeFrames" && line != "getTwoBlendShapesFrames" && line != "getCameraPosition" &&
          line != "getLastAudioPlayedTimeMs" && line != "pause" && line != "resume") {
        calls.push_back(line);
      }
    }
    return calls;
  }

  testing::TemporaryDefaults defaults;
  companions::testing::EngineHarness h;
  std::shared_ptr<AvatarAppearanceStore> store;
  std::vector<std::pair<std::string, telemetry::AnalyticsProperties>> events;
  // Held by pointer so that make() can give each listener a fresh vector at an address that stays
  // put while the fixture lives.
  std::unique_ptr<std::vector<AvatarAppearance>> appearances;
  runtime::TaskHandle<void> listener;
  // An offset in characters into the engine's log, not a count of lines.
  std::size_t logRead = 0;
};

// A default Failure means that the change succeeded. Each of the four changes must cause one
// engine call and one notification, in the order applied.
TEST_F(AppearanceControllerTest, AppliedChangesReachTheEngineAndTheListeners) {
  auto c = make();
  engineCalls();
  EXPECT_EQ(run(c->apply(AvatarAppearance::ChangeOutfit{outfit("sport"), true})), Failure());
  EXPECT_EQ(run(c->apply(AvatarAppearance::ChangeHairStyle{hair("bob")})), Failure());
  EXPECT_EQ(run(c->apply(AvatarAppearance::ChangeBackground{Background::asset("night")})), Failure());
  // The catalogue offers auburn only, so this also shows that apply() takes an item the catalogue
  // does not list.
  const AvatarAppearance::HairColor black{.id = "black", .color = {0, 0, 10, 1}, .uiColor = {0, 0, 10, 1}};
  EXPECT_EQ(run(c->apply(AvatarAppearance::ChangeHairColor{black})), Failure());
  EXPECT_EQ(engineCalls(), (std::vector<std::string>{"changeCloth", "changeHair", "changeOutfitBackground",
                                                     "changeHairColor"}));
  const AvatarAppearance expected{.outfit = outfit("sport"), .hairStyle = hair("bob"), .hairColor = black,
                                  .background = Background::asset("night")};
  EXPECT_EQ(c->activeAppearance(), expected);
  ASSERT_EQ(appearances->size(), 4u);
  EXPECT_EQ(appearances->back(), expected);
  EXPECT_EQ(store->load(), MirelOutfitBundle(mirelCatalogue()).defaultAppearance()) << "apply alone stores nothing";
}

// Items are compared by identity, not by content: the worn outfit with another prompt is skipped,
// and so is one generative background after another whatever its text. A skipped change succeeds
// without an engine call or a notification, and the active item keeps its old prompt or text.
TEST_F(AppearanceControllerTest, AChangeOfAnItemAlreadyShownIsSkipped) {
  auto c = make();
  // Written straight into the composition, so the engine is not involved and the last action below
  // meets a generative background already in place.
  c->composition().active.background = Background::generative("a sea");
  engineCalls();
  appearances->clear();
  const std::string wornId = c->activeAppearance().outfit->id;
  const AvatarAppearance before = c->activeAppearance();
  const AvatarAppearance::Action skipped[] = {
      AvatarAppearance::ChangeOutfit{*before.outfit, false},
      AvatarAppearance::ChangeOutfit{outfit(wornId.c_str(), "another prompt"), true},
      AvatarAppearance::ChangeHairColor{{.id = wornId, .color = {1, 1, 1, 1}}},
      AvatarAppearance::ChangeBackground{Background::generative("another text")},
  };
  for (const auto& action : skipped) EXPECT_EQ(run(c->apply(action)), Failure());
  EXPECT_TRUE(engineCalls().empty());
  EXPECT_TRUE(appearances->empty());
  EXPECT_EQ(c->activeAppearance(), before);
}

TEST_F(AppearanceControllerTest, ASecondChangeWhileTheEngineAnswersIsBusy) {
  auto c = make();
  std::optional<Failure> first, second;
  auto a = runtime::spawn(h.loop, into(c->apply(AvatarAppearance::ChangeOutfit{outfit("sport"), false}), first));
  // Runs what is ready without moving the clock, so the first change stays suspended on the
  // engine's answer. With run() it would be finished before the second one began.
  h.loop.runUntilIdle();
  EXPECT_TRUE(c->isLoading());
  auto b = runtime::spawn(h.loop, into(c->apply(AvatarAppearance::ChangeHairStyle{hair("bob")}), second));
  h.loop.runUntilIdle();
  ASSERT_TRUE(second);
  // The second change is refused at once and not queued; the first is unaffected and completes
  // once time passes.
  EXPECT_EQ(*second, Error::busy);
  EXPECT_FALSE(first);
  h.advance(std::chrono::seconds(4));
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, Failure());
  EXPECT_FALSE(c->isLoading());
  EXPECT_EQ(c->activeAppearance().outfit->id, "sport");
  // The id of the bundle's built-in hair style, which shows that the refused bob left no trace.
  EXPECT_EQ(c->activeAppearance().hairStyle->id, "bff6ae3e-02cf-4ebc-bbea-1c5589f6f3ea");
}

// Three causes give three errors: an outfit the scene does not offer, an engine that stays silent,
// and a character that is not loaded. None may alter the active appearance, notify listeners or
// leave the controller loading.
TEST_F(AppearanceControllerTest, EngineFailuresArePassedOnUnchanged) {
  auto c = make();
  const AvatarAppearance before = c->activeAppearance();
  EXPECT_EQ(run(c->apply(AvatarAppearance::ChangeOutfit{outfit("cape"), false})), Error::loadingError);
  h.bridge().setEngineOption("never_answer", "1");
  EXPECT_EQ(run(c->apply(AvatarAppearance::ChangeHairStyle{hair("bob")})), Error::unexpected);
  // The engine has to answer again here, so that the next failure can come only from the unloaded
  // character.
  h.bridge().setEngineOption("never_answer", "0");
  h.manager->unloadCharacter();
  EXPECT_EQ(run(c->apply(AvatarAppearance::ChangeHairStyle{hair("bob")})), Error::busy);
  EXPECT_EQ(c->activeAppearance(), before);
  EXPECT_TRUE(appearances->empty());
  EXPECT_FALSE(c->isLoading());
}

// Setting a background goes through changeOutfitBackground, removing it through
// changeActiveBackground. Without a loaded character the engine is skipped, yet the active
// appearance still loses its background and listeners hear of it once.
TEST_F(AppearanceControllerTest, RemovingTheBackgroundNeverFails) {
  auto c = make();
  run(c->apply(AvatarAppearance::ChangeBackground{Background::asset("beach")}));
  engineCalls();
  EXPECT_EQ(run(c->apply(AvatarAppearance::RemoveBackground{})), Failure());
  EXPECT_EQ(engineCalls(), (std::vector<std::string>{"changeActiveBackground"}));
  EXPECT_FALSE(c->activeAppearance().background);

  run(c->apply(AvatarAppearance::ChangeBackground{Background::asset("night")}));
  h.manager->unloadCharacter();
  engineCalls();
  appearances->clear();
  EXPECT_EQ(run(c->apply(AvatarAppearance::RemoveBackground{})), Failure());
  EXPECT_EQ(engineCalls(), std::vector<std::string>()) << "no scene: the engine is left alone";
  EXPECT_FALSE(c->activeAppearance().background);
  EXPECT_EQ(appearances->size(), 1u);
}

// cancel() returns the engine, the active appearance and the listeners to the look that start()
// found. Fitting mode only adds a playEffect at both ends; the background timing mode is switched
// either way.
TEST_F(AppearanceControllerTest, ACancelledSessionRollsTheEngineBack) {
  for (bool fitting : {true, false}) {
    SCOPED_TRACE(fitting ? "fitting mode" : "no fitting mode");
    // Both rounds share one key-value store, so the second must not pick up a look kept by the
    // first; without an entry the new controller begins with the bundle's default.
    defaults->remove("animation.avatar.mirel.outfits.active");
    auto c = make();
    c->shouldActivateFittingMode = fitting;
    const AvatarAppearance start = c->activeAppearance();
    engineCalls();
    c->start();
    const std::vector<std::string> opening = fitting ? std::vector<std::string>{"playEffect", "setBackgroundTimingMode"}
                                                     : std::vector<std::string>{"setBackgroundTimingMode"};
    EXPECT_EQ(engineCalls(), opening);
    run(c->apply(AvatarAppearance::ChangeOutfit{outfit("sport"), true}));
    run(c->apply(AvatarAppearance::ChangeHairStyle{hair("long")}));
    run(c->apply(AvatarAppearance::ChangeBackground{Background::asset("beach")}));
    // Taken before cancel(), because the cancel event describes the look the user gave up and not
    // the one restored.
    const AvatarAppearance changed = c->activeAppearance();
    engineCalls();
    // Drops the event that start() sent, so the count below covers cancel() alone.
    events.clear();
    run(c->cancel());
    // The order is part of the expectation: outfit, hair style, background, and only then the
    // closing effect and timing mode. The starting look has no background, so its roll-back is a
    // removal and shows up as changeActiveBackground.
    std::vector<std::string> expected{"changeCloth", "changeHair", "changeActiveBackground"};
    if (fitting) expected.push_back("playEffect");
    expected.push_back("setBackgroundTimingMode");
    EXPECT_EQ(engineCalls(), expected);
    EXPECT_EQ(c->activeAppearance(), start);
    EXPECT_EQ(appearances->back(), start);
    EXPECT_FALSE(c->isStarted());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "companions_outfits_sheet_canceled");
    EXPECT_EQ(events[0].second, appearanceEventProperties("mirel", changed)) << "the look before the roll-back";
    EXPECT_EQ(store->load(), start);
  }
}

// The stored look has an outfit and nothing else, so there is no earlier hair style to hand back
// to the engine. The controller only clears it from the active appearance. The store is set up by
// hand, because make() would supply Mirel's complete default look; appearances is therefore unset
// and must not be used here.
TEST_F(AppearanceControllerTest, CancelDropsAPartTheStartingLookLacked) {
  store = std::make_shared<AvatarAppearanceStore>(*defaults, "mirel", [] { return AvatarAppearance{}; });
  store->save(AvatarAppearance{.outfit = outfit("casual")});
  auto bundle = std::make_shared<BadPelkoOutfitBundle>();
  auto c = AvatarAppearanceController::make(mirelCatalogue(), *h.manager, store, bundle, "mirel");
  c->start();
  run(c->apply(AvatarAppearance::ChangeHairStyle{hair("bob")}));
  engineCalls();
  run(c->cancel());
  EXPECT_EQ(engineCalls(), (std::vector<std::string>{"playEffect", "setBackgroundTimingMode"}))
      << "no engine action takes a hair style off";
  EXPECT_EQ(c->activeAppearance(), (AvatarAppearance{.outfit = outfit("casual")}));
}

// A session runs from start() to commit() or cancel(). Ending one that was never started, starting
// one twice and committing twice have no effect, which keeps the events at one per session step.
TEST_F(AppearanceControllerTest, CommittedSessionsAreStoredAndCountedOnce) {
  auto c = make();
  engineCalls();
  run(c->cancel());  // not started: nothing
  c->commit();
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(engineCalls().empty());
  // The catalogue's lists name eight ids, and the dress's garden background makes nine; without
  // casual, eight are left.
  EXPECT_EQ(c->newItemsCount(), 8) << "every catalogue id but the default outfit";
  c->start();
  c->start();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "companions_outfits_sheet_opened");
  // Opening the editor marks the whole catalogue as seen, the default outfit included, so the
  // count falls to zero before anything is chosen.
  EXPECT_EQ(c->newItemsCount(), 0);
  EXPECT_EQ(store->seenIds(), mirelCatalogue().allIds());
  run(c->apply(AvatarAppearance::ChangeOutfit{outfit("dress"), false}));
  engineCalls();
  c->commit();
  // No changeCloth here: the engine has worn the dress since apply(), and commit() only closes the
  // fitting and stores the look.
  EXPECT_EQ(engineCalls(), (std::vector<std::string>{"playEffect", "setBackgroundTimingMode"}));
  EXPECT_EQ(store->load(), c->activeAppearance());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].first, "companions_outfit_changed");
  EXPECT_EQ(events[1].second.at("outfit_id"), telemetry::AnalyticsValue{std::string("dress")});
  c->commit();
  EXPECT_EQ(events.size(), 2u);
}

// A staged outfit is worn on top of the stored look for a while. It changes the active appearance
// but must not reach the store, neither on staging nor through a session committed while it is
// worn.
TEST_F(AppearanceControllerTest, StagedOutfitsAreNeverStored) {
  auto c = make();
  const AvatarAppearance stored = c->activeAppearance();
  store->save(stored);
  EXPECT_EQ(run(c->stageOutfit(outfit("sport"), true)), Failure());
  EXPECT_EQ(c->activeAppearance().outfit->id, "sport");
  EXPECT_EQ(store->load(), stored);
  EXPECT_EQ(run(c->stageOutfit(outfit("dress"), false)), Error::busy) << "another outfit is staged";
  EXPECT_EQ(run(c->stageOutfit(outfit("sport"), false)), Failure()) << "the same id is already worn";

  // An editor session that changes something else keeps the stored outfit.
  c->start();
  // While a session is open, staging and unstaging are both refused as busy, even for the outfit
  // that is staged.
  EXPECT_EQ(run(c->stageOutfit(outfit("dress"), false)), Error::busy);
  EXPECT_EQ(run(c->unstageOutfit(outfit("sport"), false)), Error::busy);
  run(c->apply(AvatarAppearance::ChangeHairStyle{hair("long")}));
  c->commit();
  // The active outfit is still sport at this point; commit() writes the outfit stored before the
  // staging together with the new hair style.
  EXPECT_EQ(store->load().outfit, stored.outfit);
  EXPECT_EQ(store->load().hairStyle, hair("long"));

  // Only the staged outfit's own id can end the staging. Another id, or a call when nothing is
  // staged, gives cancelled and leaves the look as it is.
  EXPECT_EQ(run(c->unstageOutfit(outfit("dress"), false)), Error::cancelled);
  engineCalls();
  EXPECT_EQ(run(c->unstageOutfit(outfit("sport"), false)), Failure());
  EXPECT_EQ(engineCalls(), (std::vector<std::string>{"changeCloth"}));
  EXPECT_EQ(c->activeAppearance().outfit, stored.outfit);
  EXPECT_FALSE(c->composition().staged);
  EXPECT_EQ(run(c->unstageOutfit(outfit("sport"), false)), Error::cancelled);
}

// A caller can't tell from the result that the engine refused the outfit; only
// composition().staged shows it. The staging must be cleared after the failure, or the next one
// would be turned away as busy.
TEST_F(AppearanceControllerTest, AFailedStagingIsUndone) {
  auto c = make();
  const AvatarAppearance before = c->activeAppearance();
  EXPECT_EQ(run(c->stageOutfit(outfit("cape"), false)), Failure()) << "the engine's failure is not passed on";
  EXPECT_FALSE(c->composition().staged);
  EXPECT_EQ(c->activeAppearance(), before);
  EXPECT_EQ(run(c->stageOutfit(outfit("sport"), false)), Failure()) << "a new staging is accepted";
  EXPECT_TRUE(c->composition().staged);
}

// Making a controller takes the stored look as it is. The check against the catalogue happens in
// makeEngineConfiguration(), which besides returning a configuration may replace the active
// appearance, overwrite the stored one and notify listeners.
TEST_F(AppearanceControllerTest, AStoredLookTheCatalogueDroppedIsReset) {
  const AvatarAppearance gone{.outfit = outfit("retired"), .hairStyle = hair("long")};
  auto bundle = std::make_shared<MirelOutfitBundle>(mirelCatalogue());
  {
    // Saved before make() runs, whose own store reads the same key. The empty default given here
    // plays no part, since a stored look exists.
    auto first = std::make_shared<AvatarAppearanceStore>(*defaults, "mirel", [] { return AvatarAppearance{}; });
    first->save(gone);
  }
  auto c = make();
  EXPECT_EQ(c->activeAppearance(), gone);
  const AvatarEngineConfiguration configuration = c->makeEngineConfiguration();
  const AvatarAppearance reset = bundle->defaultAppearance();
  EXPECT_EQ(c->activeAppearance(), reset);
  EXPECT_EQ(store->load(), reset);
  EXPECT_EQ(configuration, bundle->configuration(reset));
  h.loop.runUntilIdle();
  ASSERT_FALSE(appearances->empty());
  EXPECT_EQ(appearances->back(), reset);

  // Garden is offered only as the dress's own background, and that is enough for the look to count
  // as available.
  store->save(AvatarAppearance{.outfit = outfit("dress"), .background = Background::asset("garden")});
  auto kept = make();
  appearances->clear();
  EXPECT_EQ(kept->makeEngineConfiguration().outfitConfig->clothId, "dress");
  EXPECT_TRUE(appearances->empty()) << "a look the catalogue offers is kept";
}

// Of the four outfits, a has been seen and b is the default, which leaves c and d: two new items.
TEST_F(AppearanceControllerTest, NewItemsLeaveOutSeenAndDefaultItems) {
  AvatarAppearanceMockupCollection catalogue;
  for (const char* id : {"a", "b", "c", "d"}) catalogue.outfits.push_back({{.id = id}, id, id});
  defaults->set("animation.avatar.mirel.outfits.seenIds", foundation::DefaultsArray{"a"});
  struct Default final : OutfitBundle {
    AvatarAppearance defaultAppearance() const override { return {.outfit = outfit("b")}; }
    std::int64_t fittingStartEffect() const override { return 0; }
    std::int64_t fittingEndEffect() const override { return 0; }
    AvatarEngineConfiguration configuration(const AvatarAppearance&) const override { return {}; }
  };
  auto c = make(catalogue, std::make_shared<Default>());
  EXPECT_EQ(c->newItemsCount(), 2);
  // Now every id but the default is listed as seen, yet the controller keeps the count it worked
  // out first and does not read the list again.
  defaults->set("animation.avatar.mirel.outfits.seenIds", foundation::DefaultsArray{"a", "c", "d"});
  EXPECT_EQ(c->newItemsCount(), 2) << "kept for the controller's lifetime";
}

// Missing hair parts are left out of the properties, while a missing background is reported as
// NO_BACKGROUND. A generative background gives _GEN_ in place of its text.
TEST(AppearanceEventPropertiesTest, PartsAndTheirAbsence) {
  using telemetry::AnalyticsValue;
  auto text = [](const char* s) { return std::optional<AnalyticsValue>(AnalyticsValue{std::string(s)}); };
  EXPECT_EQ(appearanceEventProperties("mirel", {.outfit = outfit("o")}),
            (telemetry::AnalyticsProperties{{"avatarId", text("mirel")}, {"outfit_id", text("o")},
                                            {"background_id", text("NO_BACKGROUND")}}));
  const AvatarAppearance full{.outfit = outfit("o"), .hairStyle = hair("h"),
                              .hairColor = AvatarAppearance::HairColor{.id = "c", .color = {31, 67, 75, 0.8}},
                              .background = Background::generative("sea")};
  // The colour is reported by its components and not by its id c. They are joined without
  // separators: 31.00, 67.00, 75.00 and 0.800 become 31.0067.0075.000.800.
  EXPECT_EQ(appearanceEventProperties("bad_tolbek", full),
            (telemetry::AnalyticsProperties{{"avatarId", text("bad_tolbek")},
                                            {"outfit_id", text("o")},
                                            {"hairstyle_id", text("h")},
                                            {"hairstyle_color_id", text("31.0067.0075.000.800")},
                                            {"background_id", text("_GEN_")}}));
  EXPECT_EQ(appearanceEventProperties("m", {.background = Background::asset("beach")}).at("background_id"),
            text("beach"));
}

}  // namespace
}  // namespace zorb::companions

namespace zorb::companions {
namespace {

// Sends editor events through the real analytics sink and reads them from the flag client's queue.
// The client and the analytics are declared before the controller, so they outlive it. Committing
// an unchanged look is still reported as companions_outfit_changed, here with the default casual
// outfit and no background.
TEST_F(AppearanceControllerTest, EditorEventsReachTheAppAnalytics) {
  featureflags::FeatureFlagClient flags(h.clock);
  telemetry::ZorbAnalytics analytics({.featureFlags = &flags}, [] { return telemetry::AnalyticsBaseInfo{}; }, h.clock);
  auto bundle = std::make_shared<MirelOutfitBundle>(mirelCatalogue());
  store = std::make_shared<AvatarAppearanceStore>(*defaults, "mirel", [bundle] { return bundle->defaultAppearance(); });
  auto c = AvatarAppearanceController::make(mirelCatalogue(), *h.manager, store, bundle, "mirel",
                                            AvatarAppearanceController::analyticsSink(analytics));
  c->start();
  c->commit();
  const auto queued = flags.queuedEvents();
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0].name, "companions_outfits_sheet_opened");
  EXPECT_EQ(queued[1].name, "companions_outfit_changed");
  EXPECT_EQ(queued[1].metadata.at("avatarId"), "mirel");
  EXPECT_EQ(queued[1].metadata.at("outfit_id"), "casual");
  EXPECT_EQ(queued[1].metadata.at("hairstyle_color_id"), "31.0067.0075.000.800");
  EXPECT_EQ(queued[1].metadata.at("background_id"), "NO_BACKGROUND");
}

}  // namespace
}  // namespace zorb::companions
