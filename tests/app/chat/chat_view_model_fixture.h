// The chat view model on a real conversation store and the real composer state, against the development
// backend on loopback with an anonymous session. Its code is compiled once,
// in the chat test fixture library.
#pragma once

#include "app/chat/chat_backend_fixture.h"
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/input/composition_manager.h"
#include "app/input/toolbar/toolbar_view_model.h"

namespace zorb::chat::testing {

class ChatViewModelFixture : public ChatBackendFixture {
 protected:
  ChatViewModelFixture();
  ~ChatViewModelFixture() override;
  void SetUp() override;
  // A view model of this fixture's session, user and scene on `store`.
  std::shared_ptr<ChatViewModel> makeViewModel(std::shared_ptr<ConversationsManager> store);
  void TearDown() override;

  models::Conversation selected();
  // The last message of the selected trail.
  models::Message last();
  bool lastIs(models::Message::State::Case state);
  bool noTaskFor(const std::string& localID);

  // Waits until the turn sent after the trail held `before` messages shows
  // the first words of its reply. The send's task adds the turn on a later
  // turn of the loop, so until then the last reply on the trail is the
  // previous turn's, whose text would satisfy a plain "the last reply has
  // text" wait.
  void runUntilReplyStreams(std::size_t before);

  // Sends `text` from the composer and waits until the turn's task has ended.
  void send(const std::string& text);

  std::shared_ptr<ConversationsManager> store_;
  std::shared_ptr<UserStateSource> userManager_;
  std::shared_ptr<AppViewModel> appViewModel_;
  // The composer's real state, as the screens above hand it in.
  std::shared_ptr<input::CompositionManager> composer_;
  std::shared_ptr<ChatViewModel> vm_;
};

}  // namespace zorb::chat::testing
