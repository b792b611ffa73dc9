// A signed-in (anonymous) session against the development backend on
// loopback, for the chat tests: the session model's fixture plus a chat
// host and a helper that runs one whole turn straight through the backend.
// Its code is compiled once, in the chat test fixture library.
#pragma once

#include "app/chat/chat_test_host.h"
#include "app/session/model_fixture.h"

namespace zorb::chat::testing {

class ChatBackendFixture : public session::testing::ModelFixture {
 protected:
  ChatBackendFixture();
  ~ChatBackendFixture() override;
  void SetUp() override;

  // Whether the session gets its anonymous credentials before the test.
  virtual bool signsInAtStart() const { return true; }

  std::shared_ptr<backend::ZorbBackendProtocol> backend();

  // A new conversation on the server.
  std::string createServerConversation();

  // Runs one turn through the backend alone; returns the user's and the
  // reply's response ids.
  std::pair<std::string, std::string> runTurn(const std::string& conversationID, const std::string& text,
                                              const std::string& parentResponseID = {});

  RecordingChatHost chatHost_;
};

}  // namespace zorb::chat::testing
