// The character controller on virtual time over the development
// configuration, with recording games and a recording voice session.
#include "app/companions/characters/character_controller.h"

#include <gtest/gtest.h>

#include "app/chat/user/companion_settings.h"
#include "character_fixture.h"
#include "test_games.h"

namespace zorb::companions {
namespace {

using namespace std::chrono_literals;
using testing::TestEnvironmentGame;
using testing::TestGame;
using testing::TestOutfitGame;
using testing::TestRomanceGame;

// The companion is not chosen here: the world reads world.selected through a lambda each time it
// is asked, so a test may set it after the controller exists. The game doubles are shared pointers
// held by both the fixture and the controller, so a test can prepare a game's answers and later
// read what the controller asked of it.
class CharacterControllerTest : public ::testing::Test {
 protected:
  CharacterControllerTest() {
    // The model has to exist before deps takes its raw pointer below; the world starts without
    // one.
    world.makeModel();
    mirel = std::make_shared<TestGame>();
    domric = std::make_shared<TestGame>();
    pelko = std::make_shared<TestGame>();
    mirelRomance = std::make_shared<TestRomanceGame>();
    domricRomance = std::make_shared<TestRomanceGame>();
    environment = std::make_shared<TestEnvironmentGame>();
    outfit = std::make_shared<TestOutfitGame>();
    CharacterController::Dependencies deps;
    deps.loop = &world.engine.loop;
    deps.avatarViewModel = world.model.get();
    deps.voice = &voice;
    deps.defaults = world.defaults.get();
    // Index 0 for each random choice and a fixed hour of 15 keep the results independent of chance
    // and of the machine's clock.
    deps.random = [](std::size_t) { return std::size_t{0}; };
    deps.print = [this](std::string_view line) { printed.emplace_back(line); };
    deps.currentHour = [] { return 15; };
    deps.sceneWaitLimit = 3s;
    controller = std::make_unique<CharacterController>(
        deps, CharacterGames{mirel, domric, pelko, mirelRomance, domricRomance, environment, outfit}, nullptr);
  }
  // The controller goes first and the loop then runs dry while the voice, the games and the world
  // are still alive, so leftover tasks do not meet destroyed objects. Member order alone would not
  // do: printed is declared after controller and would be destroyed before it, although deps.print
  // writes into it.
  ~CharacterControllerTest() override {
    controller.reset();
    world.settle();
  }

  // Hands out a reference into the model's own configuration, so an edit through it shows in the
  // next prompt the controller builds. Do not keep the reference past a reset of the
  // configuration. An unknown id throws, which fails the test at once.
  AvatarPrompt& prompt(const std::string& id) {
    for (auto& p : *world.model->config->prompts)
      if (p.avatarId == id) return p;
    throw std::runtime_error("no prompt");
  }
  // Counts every event passed to voice.send(), whatever its type. User texts are recorded in
  // voice.texts and do not count here.
  std::size_t sessionUpdates() const { return voice.events.size(); }

