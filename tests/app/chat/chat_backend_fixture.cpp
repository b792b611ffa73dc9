/*
 * Builds the session model and, unless signsInAtStart() returns false, gives it anonymous
 * credentials before the test body runs. The helpers then drive that model's own backend, so a
 * test can put conversations and turns on the server without a view model.
 */
#include "app/chat/chat_backend_fixture.h"

namespace zorb::chat::testing {

ChatBackendFixture::ChatBackendFixture() = default;
ChatBackendFixture::~ChatBackendFixture() = default;

void ChatBackendFixture::SetUp() {
  ModelFixture::SetUp();
  makeModel();
  if (!signsInAtStart()) return;
  (void)complete(model_->setUpAuthlessCredentials());
  ASSERT_TRUE(model_->credentials.value().has_value());
}

std::shared_ptr<backend::ZorbBackendProtocol> ChatBackendFixture::backend() { return model_->backend(); }

std::string ChatBackendFixture::createServerConversation() {
  auto created = complete(model_->backend()->conversations().createConversation("normal", false));
  EXPECT_TRUE(created.ok());
  // A failed create is recorded as a test failure and yields an empty id; the caller keeps
  // running.
  return created.ok() ? created.value() : std::string();
}

std::pair<std::string, std::string> ChatBackendFixture::runTurn(const std::string& conversationID,
                                                                const std::string& text,
                                                                const std::string& parentResponseID) {
  return complete(backend::testing::turnResponseIDs(model_->backend(), conversationID, text, parentResponseID));
}

}  // namespace zorb::chat::testing
