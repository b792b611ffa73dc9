/*
 * Shares a server conversation through the screen controller and checks the returned URL, the log
 * and the removal of a saved link. makeScreen() gives the controller a working main view model and
 * the fixture's backend but no main view controller, so the tests stay with the sharing path. Log
 * lines from the view model gather in the fixture, where the tests look for ids and failure
 * reasons.
 */
#include <gtest/gtest.h>

#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/chat_backend_fixture.h"
#include "app/chat/conversations_manager.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/shell/main/main_view_model.h"

namespace zorb::shell {
namespace {

// Sharing the anonymous conversation before sign-in, against the
// development backend.
class AnonymousShareTest : public chat::testing::ChatBackendFixture {
 protected:
  std::shared_ptr<MainScreenController> makeScreen() {
    auto store = chat::ConversationsManager::create(loop_, [this] { return backend(); });
    // The controller takes two factories, one for the view model and one for the view controller
    // built on it. The second returns null, so a test here must not take a path that needs the
    // view controller.
    auto screen = std::make_shared<MainScreenController>(
        [this, store] {
          MainViewModelDependencies d;
          d.loop = &loop_;
          d.conversationsManager = store;
          d.log = [this](std::string_view line, telemetry::LogLevel) { lines.emplace_back(line); };
          return MainViewModel::create(std::move(d));
        },
        [](std::shared_ptr<MainViewModel>) -> std::shared_ptr<MainViewController> { return nullptr; });
    screen->backend = [this] { return backend(); };
    return screen;
  }

  std::vector<std::string> lines;
};

TEST_F(AnonymousShareTest, SharesTheConversationUpToTheReplyAndLogsIdsOnly) {
  const std::string conversation = createServerConversation();
  const auto [userResponse, reply] = runTurn(conversation, "What is a fox?");
  auto screen = makeScreen();
  auto url = complete(screen->shareConversation(conversation, reply));
  ASSERT_TRUE(url);
  EXPECT_NE(url->find("/share/"), std::string::npos) << *url;
  const std::string shareID = url->substr(url->rfind('/') + 1);
  for (const auto& line : lines) {
    EXPECT_EQ(line.find(shareID), std::string::npos) << "the share link stays out of the log: " << line;
  }
  // The whole line is compared: for conversation "c1" and reply "r1" it would read "Got share URL
  // for anon copy of conversation c1 up to r1".
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Got share URL for anon copy of conversation " + conversation + " up to " + reply),
            lines.end());
  (void)userResponse;
}

TEST_F(AnonymousShareTest, AFailedShareSavesNothingAndSaysWhy) {
  const std::string conversation = createServerConversation();
  auto screen = makeScreen();
  // No turn was run, so the server knows no such response and the share fails. The caller gets
  // only an empty value; the reason is found in the last log line.
  auto url = complete(screen->shareConversation(conversation, "no-such-response"));
  EXPECT_FALSE(url);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("Error getting convo ID from anon: ", 0), 0u) << lines.back();
}

TEST_F(AnonymousShareTest, ADroppedSavedLinkIsDeletedOnTheServer) {
  const std::string conversation = createServerConversation();
  const auto [userResponse, reply] = runTurn(conversation, "What is a fox?");
  auto screen = makeScreen();
  // The screen is given a plain pointer to this object, so it has to stay alive while the screen
  // uses it.
  ViewModel window{std::nullopt, nullptr};
  screen->viewModel = &window;
  screen->webHost = "zorb.example";
  auto url = complete(screen->shareConversation(conversation, reply));
  ASSERT_TRUE(url);
  const std::string shareID = url->substr(url->rfind('/') + 1);
  // The test stores the link itself, on the host set as webHost, so that the screen takes it for
  // one of its own.
  window.savedAnonConversationURL = "https://zorb.example/share/" + shareID;
  screen->forgetSavedShareLink();
  // The saved link is cleared by the time the call returns, while the deletion on the server may
  // still be under way. That is why the next step polls until the link can no longer be fetched.
  EXPECT_FALSE(window.savedAnonConversationURL);
  runUntil([&] { return !complete(backend()->sharing().getSharedConversation(shareID)).ok(); });
  EXPECT_FALSE(complete(backend()->sharing().getSharedConversation(shareID)).ok()) << "nothing else would delete it";

  window.savedAnonConversationURL = "https://elsewhere.example/share/abc";
  screen->forgetSavedShareLink();
  EXPECT_FALSE(window.savedAnonConversationURL) << "a link of another host is dropped, not sent anywhere";
  (void)userResponse;
}

}  // namespace
}  // namespace zorb::shell
