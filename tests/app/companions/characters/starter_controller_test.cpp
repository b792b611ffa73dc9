// The opening of a companion call on virtual time with the engine plug-in,
// the development configuration, an injected clock and calendar, and a
// recording voice session.
#include "app/companions/characters/starter_controller.h"

#include <gtest/gtest.h>

#include "app/chat/user/companion_settings.h"
#include "character_fixture.h"

namespace zorb::companions {
namespace {

using namespace std::chrono_literals;

// Runs the controller's coroutines on the loop's virtual time and checks what reaches the voice
// session, the game event channel and the stored defaults. A test selects a companion in `world`,
// passes one of the controller's tasks to `run`, then reads `voice`, `requests` and `printed`. The
// controller's callbacks read `now`, `hour` and `pick` from the fixture when called, so a test can
// change the clock, the time of day or the choice between two runs. Which line is spoken depends
// on a stored mark that the companion has been met, so the order of runs within a test matters.
class StarterControllerTest : public ::testing::Test {
 protected:
  StarterControllerTest() {
    world.makeModel();
    // Background and music requests go into one list with a prefix, which keeps their relative
    // order; other events and request kinds are ignored.
    channel->attach(world.engine.loop, [this](const GameEvents& e) {
      if (auto* r = std::get_if<game_event::OnUserRequest>(&e)) {
        if (auto* bg = std::get_if<user_request::GenerateBg>(&r->request)) requests.push_back("bg " + bg->description);
        if (auto* m = std::get_if<user_request::GenerateMusic>(&r->request)) requests.push_back("music " + m->description);
      }
    });
    StarterController::Dependencies deps;
    deps.loop = &world.engine.loop;
    deps.voice = &voice;
    deps.avatarViewModel = world.model.get();
    deps.gameEvents = channel;
    deps.defaults = world.defaults.get();
    deps.now = [this] { return now; };
    deps.currentHour = [this] { return hour; };
    // The remainder fits one `pick` to lists of different lengths: with `pick` 1, a list of two
    // gives index 1 and a list of one gives index 0.
    deps.random = [this](std::size_t bound) { return pick % bound; };
    deps.print = [this](std::string_view line) { printed.emplace_back(line); };
    // The scene tests look on both sides of this limit, at 4 and at 6 virtual seconds.
    deps.sceneWaitLimit = 5s;
    starter = std::make_unique<StarterController>(deps);
  }
  ~StarterControllerTest() override {
    // `requests` and `printed` are declared after `starter`, so they would be destroyed before it
    // without this reset, while its callbacks still refer to them.
    starter.reset();
    channel->detach();
    world.settle();
  }

  // Runs `task` to its end on virtual time.
  void run(runtime::Task<void> task, std::chrono::seconds budget = 30s) {
    // A task still waiting when the budget is used up fails the expectation instead of hanging the
    // test, because only virtual time passes.
    auto handle = runtime::spawn(world.engine.loop, std::move(task));
    world.advance(budget);
    EXPECT_TRUE(handle.isDone());
  }
  // Returns a reference into the model's own configuration, so an edit made through it is seen by
  // later runs. An unknown id throws, which fails the test.
  AvatarPrompt& prompt(const std::string& id) {
    for (auto& p : *world.model->config->prompts)
      if (p.avatarId == id) return p;
    throw std::runtime_error("no prompt");
  }

