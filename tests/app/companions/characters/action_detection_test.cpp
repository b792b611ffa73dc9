// The action games' detection over loopback HTTP against the development
// dialogue service.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "action_games_fixture.h"
#include "tools/devbackend/companion_dialogue_routes.h"

namespace zorb::companions {
namespace {

using namespace std::chrono_literals;
using testing::ActionGamesTest;

// ---- Detection over loopback ----------------------------------------------------------------

class ActionDetectionTest : public ActionGamesTest {
 protected:
  // The service listens before a test body runs, because signedIn() reads its base URL. ASSERT
  // cannot be used in a constructor, so a failed start is recorded and the test still runs on.
  ActionDetectionTest() {
    service.serve("/http/avatars/chat/completions", &devbackend::answerActionDetection);
    EXPECT_TRUE(service.start());
  }
  // Takes the world's services and replaces only the dialogue address and credentials. The
  // credentials lambda captures the fixture, so a game built from the result must not use it after
  // the test has ended.
  GameServices signedIn() {
    GameServices s = w.services();
    s.dialogue.baseURL = service.web.baseURL();
    s.dialogue.credentials = [this] { return service.credentials(); };
    return s;
  }
  nlohmann::json lastBody() { return service.lastBody(); }

  testing::RecordingCompanionService service;
};

TEST_F(ActionDetectionTest, ATurnAskingToSpinTwiceSpinsTwice) {
  w.world.selected = "mirel";
  auto mirel = std::make_shared<MirelAvatarGame>(signedIn());
  mirel->start();
  w.transcript->append({"assistant", "Hi there!"});
  w.transcript->append({"user", "Spin for me twice!"});
  mirel->detectActions();
  // The reply arrives over loopback and not by advancing the virtual clock, hence waitFor. ASSERT
  // ends the test here if no action came, before the request body is examined.
  ASSERT_TRUE(w.waitFor([&] { return !w.scene->calls.empty(); }));
  nlohmann::json body = lastBody();
  EXPECT_EQ(body["model"], "zorb-3");
  EXPECT_EQ(body["tool_choice"], "auto");
  EXPECT_EQ(body["messages"][0]["content"], "Decide whether Mirel should act on the last turn. Abilities:\nDANCE: never.\nOUTFIT: never.");
  // The detection prompt comes first, followed by the two transcript turns appended above.
  EXPECT_EQ(body["messages"].size(), 3u);
  EXPECT_EQ(service.web.requests().back().path, "/http/avatars/chat/completions");
  // The first spin was already seen by the wait above; 5.4 s later the second has begun, and the
  // list shows both playing animation 1.
  w.advance(5400ms);
  EXPECT_EQ(w.scene->only("animation"), (std::vector<std::string>{"animation 1", "animation 1"}));
}

TEST_F(ActionDetectionTest, FailuresArePrintedAndAMissingPromptSendsNothing) {
  w.world.selected = "mirel";
  auto mirel = std::make_shared<MirelAvatarGame>(signedIn());
  mirel->detectActions();  // not started: no prompt read yet
  EXPECT_TRUE(w.printedLine("MirelAvatarGame: mirelAvatarDetectActionsPrompt is nil"));
  EXPECT_EQ(service.count(), 0u);
  mirel->start();
  // The bracketed marker in the user's text selects the failure: fault:500 surfaces as an invalid
  // response, fault:numeric below as arguments that cannot be parsed.
  w.transcript->append({"user", "spin [fault:500]"});
  mirel->detectActions();
  ASSERT_TRUE(w.waitFor([&] { return w.printedLine("MirelAvatarGame zorbError: invalidResponse(HTTP 500"); }));
  w.transcript->append({"user", "spin [fault:numeric]"});
  mirel->detectActions();
  ASSERT_TRUE(w.waitFor([&] { return w.printedLine("MirelAvatarGame zorbError: argumentParsingError"); }));
  EXPECT_TRUE(w.scene->calls.empty());

  // Without a prompt Pelko says so; Domric sends nothing quietly.
  auto config = *w.world.model->config;
  // The prompts are removed from a local copy, which takes effect only once it is assigned back to
  // the model.
  for (auto& p : *config.prompts) p.avatarDetectActionsPrompt.reset();
  w.world.model->config = config;
  w.world.selected = "tolbek";
  PelkoAvatarGame pelko(signedIn());
  pelko.start();
  pelko.detectActions();
  EXPECT_TRUE(w.printedLine("PelkoAvatarGame: pelkoDetectActionsPrompt is not set"));
  // Pelko's message has to go first, since the check below demands that Domric prints nothing at
  // all, in start() as well as in detectActions().
  w.printed.clear();
  w.world.selected = "domric";
  DomricAvatarGame domric(signedIn());
  domric.start();
  domric.detectActions();
  EXPECT_TRUE(w.printed.empty());
}

TEST_F(ActionDetectionTest, PelkoSendsItsPromptUnchangedForTheSelectedId) {
  auto config = *w.world.model->config;
  for (auto& p : *config.prompts)
    if (p.avatarId == "bad_tolbek") p.avatarDetectActionsPrompt = "Pelko decides {{DANCE}}";
  // This gives {{DANCE}} a value for the selected id, so a placeholder that still reaches the
  // service shows that Pelko's prompt is sent without substitution.
  config.lockedAbilities->push_back({"bad_tolbek", "dance", "{{DANCE}}", 0, "a", "b", "open", "closed"});
  w.world.model->config = config;
  w.world.selected = "bad_tolbek";
  PelkoAvatarGame pelko(signedIn());
  pelko.start();
  w.transcript->append({"user", "hide background please"});
  pelko.detectActions();
  ASSERT_TRUE(w.waitFor([&] { return !w.labels.empty(); }));
  EXPECT_EQ(lastBody()["messages"][0]["content"], "Pelko decides {{DANCE}}");
  EXPECT_EQ(w.labels, std::vector<std::string>{"hideBackground request"});
}

}  // namespace
}  // namespace zorb::companions
