// The action games on virtual time over the development configuration, with
// a scene that records requests.
#include "app/companions/characters/action_games.h"

#include <gtest/gtest.h>

#include "action_games_fixture.h"

namespace zorb::companions {
namespace {

using namespace std::chrono_literals;
using testing::ActionGamesTest;
using testing::toolNamed;
using testing::toolNames;

// Drives the characters' action games through their tool calls and checks what comes out: requests
// recorded by the scene, event labels, and the prompt texts that describe the current state. Most
// tests build a started game with make(), run a tool with call(), which settles the loop, and then
// advance the virtual clock to reach the end of a move. Scene calls and labels pile up in the
// shared world, so tests clear them between steps or count occurrences. Times are bracketed by one
// check shortly before a change and one shortly after it.
TEST_F(ActionGamesTest, ToolListsAndFixedTextsPerCharacter) {
  auto mirel = make<MirelAvatarGame>("mirel");
  EXPECT_EQ(toolNames(mirel->toolDefinitions()),
            (std::vector<std::string>{"heartbeat", "changeCloth", "updateMusicState", "showEmotion", "move",
                                      "showAllMoves", "stopMove", "hideBackground"}));
  // Pelko and Domric are only constructed, never started: their tool lists and ability texts are
  // available without start().
  PelkoAvatarGame pelko(w.services());
  EXPECT_EQ(toolNames(pelko.toolDefinitions()),
            (std::vector<std::string>{"heartbeat", "updateMusicState", "hideBackground"}));
  DomricAvatarGame domric(w.services());
  EXPECT_EQ(toolNames(domric.toolDefinitions()),
            (std::vector<std::string>{"heartbeat", "updateMusicState", "changeGlasses", "move", "changeCloth",
                                      "setSelfieMode", "showAllMoves", "stopMove", "hideBackground"}));
  // Tools without values send an empty object and no required list; spin_2 is never offered.
  const std::vector<ZorbTool> tools = mirel->toolDefinitions();
  // toolNamed() returns a reference into the vector it is given, so the list is held in a local.
  // Called on a temporary list, the reference would dangle after this statement.
  const ZorbTool& heartbeat = toolNamed(tools, "heartbeat");
  EXPECT_TRUE(heartbeat.function.parameters.properties.empty());
  EXPECT_FALSE(heartbeat.function.parameters.required);
  const auto& actions = *toolNamed(tools, "move").function.parameters.properties.at("action").enumValues;
  EXPECT_EQ(std::find(actions.begin(), actions.end(), "spin_2"), actions.end());

  const std::string mirelAbilities = *mirel->abilitiesPrompt();
  EXPECT_EQ(mirelAbilities.substr(0, 447).size(), 447u);
  // 445 + 2 = 447, so the fixed text ends exactly where the tail compared below begins. The size
  // check before it makes sure that many characters exist.
  EXPECT_EQ(mirelAbilities.substr(445, 2), "- ");
  // The locked abilities follow the final "- " directly, one per line.
  EXPECT_EQ(mirelAbilities.substr(447), "- You are too shy to dance.\n- You keep your clothes on.\n");
  EXPECT_EQ(pelko.abilitiesPrompt()->size(), 90u);
  EXPECT_EQ(domric.abilitiesPrompt()->size(), 371u);
}

TEST_F(ActionGamesTest, LockedAbilitiesOpenAtTheirExperienceAndLingerieOnlyWhenUnlocked) {
  auto mirel = make<MirelAvatarGame>("mirel");
  auto outfits = [&] { return mirel->outfitArguments(); };
  // No appearance controller and changeCloth locked: offered with no values.
  EXPECT_TRUE(outfits().empty());
  const std::vector<ZorbTool> tools = mirel->toolDefinitions();
  EXPECT_TRUE(toolNamed(tools, "changeCloth").function.parameters.properties.at("outfit").enumValues->empty());

  auto config = *w.world.model->config;
  // Adds a second condition on changeCloth that opens at 60 experience. The edited copy must be
  // assigned back to the model before the games can see it.
  config.lockedAbilities->push_back({"mirel", "changeCloth", "{{CLOTH}}", 60, "- Lingerie.", "- No lingerie.", "L", "no L"});
  w.world.model->config = config;
  w.makeAppearance();
  // One point below the requirement the controller's three ordinary outfits are offered; at
  // exactly 60 lingerie joins them at the end of the list.
  w.setExperience(false, 59);
  EXPECT_EQ(outfits(), (std::vector<std::string>{"casual", "dress", "sport"}));
  w.setExperience(false, 60);
  EXPECT_EQ(outfits(), (std::vector<std::string>{"casual", "dress", "sport", "lingerie"}));
  // {{DANCE}} needs 50: equal counts as open; {{OUTFITS}} has no requirement and never opens.
  w.setExperience(false, 50);
  // At 50 the dance line has switched to its open text, while the clothes line still reads as it
  // does for a locked ability.
  EXPECT_NE(mirel->abilitiesPrompt()->find("- You can dance when asked.\n- You keep your clothes on.\n"), std::string::npos);
}

TEST_F(ActionGamesTest, SpinsRepeatOnTheClockOtherMovesPlayOnce) {
  auto mirel = make<MirelAvatarGame>("mirel");
  // Three spins of about 5.4 s each: the second starts between 5.3 and 5.5 s, the third has
  // started by 10.9 s and the move is over by 16.3 s.
  call(*mirel, "move", {{"action", "spin_1"}, {"repeat_count", "3"}});
  EXPECT_EQ(w.scene->only("animation"), std::vector<std::string>{"animation 1"});
  w.advance(5300ms);
  EXPECT_EQ(w.scene->only("animation").size(), 1u);
  w.advance(200ms);
  EXPECT_EQ(w.scene->only("animation").size(), 2u);
  w.advance(5400ms);
  EXPECT_EQ(w.scene->only("animation").size(), 3u);
  // The end is reported once for the whole move and not between repeats, so no label may appear
  // while the third spin is still running.
  EXPECT_EQ(std::count(w.labels.begin(), w.labels.end(), "clearMoveAction"), 0);
  w.advance(5400ms);
  EXPECT_EQ(w.labels.back(), "clearMoveAction");
  EXPECT_FALSE(mirel->currentActionId());

  // Only spins honour repeat_count, so peek plays once despite its 3. A count that is missing,
  // empty, not a number or too large for an integer falls back to one play, while "+2" reads as 2.
  // Zero is a valid count: nothing plays, yet the end of the move is still reported.
  struct Case {
    Args args;
    std::size_t plays;
  } cases[] = {
      {{{"action", "peek"}, {"repeat_count", "3"}}, 1},
      {{{"action", "spin_1"}, {"repeat_count", "abc"}}, 1},
      {{{"action", "spin_1"}, {"repeat_count", ""}}, 1},
      {{{"action", "spin_1"}}, 1},
      {{{"action", "spin_1"}, {"repeat_count", "+2"}}, 2},
      {{{"action", "spin_1"}, {"repeat_count", "0"}}, 0},
      {{{"action", "spin_1"}, {"repeat_count", "99999999999999999999999"}}, 1},
  };
  for (const Case& c : cases) {
    w.scene->calls.clear();
    w.labels.clear();
    call(*mirel, "move", c.args);
    // A minute covers the longest case, two spins of about 5.4 s, so each move is finished before
    // the next case starts.
    w.advance(60s);
    EXPECT_EQ(w.scene->only("animation").size(), c.plays) << c.args.at("action") << " " << c.args.size();
    EXPECT_EQ(w.labels.back(), "clearMoveAction");
  }
}

TEST_F(ActionGamesTest, TheSameMoveKeepsPlayingAnotherReplacesItAtOnce) {
  auto mirel = make<MirelAvatarGame>("mirel");
  call(*mirel, "move", {{"action", "tease"}});
  w.advance(2s);
  // Two seconds in, the tease is still running, so asking for it again neither restarts it nor
  // sends a second animation request.
  call(*mirel, "move", {{"action", "tease"}});
  EXPECT_EQ(w.scene->only("animation"), std::vector<std::string>{"animation 5"});
  call(*mirel, "move", {{"action", "kiss"}});
  // The whole call list is compared because the kiss is an effect and would be missed by a filter
  // on animations.
  EXPECT_EQ(w.scene->calls, (std::vector<std::string>{"animation 5", "effect 12"}));
  // The cancelled tease never reports its end; the kiss ends after its own 6.7333 s.
  w.advance(6800ms);
  EXPECT_EQ(std::count(w.labels.begin(), w.labels.end(), "clearMoveAction"), 1);
  // Ten more seconds would bring out a late end from the replaced tease; the count staying at one
  // shows that it was really cancelled.
  w.advance(10s);
  EXPECT_EQ(std::count(w.labels.begin(), w.labels.end(), "clearMoveAction"), 1);
}

TEST_F(ActionGamesTest, ShowAllMovesRunsOnceAndStopMoveEndsIt) {
  auto mirel = make<MirelAvatarGame>("mirel");
  call(*mirel, "showAllMoves");
  // The second request arrives while the sequence is in progress and is ignored, so only one first
  // move is played.
  call(*mirel, "showAllMoves");
  EXPECT_EQ(w.scene->only("animation"), std::vector<std::string>{"animation 1"});
  // The status holds two lines at once: the move being played and the fact that it belongs to a
  // sequence.
  EXPECT_NE(mirel->statusPrompt()->find("currently spinning.\n- ABSOLUTELY do not mention unless you're asked that you are currently showing all moves.\n"),
            std::string::npos);
  w.advance(5500ms);
  EXPECT_EQ(w.scene->only("animation"), (std::vector<std::string>{"animation 1", "animation 5"}));
  call(*mirel, "stopMove");
  EXPECT_EQ(w.labels.back(), "interruptMoveAction");
  // The label count is taken after the interruption. If it is unchanged a minute later, neither
  // the current move nor the rest of the sequence is still waiting on the clock.
  const std::size_t after = w.labels.size();
  w.advance(60s);
  EXPECT_EQ(w.labels.size(), after);
  EXPECT_EQ(w.scene->only("animation").size(), 2u);

  // Left alone, the sequence plays all three and ends with "updateMusicState".
  w.scene->calls.clear();
  call(*mirel, "showAllMoves");
  // Long enough for all three moves; the first alone takes about 5.4 s.
  w.advance(27s);
  EXPECT_EQ(w.scene->only("animation"), (std::vector<std::string>{"animation 1", "animation 5", "animation 2"}));
  EXPECT_EQ(w.labels.back(), "updateMusicState");
  EXPECT_FALSE(mirel->showAllMovesInProgress());
}

TEST_F(ActionGamesTest, MusicEmotionBackgroundAndHeartbeatRequests) {
  auto mirel = make<MirelAvatarGame>("mirel");
  // Each row lists every label and scene request one call may cause, in order. An unknown music
  // state such as "pause" still refreshes the status, but a missing argument does nothing. An
  // emotion or tool the game does not know is ignored silently.
  struct Case {
    std::string name;
    Args args;
    std::vector<std::string> events;
    std::vector<std::string> scene;
  } cases[] = {
      {"updateMusicState", {{"music_state", "play"}}, {"startMusic", "updateMusicState"}, {}},
      {"updateMusicState", {{"music_state", "stop"}}, {"stopMusic", "updateMusicState"}, {}},
      {"updateMusicState", {{"music_state", "switch_track"}}, {"generateNewAmbientTrack", "updateMusicState"}, {}},
      {"updateMusicState", {{"music_state", "pause"}}, {"updateMusicState"}, {}},
      {"updateMusicState", {}, {}, {}},
      {"hideBackground", {}, {"hideBackground request"}, {}},
      {"showEmotion", {{"emotion", "stress"}}, {}, {"effect 9"}},
      {"showEmotion", {{"emotion", "joy"}}, {}, {}},
      {"unknownTool", {{"x", "y"}}, {}, {}},
  };
  for (const Case& c : cases) {
    w.labels.clear();
    w.scene->calls.clear();
    call(*mirel, c.name, c.args);
    EXPECT_EQ(w.labels, c.events) << c.name;
    EXPECT_EQ(w.scene->calls, c.scene) << c.name;
  }
  // A heartbeat shows up as a haptic pattern instead of a label or a scene request, so it is
  // checked apart from the table.
  std::vector<voice::HapticPattern> patterns;
  w.haptics.recorder = [&](const voice::HapticPattern& p) { patterns.push_back(p); };
  call(*mirel, "heartbeat");
  EXPECT_EQ(patterns.size(), 1u);
  EXPECT_EQ(w.haptics.started, 1);
}

TEST_F(ActionGamesTest, OutfitChangesGoThroughTheAppearanceController) {
  auto mirel = make<MirelAvatarGame>("mirel");
  call(*mirel, "changeCloth", {{"outfit", "sport"}});
  EXPECT_TRUE(w.labels.empty());  // no appearance controller: nothing
  auto appearance = w.makeAppearance();
  ASSERT_TRUE(appearance);
  call(*mirel, "changeCloth", {{"outfit", "nothing-like-it"}});
  EXPECT_TRUE(w.labels.empty());
  // The engine has no scene: the change fails, yet the status is refreshed.
  call(*mirel, "changeCloth", {{"outfit", "sport"}});
  // The outfit change takes time on the virtual clock, beyond what call() settles. The single
  // label afterwards also shows that the unknown outfit before it left nothing pending.
  w.advance(5s);
  EXPECT_EQ(w.labels, std::vector<std::string>{"changeCloth"});
}

TEST_F(ActionGamesTest, StopInterruptsOnceAndStatusTextsFollowTheState) {
  auto mirel = make<MirelAvatarGame>("mirel");
  // The camera state is read whenever the status text is built: flipping this flag later in the
  // test changes the text without restarting the game.
  w.camera = true;
  call(*mirel, "move", {{"action", "sway_2"}});
  EXPECT_EQ(*mirel->statusPrompt(),
            "- You are now on a video call with the user. Both of you can see each other.\n"
            "- ABSOLUTELY do not mention unless you're asked that you are currently swaying.\n");
  mirel->stop();
  w.settle();
  EXPECT_EQ(w.labels.back(), "interruptMoveAction");
  const std::size_t count = w.labels.size();
  // The first stop() ended the move, so the second finds nothing to interrupt and must not report
  // again.
  mirel->stop();
  w.settle();
  EXPECT_EQ(w.labels.size(), count);
  w.camera = false;
  EXPECT_EQ(*mirel->statusPrompt(),
            "- You are now on a call with the user. The user can see you, but you cant see the user. Do not stress the "
            "user to share his video.\n");
  // Without a main view model there is no camera line.
  auto services = w.services();
  services.cameraEnabled = nullptr;
  // A missing camera callback leaves the status present but empty, which is different from no
  // status at all.
  EXPECT_EQ(*MirelAvatarGame(services).statusPrompt(), "");
}

TEST_F(ActionGamesTest, DomricKeepsGlassesClothesAndSelfieState) {
  auto domric = make<DomricAvatarGame>("domric");
  call(*domric, "changeGlasses", {{"action", "put_on"}});
  // The glasses are already on, so the repeated request sends neither a second effect nor a second
  // label.
  call(*domric, "changeGlasses", {{"action", "put_on"}});
  EXPECT_EQ(w.scene->calls, std::vector<std::string>{"effect 3"});
  EXPECT_EQ(std::count(w.labels.begin(), w.labels.end(), "glassesOn"), 1);
  EXPECT_NE(domric->statusPrompt()->find("that you are wearing glasses unless asked.\n"), std::string::npos);

  w.scene->calls.clear();
  w.labels.clear();
  // Domric starts out in the suit. Asking for it needs no effect, but the label is still sent so
  // that the status is refreshed.
  call(*domric, "changeCloth", {{"action", "wear_suit"}});
  EXPECT_TRUE(w.scene->calls.empty());
  EXPECT_EQ(w.labels, std::vector<std::string>{"changeCloth"});
  call(*domric, "changeCloth", {{"action", "wear_shirt"}});
  EXPECT_EQ(w.scene->calls, std::vector<std::string>{"effect 8"});
  EXPECT_NE(domric->statusPrompt()->find("- You are currently wearing a shirt.\n"), std::string::npos);
  // For a value with no matching garment the clothing line is dropped, and the shirt from the step
  // before is no longer claimed.
  call(*domric, "changeCloth", {{"action", "wear_cape"}});
  EXPECT_EQ(domric->statusPrompt()->find("You are currently wearing"), std::string::npos);

  call(*domric, "setSelfieMode", {{"action", "on"}});
  // Stopping takes the glasses off, and after the restart he is back in the suit, so the shirt and
  // the unknown garment do not carry over to the next session.
  domric->stop();
  EXPECT_FALSE(domric->areGlassesOn());
  domric->start();
  EXPECT_EQ(domric->clothState(), "wear_suit");
  w.scene->calls.clear();
  call(*domric, "setSelfieMode", {{"action", "on"}});
  // Selfie mode changes only the status text; the scene gets no request for it.
  EXPECT_TRUE(w.scene->calls.empty());
  EXPECT_NE(domric->statusPrompt()->find("virtual phone in a selfie mode.\n"), std::string::npos);
  EXPECT_NE(domric->statusPrompt()->find("you are not wearing glasses unless asked.\n"), std::string::npos);
}

TEST_F(ActionGamesTest, DomricMovesDanceOnceAndSpinOnTheClock) {
  auto domric = make<DomricAvatarGame>("domric");
  call(*domric, "showAllMoves");
  EXPECT_EQ(w.scene->calls, std::vector<std::string>{"effect 6"});
  // Domric's whole sequence is one effect that ends between 9.9 and 10.1 s, and its end is marked
  // by "updateMusicState", as with Mirel.
  w.advance(9900ms);
  EXPECT_NE(w.labels.back(), "updateMusicState");
  w.advance(200ms);
  EXPECT_EQ(w.labels.back(), "updateMusicState");

  w.scene->calls.clear();
  call(*domric, "move", {{"action", "dance_1"}, {"repeat_count", "2"}});
  // Thirty seconds leave room for a second ten-second dance, so a single effect shows that
  // repeat_count does not apply to dances. The spin below does repeat, between 5.3 and 5.5 s.
  w.advance(30s);
  EXPECT_EQ(w.scene->calls, std::vector<std::string>{"effect 6"});
  w.scene->calls.clear();
  call(*domric, "move", {{"action", "spin_1"}, {"repeat_count", "2"}});
  w.advance(5300ms);
  EXPECT_EQ(w.scene->calls, std::vector<std::string>{"animation 0"});
  w.advance(200ms);
  EXPECT_EQ(w.scene->calls, (std::vector<std::string>{"animation 0", "animation 0"}));
}

}  // namespace
}  // namespace zorb::companions
