// The analytics layer of the assembled app: a person signs in and sends a
// prompt; the send event lands in the product-analytics queue in the app's
// home (an owner-only SQLite file that outlives the app) with its
// properties, while the feature-flag service's event log gets the event
// without the prompt's text.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/chat/conversations_manager.h"
#include "platform/featureflags/feature_flag_client.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

// The tracked events of a product-analytics queue file, oldest first.
std::vector<nlohmann::json> queuedEvents(const std::filesystem::path& file) {
  std::vector<nlohmann::json> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    ADD_FAILURE() << "cannot open " << file;
    return out;
  }
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT json FROM queue WHERE kind = 'event' ORDER BY id", -1, &statement, nullptr);
  while (statement && sqlite3_step(statement) == SQLITE_ROW) {
    out.push_back(nlohmann::json::parse(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return out;
}

std::vector<nlohmann::json> named(const std::vector<nlohmann::json>& events, const std::string& name) {
  std::vector<nlohmann::json> out;
  for (const auto& e : events) {
    if (e.value("event", "") == name) out.push_back(e);
  }
  return out;
}

mode_t modeOf(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

class ProductAnalyticsTest : public testing::RunningAppFixture {
 protected:
  std::filesystem::path queueFile() const { return home_->root() / "Library" / "Analytics" / "ProductAnalytics.sqlite"; }
};

TEST_F(ProductAnalyticsTest, ASentPromptIsQueuedForProductAnalyticsAndItsTextGoesNowhereElse) {
  const std::string prompt = "Plan my grandmother's surprise party";
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byId("textField")));
  ASSERT_TRUE(hands_->type(prompt));
  ASSERT_TRUE(tapWhenShown(ui::byId("sendButton:send")));
  chat::ConversationsManager& store = *app_->conversations();
  ASSERT_TRUE(waitUntil([&] {
    answerPrompts();
    auto& list = store.list();
    const auto messages = list.selectedConversation().messages;
    return messages.size() >= 2 && messages.front().message == prompt &&
           !store.tasks().conversationLocalIDToGeneratingTask().value().contains(list.selectedConversationLocalID().value());
  }, 30s)) << "the turn went out and its reply ended";

  // The queue is the app's own: no one else reads it.
  EXPECT_EQ(modeOf(queueFile().parent_path()), 0700u);
  EXPECT_EQ(modeOf(queueFile()), 0600u);

  const auto queued = queuedEvents(queueFile());
  const auto sent = named(queued, "chat_message_sent");
  ASSERT_EQ(sent.size(), 1u) << [&] {
    std::string names;
    for (const auto& e : queued) names += " " + e.value("event", "?");
    return "queued:" + names;
  }();
  const nlohmann::json& properties = sent[0]["properties"];
  EXPECT_EQ(properties.value("text", ""), prompt);
  EXPECT_EQ(properties.value("queryType", ""), "text");
  EXPECT_EQ(properties.value("temporary", ""), "false");
  EXPECT_EQ(properties.value("app_name", ""), "Zorb iOS");
  EXPECT_TRUE(properties.value("authentication", "").starts_with("[Authed] ")) << properties.dump();
  EXPECT_FALSE(properties.value("conversation_id", "").empty()) << properties.dump();
  EXPECT_FALSE(properties.value("model_identifier", "").empty()) << properties.dump();

  // The flag service's log has the event, and nothing of the prompt.
  bool flagged = false;
  for (const auto& event : app_->featureFlags().queuedEvents()) {
    flagged = flagged || event.name == "chat_message_sent";
    for (const auto& [key, value] : event.metadata) {
      EXPECT_EQ(value.find("grandmother"), std::string::npos) << event.name << " carries the prompt in " << key;
    }
  }
  EXPECT_TRUE(flagged) << "the send event reaches the feature-flag service too";

  // The queue outlives the app, closed with it.
  hands_.reset();
  app_.reset();
  EXPECT_EQ(named(queuedEvents(queueFile()), "chat_message_sent").size(), 1u);
}

}  // namespace
}  // namespace zorb::root