  testing::CompanionWorld world;
  testing::RecordingVoiceSession voice;
  std::shared_ptr<TestGame> mirel, domric, pelko;
  std::shared_ptr<TestRomanceGame> mirelRomance, domricRomance;
  std::shared_ptr<TestEnvironmentGame> environment;
  std::shared_ptr<TestOutfitGame> outfit;
  std::unique_ptr<CharacterController> controller;
  std::vector<std::string> printed;
};

TEST_F(CharacterControllerTest, StartRunsTheGamesOfTheSelectedCompanionOnce) {
  // Both tolbek and bad_tolbek run the pelko game, so a companion id and its game need not share a
  // name. With "none" no companion game runs, yet the environment and outfit games still do.
  static const struct {
    const char* companion;
    bool mirel, domric, pelko;
  } cases[] = {{"mirel", true, false, false},
               {"domric", false, true, false},
               {"tolbek", false, false, true},
               {"bad_tolbek", false, false, true},
               {"none", false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.companion);
    world.selected = c.companion;
    controller->start();
    controller->start();  // changes nothing
    EXPECT_EQ(mirel->running, c.mirel);
    EXPECT_EQ(mirelRomance->running, c.mirel);
    EXPECT_EQ(domric->running, c.domric);
    EXPECT_EQ(domricRomance->running, c.domric);
    EXPECT_EQ(pelko->running, c.pelko);
    EXPECT_TRUE(environment->running);
    EXPECT_TRUE(outfit->running);
    controller->stop();
    controller->stop();
    for (Game* g : std::initializer_list<Game*>{mirel.get(), domric.get(), pelko.get(), environment.get(), outfit.get()})
      EXPECT_FALSE(g->isRunning());
  }
  // Five rounds with one effective start each; if the repeated start() counted, this would be 10.
  // mirel is selected in a single round, hence the 1 below.
  EXPECT_EQ(environment->starts, 5);
  EXPECT_EQ(outfit->sceneRequests, 5);
  EXPECT_EQ(mirel->starts, 1);
}

TEST_F(CharacterControllerTest, ANewerTurnWithinTwoSecondsReplacesTheOlderOne) {
  world.selected = "mirel";
  // Leaves the opening out, so that what is recorded below comes from the scheduled turns alone.
  controller->skipNextIntro = true;
  controller->start();
  controller->scheduleUserTextAppend("first");
  world.advance(1s);
  controller->scheduleUserTextAppend("second");
  // The clock now stands at 2.999 s. "first" would have been due at 2 s, so an empty store proves
  // that it was replaced, and "second", scheduled at 1 s, is due at exactly 3 s.
  world.advance(1999ms);
  EXPECT_TRUE(controller->messagesStore().messages().empty());
  world.advance(1ms);
  EXPECT_EQ(controller->messagesStore().messages(), (std::vector<ZorbMessage>{{"user", "second"}}));
  EXPECT_EQ(mirel->detections, 1);
  EXPECT_EQ(environment->detections, 1);
  EXPECT_EQ(domric->detections, 0);  // not running
  // Two games looked at the turn, but the turn still leads to one event on the session.
  EXPECT_EQ(sessionUpdates(), 1u);

  // Stopping 1 s into the two-second wait drops the pending turn. The store ends up empty, so
  // "second" from the earlier turn is gone as well, and the detection count stays at 1.
  controller->scheduleUserTextAppend("lost");
  world.advance(1s);
  controller->stop();
  world.advance(5s);
  EXPECT_TRUE(controller->messagesStore().messages().empty());
  EXPECT_EQ(mirel->detections, 1);
}

TEST_F(CharacterControllerTest, SilenceBringsOneFollowUpOncePlaybackIsDoneAndNobodySpeaks) {
  world.selected = "mirel";
  voice.playback = false;
  controller->restartSilenceTimer();
  world.advance(19s);
  controller->isUserSpeaking = true;
  controller->restartSilenceTimer();  // speech started at 19 s: from zero again
  world.advance(21s);
  EXPECT_TRUE(voice.texts.empty());
  // Speech ends at 40 s and playback at 43 s, and the text is out by 44 s. A follow-up that is
  // held back is therefore postponed until both conditions allow it, not dropped.
  controller->isUserSpeaking = false;
  world.advance(3s);
  EXPECT_TRUE(voice.texts.empty());  // still playing
  voice.playback = true;
  world.advance(1s);
  EXPECT_EQ(voice.texts, (std::vector<std::string>{"Still there?"}));
  world.advance(60s);
  EXPECT_EQ(voice.texts.size(), 1u);  // not rearmed by the controller

  // Without follow-up texts in the prompt a restarted timer sends nothing, and the count keeps its
  // earlier value of 1.
  prompt("mirel").silenceFollowups.reset();
  controller->restartSilenceTimer();
  world.advance(30s);
  EXPECT_EQ(voice.texts.size(), 1u);
}

TEST_F(CharacterControllerTest, GameEventsSendOneUpdatePerStateChangeAndDriveTheEnvironment) {
  world.selected = "domric";
  controller->skipNextIntro = true;
  auto channel = controller->gameEvents();
  channel->yield(game_event::OnStateChange{"before start"});  // waits for the loop
  controller->start();
  world.settle();
  EXPECT_EQ(sessionUpdates(), 1u);
  // Both labels count as state changes, including the one that has no meaning to anyone: an update
  // does not depend on the label being known.
  channel->yield(game_event::OnStateChange{"interruptMoveAction"});
  channel->yield(game_event::OnStateChange{"a label nobody uses"});
  channel->yield(game_event::OnUserRequest{user_request::GenerateBg{"a beach"}});
  channel->yield(game_event::OnUserRequest{user_request::ShowBackground{2}});
  channel->yield(game_event::OnUserRequest{user_request::GenerateNewAmbientTrack{}});
  // Set after the first track request was yielded but before settle() lets the loop handle it, so
  // both requests find "waves" and the calls list "music waves" twice.
  environment->ambient = "waves";
  channel->yield(game_event::OnUserRequest{user_request::GenerateNewAmbientTrack{}});
  channel->yield(game_event::OnUserRequest{user_request::HideBackground{}});
  channel->yield(game_event::OnUserRequest{user_request::StopMusic{}});
  world.settle();
  // One from the event yielded before the start plus the two state changes. The six user requests
  // go to the environment game and add no session event.
  EXPECT_EQ(sessionUpdates(), 3u);
  // The environment game's answers are read when the event is handled.
  EXPECT_EQ(environment->calls,
            (std::vector<std::string>{"background a beach", "show 2", "music waves", "music waves", "hide", "stop music"}));
  EXPECT_EQ(voice.fades.size(), 4u);
  const voice::RealtimeEvent& update = voice.events.back();
  EXPECT_EQ(update.type, voice::RealtimeEvent::EventType::session_update);
  ASSERT_TRUE(update.timestamp);
  EXPECT_EQ(*update.session->voice, world.model->config->character("domric")->voiceId);
}

TEST_F(CharacterControllerTest, RelationshipToolCallsReachTheRunningRomanceGame) {
  world.selected = "mirel";
  controller->skipNextIntro = true;
  controller->start();
  // The change must be a string inside valid JSON. A string that is no number, or one too large
  // for 64 bits, still reaches the game as 0, while a bare number, broken JSON or a missing key
  // makes no call at all; nullopt stands for that last group.
  static const struct {
    const char* arguments;
    std::optional<std::int64_t> applied;
  } cases[] = {{R"({"romance_meter_change":"+5"})", 5},
               {R"({"romance_meter_change":"-3"})", -3},
               {R"({"romance_meter_change":"lots"})", 0},
               {R"({"romance_meter_change":"99999999999999999999"})", 0},
               {R"({"romance_meter_change":5})", std::nullopt},
               {"not json", std::nullopt},
               {R"({"other":"1"})", std::nullopt}};
  for (const auto& c : cases) {
    // Cleared in each round, so that an empty list means this call applied nothing and a 0 is told
    // apart from no call.
    mirelRomance->changes.clear();
    controller->handleRealtimeFunctionCall(c.arguments);
    EXPECT_EQ(mirelRomance->changes, c.applied ? std::vector<std::int64_t>{*c.applied} : std::vector<std::int64_t>{})
        << c.arguments;
  }
  EXPECT_TRUE(domricRomance->changes.empty());  // not running
}

TEST_F(CharacterControllerTest, ThePromptJoinsTheGamesTextsIntoItsPlaceholders) {
  world.selected = "domric";
  // The abilities placeholder stands here twice and both places are filled. The games are not
  // started in this test: their texts go into the prompt whether they run or not.
  prompt("domric").systemPrompt = "Can: <<abilitiesPrompt>>|Now: <<statusPrompt>>|<<abilitiesPrompt>>";
  domric->abilities = "\n- A";
  domric->status = "\n- S";
  EXPECT_EQ(controller->domricVoicePrompt(false), "Can: \n- A\n |Now: \n- S\n |\n- A\n ");

  world.selected = "mirel";
  AvatarPrompt& m = prompt("mirel");
  m.systemPrompt = "Mirel <<voicePrompt>>";
  // The thresholds are out of order on purpose of the check: the highest one that the experience
  // exceeds wins, wherever it stands in the list. Exceeding is strict, so 50 still gives "at0" and
  // 51 gives "at50". At 0 not even the threshold 0 is passed, and the base prompt is used with the
  // romance game's tone filled in.
  m.dynamicSystemPrompts = std::vector<DynamicSystemPrompt>{{"at100 <<statusPrompt>>", 100}, {"at0", 0}, {"at50", 50}};
  m.enableCustomSystemPrompts = false;
  mirelRomance->tone = "softly";
  static const struct {
    std::int64_t experience;
    const char* prompt;
  } cases[] = {{0, "Mirel softly"}, {50, "at0"}, {51, "at50"}, {200, "at100 \n \n \n "}};
  for (const auto& c : cases) {
    world.users->set(chat::keys::relationshipExp, c.experience);
    EXPECT_EQ(controller->mirelVoicePrompt(false), c.prompt) << c.experience;
  }
}

TEST_F(CharacterControllerTest, CustomPromptsReplaceOrExtendTheCompanionPrompt) {
  world.selected = "domric";
  AvatarPrompt& d = prompt("domric");
  d.systemPrompt = "Base";
  d.textSystemPrompt = "Text base";
  d.enableCustomSystemPrompts = true;
  // The template, with its placeholder filled, is added only behind a replacing prompt; the result
  // for "keep" below shows no trace of it.
  d.customSystemPromptsTemplate = " <<statusPrompt>>";
  CustomAvatarSystemPrompt keep, replace;
  keep.id = "keep";
  keep.systemPrompt = "Be kind.";
  replace.id = "replace";
  replace.systemPrompt = "Be a pirate.";
  replace.shouldReplaceSystemPrompt = true;
  d.customSystemPrompts = std::vector{keep, replace};
  // The choice is stored as a dictionary from companion id to prompt id, the way the controller
  // reads it back. No entry, or an id that matches no custom prompt, leaves the base prompt as it
  // is.
  auto choose = [&](std::string id) {
    foundation::DefaultsDictionary chosen{{"domric", std::move(id)}};
    world.defaults->set(chat::keys::kLastSelectedCustomAvatarSystemPromptId, chosen);
  };
  EXPECT_EQ(controller->domricVoicePrompt(false), "Base");
  EXPECT_EQ(controller->domricVoicePrompt(true), "Text base");
  choose("keep");
  EXPECT_EQ(controller->domricVoicePrompt(false), "Base\n\nBe kind.");
  choose("replace");
  EXPECT_EQ(controller->domricVoicePrompt(false),
            std::string(CharacterController::VOICE_PROMPT) + " / Be a pirate. \n \n ");
  choose("missing");
  EXPECT_EQ(controller->domricVoicePrompt(false), "Base");

  world.selected = "tolbek";
  AvatarPrompt& t = prompt("tolbek");
  // With no voice prompt the result is an empty string; the text prompt does not step in for it.
  t.systemPrompt.reset();
  t.textSystemPrompt = "Pelko writes";
  EXPECT_EQ(controller->pelkoVoicePrompt(false), "");
  EXPECT_EQ(controller->pelkoVoicePrompt(true), "Pelko writes");
}

TEST_F(CharacterControllerTest, TheSessionCarriesTheVoiceCameraAndTheRunningRomanceTool) {
  world.selected = "mirel";
  controller->skipNextIntro = true;
  // Built before start(): the romance game is not running yet, so the tool list is an empty JSON
  // array. The same call after start() carries the game's tool text unchanged between the
  // brackets.
  voice::RealtimeSession idle = controller->makeVoiceSessionConfiguration();
  EXPECT_EQ(idle.tools, "[]");
  EXPECT_EQ(idle.voice, world.model->config->character("mirel")->voiceId);
  EXPECT_EQ(idle.enable_vision, false);
  EXPECT_EQ(idle.turn_detection->type, "server_vad");
  EXPECT_EQ(idle.keep_context, true);
  EXPECT_EQ(idle.playback_speed, 1.0);
  EXPECT_FALSE(idle.custom_prompt);
  controller->start();
  voice.camera = true;
  voice::RealtimeSession running = controller->makeVoiceSessionConfiguration();
  EXPECT_EQ(running.tools, "[" + mirelRomance->tool + "]");
  EXPECT_EQ(running.enable_vision, true);

  // Without a configuration the session is still built, with no voice and empty instructions, so
  // callers need not wait for the configuration to load.
  world.model->config.reset();  // still loading
  voice::RealtimeSession empty = controller->makeVoiceSessionConfiguration();
  EXPECT_FALSE(empty.voice);
  EXPECT_EQ(empty.instructions, "");
}

TEST_F(CharacterControllerTest, AControllerGoneMidOpeningLeavesTheSessionAlone) {
  world.selected = "domric";  // its scene never shows: the opening keeps waiting
  controller->start();
  world.advance(1s);
  EXPECT_TRUE(voice.cutScene);
  controller->scheduleUserTextAppend("lost");
  controller->restartSilenceTimer();
  // Taken after the opening switched the cut scene on. An equal count at the end shows that
  // destruction does not send a switch-off either.
  const std::size_t changes = voice.cutSceneChanges.size();
  controller.reset();
  // Well past the 3 s scene limit and the two-second turn delay, so a task that outlived the
  // controller would have had time to act.
  world.advance(30s);
  EXPECT_EQ(voice.cutSceneChanges.size(), changes);
  EXPECT_TRUE(voice.texts.empty());
}

TEST_F(CharacterControllerTest, SkippingTheIntroLastsForOneStart) {
  world.selected = "domric";
  // A scene that shows lets the opening reach its text within the 2 s below, so the silence after
  // the first start is due to the skip alone.
  world.engine.show(2);
  controller->skipNextIntro = true;
  controller->start();
  world.advance(2s);
  EXPECT_TRUE(voice.texts.empty());
  controller->stop();
  // The first start used up the flag, so this one plays the opening without anybody resetting it.
  controller->start();
  world.advance(2s);
  EXPECT_EQ(voice.texts, (std::vector<std::string>{"How may I help?"}));
  controller->stop();
  EXPECT_FALSE(controller->hasIntroTask());
}

}  // namespace
}  // namespace zorb::companions