  // Declared first and so destroyed last: the controller holds raw pointers to the loop, the model
  // and the defaults inside it.
  testing::CompanionWorld world;
  testing::RecordingVoiceSession voice;
  std::shared_ptr<GameEventChannel> channel = std::make_shared<GameEventChannel>();
  std::unique_ptr<StarterController> starter;
  std::vector<std::string> requests, printed;
  double now = 1'700'000'000;
  int hour = 15;
  std::size_t pick = 0;
};

TEST_F(StarterControllerTest, TheFirstCallMeetsThenReturnsAndAResetMeetsAgain) {
  world.selected = "mirel";
  // Scene 1 lets mirel's opening go ahead; with the same scene on screen, domric's opening in the
  // last test never speaks.
  world.engine.show(1);
  run(starter->startIntro());
  EXPECT_TRUE(starter->hasTriggeredStarter("mirel"));
  EXPECT_EQ(requests, (std::vector<std::string>{"bg Mirel waits on a park bench."}));
  EXPECT_EQ(voice.texts, (std::vector<std::string>{"What did you do today?"}));
  // One switch on and one switch off: the cut scene that holds the microphone ends together with
  // the opening.
  EXPECT_EQ(voice.cutSceneChanges, (std::vector<bool>{true, false}));
  EXPECT_NE(world.engine.bridge().engineCallLog().find("interruptAndPlay\n"), std::string::npos);

  voice.texts.clear();
  run(starter->deliverOpeningLine(false));  // a replay: a plain returner
  EXPECT_EQ(voice.texts, (std::vector<std::string>{"There you are!"}));

  // Clearing the stored mark is enough to get the first-meeting line again from the same
  // controller.
  starter->resetStarterTriggered("mirel");
  voice.texts.clear();
  run(starter->deliverOpeningLine(false));
  EXPECT_EQ(voice.texts, (std::vector<std::string>{"What did you do today?"}));
}

TEST_F(StarterControllerTest, FollowUpsTextChatsAndCustomGreetingsTakeThePlaceOfTheLine) {
  world.selected = "domric";
  world.model->notificationFollowup = models::CompanionFollowup{"domric", std::nullopt, "About yesterday...", std::nullopt};
  run(starter->deliverOpeningLine(true));  // first meeting: the follow-up is dropped
  EXPECT_EQ(voice.texts, (std::vector<std::string>{"How may I help?"}));
  // The follow-up is removed rather than kept for later, which is why the test has to set it again
  // for the second run.
  EXPECT_FALSE(world.model->notificationFollowup);

  world.model->notificationFollowup = models::CompanionFollowup{"domric", std::nullopt, "About yesterday...", std::nullopt};
  // The first run marked domric as met, so this time the follow-up is spoken in place of a
  // returner line.
  run(starter->deliverOpeningLine(true));
  EXPECT_EQ(voice.texts.back(), "About yesterday...");

  world.model->isLoadedFromTextChat = true;
  run(starter->deliverOpeningLine(true));
  // After a text chat a single space is sent instead of a line, and the flag is cleared so that
  // this happens once.
  EXPECT_EQ(voice.texts.back(), " ");
  EXPECT_FALSE(world.model->isLoadedFromTextChat);

  AvatarPrompt& d = prompt("domric");
  d.enableCustomSystemPrompts = true;
  CustomAvatarSystemPrompt persona;
  persona.id = "p";
  persona.greetings = {"Ahoy!"};
  d.customSystemPrompts = std::vector{persona};
  // The selection maps a companion id to a persona id; "p" matches `persona.id` above, and that
  // persona's greeting is then used.
  world.defaults->set(chat::keys::kLastSelectedCustomAvatarSystemPromptId,
                      foundation::DefaultsDictionary{{"domric", "p"}});
  // Without the reset domric would count as met; the test wants the greeting to replace the
  // first-meeting line and still set the mark.
  starter->resetStarterTriggered("domric");
  run(starter->deliverOpeningLine(true));
  EXPECT_EQ(voice.texts.back(), "Say: 'Ahoy!");
  EXPECT_TRUE(starter->hasTriggeredStarter("domric"));
}

TEST_F(StarterControllerTest, AGeneratedReturnerIsStickyForAnHourAndFitsTheClock) {
  world.selected = "mirel";
  starter->setStarterTriggered(true, "mirel");
  ReturnerGeneratorConfig g;
  g.templates = {"{greeting} {verb} {object} at the {env}. {fu}"};
  g.generalGreetings = {"Hi"};
  g.followUps = {"And you?"};
  g.inst_prompt = "Say: ";
  for (int i = 0; i < 2; ++i) {
    ReturnerGeneratorEnvironment e;
    e.id = i;
    e.name = i == 0 ? "park" : "beach";
    e.objects = {"kite"};
    e.actions = {"flying"};
    e.sceneTemplate = "{greeting}, {env}! {fu}";
    e.time = {15};
    // Index 0 names the one shared template. With 7 and -1 skipped, the candidates are that
    // template and the environment's own `sceneTemplate`, so `pick` 1 takes the latter.
    e.templates = {0, 7, -1};
    e.envPrompt = e.name + " picture";
    g.environments.push_back(e);
  }
  pick = 1;  // the beach, then its own template (indexes 7 and -1 name none)
  run(starter->sayGeneratedReturner(g));
  EXPECT_EQ(voice.texts.back(), "Say: Hi, beach! And you?");
  EXPECT_EQ(requests.back(), "bg beach picture");
  pick = 0;
  // Half an hour later `pick` 0 would choose the park, but the stored beach is kept. The template
  // is chosen anew, so index 0 now gives the shared one.
  now += 1800;
  run(starter->sayGeneratedReturner(g));
  EXPECT_EQ(requests.back(), "bg beach picture");  // reused within the hour
  EXPECT_EQ(voice.texts.back(), "Say: Hi flying kite at the beach. And you?");
  // The clock is now 3600 seconds past the choice, which is already too old. Reuse did not renew
  // the stored time, or only 1800 seconds would have counted.
  now += 1800;
  run(starter->sayGeneratedReturner(g));
  EXPECT_EQ(requests.back(), "bg park picture");  // an hour after the choice: a new one
}

TEST_F(StarterControllerTest, ReturnerScenesFollowTheHourAndNothingFitsNothingIsSaid) {
  world.selected = "mirel";
  std::vector<AvatarReturnerScene> scenes = *prompt("mirel").returnerScenes;
  hour = 15;
  run(starter->sayReturnerScene(scenes));
  EXPECT_TRUE(voice.texts.empty());
  // When no scene fits the hour, no selection is stored either, so a later run at a fitting hour
  // starts afresh.
  EXPECT_FALSE(world.defaults->contains(StarterController::kLastReturnerSelectionKey));
  hour = 8;
  run(starter->sayReturnerScene(scenes));
  EXPECT_EQ(voice.texts, (std::vector<std::string>{"I just made tea, want some?"}));
  EXPECT_EQ(requests, (std::vector<std::string>{"bg a sunny kitchen", "music soft morning guitar"}));
}

TEST_F(StarterControllerTest, StoredValuesOfTheWrongTypeReadAsEmptyAndAreReplaced) {
  world.defaults->set(StarterController::kTriggeredStartersKey,
                      foundation::DefaultsDictionary{{"mirel", true}, {"domric", "yes"}});
  // One entry of the wrong type spoils the whole dictionary: mirel's own value is a valid true and
  // still reads as not met.
  EXPECT_FALSE(starter->hasTriggeredStarter("mirel"));
  starter->setStarterTriggered(true, "tolbek");
  // The new mark replaces the unreadable dictionary instead of being merged into it, so mirel's
  // entry is gone.
  EXPECT_EQ(*world.defaults->dictionary(StarterController::kTriggeredStartersKey),
            (foundation::DefaultsDictionary{{"tolbek", true}}));
  // A number is not a selection record; the scene must be chosen as if nothing had been stored.
  world.defaults->set(StarterController::kLastReturnerSelectionKey, foundation::DefaultsDictionary{{"mirel", 3}});
  hour = 8;
  world.selected = "mirel";
  run(starter->sayReturnerScene(*prompt("mirel").returnerScenes));
  EXPECT_EQ(voice.texts.size(), 1u);
}

TEST_F(StarterControllerTest, AnOpeningWhoseSceneNeverLoadsGivesTheMicrophoneBackAtTheBound) {
  world.selected = "domric";
  world.engine.show(1);  // another companion's scene stays on screen
  auto handle = runtime::spawn(world.engine.loop, starter->startIntro());
  // Four seconds are within the five-second limit, so the opening still waits; two more carry it
  // past the limit.
  world.advance(4s);
  EXPECT_TRUE(voice.cutScene);
  world.advance(2s);
  EXPECT_TRUE(handle.isDone());
  EXPECT_FALSE(voice.cutScene);
  EXPECT_TRUE(voice.texts.empty());
  EXPECT_FALSE(starter->hasTriggeredStarter("domric"));
  ASSERT_EQ(printed.size(), 1u);

  // A disconnected session holds the opening back the same way; a cancelled
  // opening also gives the microphone back.
  world.engine.manager->loadCharacter(2, std::nullopt);
  // Domric's scene is now loaded, which leaves the disconnected session as the reason for the next
  // opening to wait.
  world.advance(1s);
  voice.connected = false;
  auto cancelled = runtime::spawn(world.engine.loop, starter->startIntro());
  world.advance(1s);
  EXPECT_TRUE(voice.cutScene);
  // This comes one second into the wait, well before the limit, so it is the cancellation that
  // ends the cut scene.
  cancelled.cancel();
  world.advance(1s);
  EXPECT_FALSE(voice.cutScene);
  voice.connected = true;
  run(starter->startIntro());
  // This is the first-meeting line: neither the timed-out nor the cancelled opening marked domric
  // as met.
  EXPECT_EQ(voice.texts, (std::vector<std::string>{"How may I help?"}));
}

}  // namespace
}  // namespace zorb::companions
