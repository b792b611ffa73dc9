/*
 * Drives the clone of a shared conversation from link to list: a test makes and shares a
 * conversation on the server, hands the link to the controller, then reads what the fixture
 * gathered. The hooks installed by makeController() fill the alerts, the log lines and the scroll
 * records, and the same call creates the store, so it has to run before a test touches either. The
 * link parser is tested apart from this, as a plain table with no backend.
 */
#include <gtest/gtest.h>

#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/chat_backend_fixture.h"
#include "app/chat/conversations_manager.h"
#include "app/shell/main/main_view_controller.h"
#include "app/shell/main/main_view_model.h"
#include "app/shell/main/share_link_id.h"

namespace zorb::shell {
namespace {

TEST(ShareLinkTest, OnlyShareLinksOfTheProductHostGiveAnID) {
  const struct {
    const char* link;
    // No value means the link is refused. The rows accept both "/share/" and "/s/" followed by one
    // non-empty segment. "shared" shows that the path word is compared whole, and "abc/def" that a
    // further segment is not cut off but refuses the link.
    std::optional<std::string> id;
  } cases[] = {
      {"https://zorb.example/share/abc", "abc"},
      {"https://zorb.example/s/xyz", "xyz"},
      {"https://evil.example/share/abc", std::nullopt},
      {"https://zorb.example/shared/abc", std::nullopt},
      {"https://zorb.example/share/", std::nullopt},
      {"https://zorb.example/share/abc/def", std::nullopt},
      {"not a link", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(shareLinkID(c.link, "zorb.example"), c.id) << c.link;
}

// The conversation begun before sign-in, cloned back from its share link
// against the development backend.
class AnonymousCloneTest : public chat::testing::ChatBackendFixture {
 protected:
  // The hooks capture the fixture itself, so the controller must not be used after the test's
  // fixture is gone.
  std::shared_ptr<MainViewController> makeController() {
    store = chat::ConversationsManager::create(loop_, [this] { return backend(); });
    MainViewModelDependencies d;
    d.loop = &loop_;
    d.conversationsManager = store;
    d.log = [this](std::string_view line, telemetry::LogLevel) { lines.emplace_back(line); };
    MainViewControllerDependencies c;
    c.mainViewModel = MainViewModel::create(std::move(d));
    c.backend = [this] { return backend(); };
    // The same host that shareLink() writes into its links. A link with another host, such as
    // elsewhere.example below, is dropped before any request.
    c.webHost = "zorb.example";
    // Title and message are joined as "title: message", which is why a test can recognise the
    // title by the start of the string.
    c.presentAlert = [this](std::string title, std::string message) { alerts.push_back(title + ": " + message); };
    // Notes the time and the selection at the moment of the scroll, since both may differ by the
    // time a test looks. Stopping the loop lets a test that waits in run() go on at once.
    c.scrollChatToBottom = [this] {
      scrolledAt.push_back(loop_.clock().now());
      scrolledWhileSelected.push_back(store->list().selectedConversationLocalID().value());
      loop_.stop();
    };
    return std::make_shared<MainViewController>(std::move(c));
  }

  // Keeps only the id after the last slash and puts it behind the test's host, so the link passes
  // the controller's host check whatever host the backend's URL names. If sharing fails, the id is
  // empty and the link ends in "/share/", which the parser refuses.
  std::string shareLink(const std::string& conversation, const std::string& reply) {
    auto url = complete(backend()->sharing().shareConversation(conversation, reply));
    EXPECT_TRUE(url.ok());
    const std::string id = url.ok() ? url.value().substr(url.value().rfind('/') + 1) : "";
    return "https://zorb.example/share/" + id;
  }

  std::shared_ptr<chat::ConversationsManager> store;
  std::vector<std::string> lines;
  std::vector<std::string> alerts;
  std::vector<runtime::Clock::TimePoint> scrolledAt;
  std::vector<std::string> scrolledWhileSelected;
};

TEST_F(AnonymousCloneTest, TheCloneIsListedFirstSelectedAndItsLinkDeleted) {
  const std::string conversation = createServerConversation();
  const auto [question, reply] = runTurn(conversation, "What is a fox?");
  const std::string link = shareLink(conversation, reply);
  auto controller = makeController();
  std::optional<runtime::Clock::TimePoint> openedAt;
  // Each selection change overwrites the time, so the delay below is measured from the last one.
  // The subscription is kept in a variable so that it lasts through the clone.
  auto opened = store->list().selectedConversationChanged().sink(
      [&](const models::Conversation&) { openedAt = loop_.clock().now(); });
  complete(controller->cloneAnonymousConversation(link));
  // The streamed front() is evaluated only when the assertion fails, and then there is an alert to
  // read.
  ASSERT_TRUE(alerts.empty()) << alerts.front();
  const auto listed = store->list().conversations().value();
  ASSERT_FALSE(listed->empty());
  const models::Conversation& first = listed->front();
  ASSERT_TRUE(first.conversationID);
  EXPECT_NE(*first.conversationID, conversation) << "a copy under a new id";
  EXPECT_EQ(store->list().selectedConversationLocalID().value(), first.localID);
  // One turn was run, so the copy holds the question and its reply.
  EXPECT_EQ(first.messages.size(), 2u);
  const std::string shareID = link.substr(link.rfind('/') + 1);
  EXPECT_FALSE(complete(backend()->sharing().getSharedConversation(shareID)).ok()) << "the link is gone";
  // The log may tell of the clone but must not carry the text of the conversation.
  for (const auto& line : lines) EXPECT_EQ(line.find("What is a fox?"), std::string::npos) << line;
  (void)question;

  // The transcript is scrolled to its end once, at least 0.15 s after the
  // clone was opened.
  if (scrolledAt.empty()) {
    // The scroll may already have come while the clone was completing; only otherwise is the loop
    // run. The five seconds are an upper bound: with no scroll the loop still stops, and the size
    // check fails instead of the test hanging.
    loop_.postAfter(std::chrono::seconds(5), [this] { loop_.stop(); });
    loop_.run();
  }
  ASSERT_EQ(scrolledAt.size(), 1u);
  ASSERT_TRUE(openedAt);
  EXPECT_GE(scrolledAt[0] - *openedAt, std::chrono::milliseconds(150));
  // The scroll comes after a delay in which the selection could move, so it is checked that the
  // clone was still the selected one.
  EXPECT_EQ(scrolledWhileSelected[0], first.localID);
}

TEST_F(AnonymousCloneTest, AFailedCloneAlertsAndChangesNothing) {
  auto controller = makeController();
  // The list is copied, not referenced, so it still shows the old state after the clone attempt.
  const auto before = *store->list().conversations().value();
  complete(controller->cloneAnonymousConversation("https://zorb.example/share/no-such-link"));
  ASSERT_EQ(alerts.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a test for a
  // prefix.
  EXPECT_EQ(alerts[0].rfind("Error: ", 0), 0u);
  EXPECT_EQ(store->list().conversations().value()->size(), before.size());

  complete(controller->cloneAnonymousConversation("https://elsewhere.example/share/abc"));
  EXPECT_EQ(alerts.size(), 1u) << "a link of another host is not asked for";
  EXPECT_EQ(store->list().conversations().value()->size(), before.size());
}

TEST_F(AnonymousCloneTest, AServerFailureOfAGoodLinkAlertsChangesNothingAndDeletesTheLink) {
  const std::string conversation = createServerConversation();
  const auto [question, reply] = runTurn(conversation, "What is a fox?");
  const std::string link = shareLink(conversation, reply);
  auto controller = makeController();
  // Set after sharing and just before the clone, so that the setup succeeds and the single armed
  // failure hits the clone itself.
  server_.failNextCalls("CloneConversation", 1);
  const auto before = *store->list().conversations().value();
  complete(controller->cloneAnonymousConversation(link));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(store->list().conversations().value()->size(), before.size()) << "nothing half-changed";
  EXPECT_EQ(store->list().selectedConversationLocalID().value(), before.front().localID);
  const std::string shareID = link.substr(link.rfind('/') + 1);
  EXPECT_FALSE(complete(backend()->sharing().getSharedConversation(shareID)).ok()) << "the consumed link is deleted";
  (void)question;
}

}  // namespace
}  // namespace zorb::shell
