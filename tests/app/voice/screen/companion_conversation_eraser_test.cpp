// Erasing a companion conversation against the development backend: the
// conversation is deleted on the server and only then dropped from the
// stored list (every entry of it); a failed delete keeps the entries and
// is logged; no entry for the companion sends nothing.
#include "app/voice/screen/companion_conversation_eraser.h"

#include <gtest/gtest.h>

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_manager.h"
#include "platform/runtime/task_handle.h"
#include "tests/api/backend/backend_fixture.h"
#include "tests/platform/foundation/temp_folder.h"

namespace zorb::voice {
namespace {

using models::FriendConversation;

// Each test seeds the stored friend list through a real UserManager, runs the eraser to its
// outcome, then compares three things: the returned outcome, the stored list, and either the
// server's view of the conversation or the captured error lines. The settings live in a file
// inside a temporary folder, so each test starts from its own store. The base fixture's SetUp has
// to run first, and the store has to be open before the manager is created on top of it.
class CompanionConversationEraserTest : public backend::testing::SignedInBackendFixture {
 protected:
  void SetUp() override {
    SignedInBackendFixture::SetUp();
    store_ = std::move(*foundation::UserDefaults::open(folder_.path() / "settings.json"));
    chat::UserManagerDependencies d;
    d.store = store_.get();
    manager_ = chat::UserManager::create(std::move(d));
  }

  CompanionEraseOutcome erase(const std::string& companion) {
    return backend::testing::run(eraseCompanionConversation(
        manager_, companion, backend_,
        [this](std::string_view line, telemetry::LogLevel level) {
          // Only error-level lines are kept, so lines logged at other levels cannot upset the
          // tests that count errors_.
          if (level == telemetry::LogLevel::error) errors_.emplace_back(line);
        }));
  }
  std::vector<FriendConversation> stored() const { return manager_->get(chat::keys::friendsConversations); }
  bool existsOnServer(const std::string& id) {
    return backend::testing::run(backend_->conversations().getConversation(id)).ok();
  }

  // Declaration order matters: members are destroyed in reverse, so this fixture lets go of
  // manager_ before store_, whose raw pointer it was given, and of store_ before the folder
  // holding its file.
  foundation::testing::TempFolder folder_;
  std::unique_ptr<foundation::UserDefaults> store_;
  std::shared_ptr<chat::UserManager> manager_;
  std::vector<std::string> errors_;
};

TEST_F(CompanionConversationEraserTest, TheConversationIsDeletedOnTheServerBeforeItsEntriesGo) {
  const std::string id = conversationWithTurn(*backend_, "Hello Ara").first;
  ASSERT_TRUE(existsOnServer(id));
  // "ara" and "vex" share one conversation id, so erasing by the name "ara" must also remove
  // "vex", while "rudi" and "mo" point elsewhere and stay.
  manager_->set(chat::keys::friendsConversations,
                {{"rudi", "other"}, {"ara", id}, {"vex", id}, {"mo", "kept"}});
  EXPECT_EQ(erase("ara"), CompanionEraseOutcome::erased);
  EXPECT_FALSE(existsOnServer(id));
  // Every entry of that conversation goes, the others keep their order.
  EXPECT_EQ(stored(), (std::vector<FriendConversation>{{"rudi", "other"}, {"mo", "kept"}}));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(CompanionConversationEraserTest, AFailedDeleteKeepsTheEntryAndIsLogged) {
  // The server has no conversation with this id, which is what makes the delete fail.
  const std::vector<FriendConversation> entries{{"ara", "no-such-conversation"}};
  manager_->set(chat::keys::friendsConversations, entries);
  EXPECT_EQ(erase("ara"), CompanionEraseOutcome::failed);
  EXPECT_EQ(stored(), entries);
  // An ASSERT, because the next line indexes errors_[0] and must not run on an empty vector.
  ASSERT_EQ(errors_.size(), 1U);
  EXPECT_NE(errors_[0].find("Failed to erase the companion conversation"), std::string::npos);
}

TEST_F(CompanionConversationEraserTest, NoEntryForTheCompanionChangesNothing) {
  const std::string id = conversationWithTurn(*backend_, "Hello").first;
  const std::vector<FriendConversation> entries{{"ara", id}};
  manager_->set(chat::keys::friendsConversations, entries);
  EXPECT_EQ(erase("none"), CompanionEraseOutcome::noEntry);
  EXPECT_EQ(stored(), entries);
  EXPECT_TRUE(existsOnServer(id));
}

}  // namespace
}  // namespace zorb::voice
