#include "app/chat/hydration_manager.h"

#include <gtest/gtest.h>

#include "app/chat/chat_backend_fixture.h"

namespace zorb::chat {
namespace {

using telemetry::LogLevel;

class HydrationManagerTest : public testing::ChatBackendFixture {
 protected:
  void SetUp() override {
    ChatBackendFixture::SetUp();
    manager_ = std::make_shared<HydrationManager>(loop_, chatHost_, [this] { return backend(); });
  }

  int loads() { return calls("load_responses"); }
  bool isHydrating(const std::string& id) {
    auto it = manager_->messages.find(id);
    return it != manager_->messages.end() && std::holds_alternative<HydrationManager::Hydrating>(it->second);
  }
  bool isComplete(const std::string& id) {
    auto it = manager_->messages.find(id);
    return it != manager_->messages.end() && std::holds_alternative<models::Message>(it->second);
  }
  bool isError(const std::string& id) {
    auto it = manager_->messages.find(id);
    return it != manager_->messages.end() && std::holds_alternative<Error>(it->second);
  }
  std::shared_ptr<HydrationManager> manager_;
};

TEST_F(HydrationManagerTest, LoadsTheVisiblePlaceholdersOnceAndPublishesThem) {
  const auto conversation = createServerConversation();
  auto [userID, replyID] = runTurn(conversation, "Hello there");
  ASSERT_FALSE(replyID.empty());

  std::vector<std::pair<std::string, std::vector<models::Message>>> published;
  auto sub = manager_->didHydrateMessages.sink([&](const auto& p) { published.push_back(p); });
  manager_->conversationID = conversation;
  // Midpoints: 50 (visible), 150 (visible, wholly to the right), 400 (below).
  manager_->placeholderMessageIDToFrame[userID] = ui::Rect(0, 0, 100, 100);
  manager_->placeholderMessageIDToFrame[replyID] = ui::Rect(900, 100, 10, 100);
  manager_->placeholderMessageIDToFrame["missing"] = ui::Rect(0, 350, 100, 100);

  const int before = loads();
  manager_->visibleFrameChanged(ui::Rect(0, 0, 390, 300));
  EXPECT_TRUE(isHydrating(userID));
  EXPECT_TRUE(isHydrating(replyID));
  EXPECT_FALSE(manager_->messages.contains("missing"));
  // Scrolling over the same rows while the load runs asks for nothing more.
  manager_->visibleFrameChanged(ui::Rect(0, 10, 390, 300));
  runUntil([&] { return isComplete(userID) && isComplete(replyID); });
  EXPECT_EQ(loads(), before + 1);
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0].first, conversation);
  EXPECT_EQ(published[0].second.size(), 2u);
  EXPECT_TRUE(chatHost_.logged("Hydrated 2 messages in " + conversation, LogLevel::success));

  // A later frame takes in the third row, which the server does not know:
  // the answer holds nothing, so the id becomes an error and is not asked again.
  manager_->visibleFrameChanged(ui::Rect(0, 200, 390, 300));
  runUntil([&] { return isError("missing"); });
  EXPECT_EQ(loads(), before + 2);
  EXPECT_TRUE(chatHost_.logged("Could not load messages. ConversationID: " + conversation +
                                   ", idsToHydrate: [\"missing\"] -> ",
                               LogLevel::error));
  manager_->visibleFrameChanged(ui::Rect(0, 200, 390, 300));
  serve(std::chrono::milliseconds(50));
  EXPECT_EQ(loads(), before + 2);

  // After a reset the same ids can be asked for again.
  manager_->reset();
  manager_->conversationID = conversation;
  manager_->placeholderMessageIDToFrame[userID] = ui::Rect(0, 0, 100, 100);
  manager_->visibleFrameChanged(ui::Rect(0, 0, 390, 300));
  runUntil([&] { return isComplete(userID); });
  EXPECT_EQ(loads(), before + 3);
}

TEST_F(HydrationManagerTest, MidpointsOnTheEdgesAreNotVisible) {
  manager_->conversationID = "c";
  static const struct {
    double y, height;
    bool visible;
  } cases[] = {
      {-50, 100, false},   // midpoint on the top edge
      {250, 100, false},   // midpoint on the bottom edge
      {-49.5, 100, true},  // half a point inside
      {-80, 100, false},   // partly on screen, midpoint above
  };
  for (const auto& c : cases) {
    manager_->reset();
    manager_->conversationID = "c";
    manager_->placeholderMessageIDToFrame["m"] = ui::Rect(0, c.y, 100, c.height);
    manager_->visibleFrameChanged(ui::Rect(0, 0, 390, 300));
    EXPECT_EQ(manager_->messages.contains("m"), c.visible) << c.y;
  }
}

TEST_F(HydrationManagerTest, WithoutConversationOnlyWarns) {
  manager_->placeholderMessageIDToFrame["m"] = ui::Rect(0, 0, 100, 100);
  manager_->visibleFrameChanged(ui::Rect(0, 0, 390, 300));
  EXPECT_TRUE(manager_->messages.empty());
  EXPECT_TRUE(chatHost_.logged("Calling HydrationManager.visibleFrameChanged without setting conversation ID",
                               LogLevel::warning));
}

}  // namespace
}  // namespace zorb::chat
