/*
 * Runs the conversation calls of a signed-in backend against the fixture's server and checks both
 * what they return and which events they leave in context_. In each call, run drives the task to
 * its outcome and value takes the content out of it. The steps inside a test build on one another:
 * a turn is created first, then loaded, renamed, listed or deleted. Because events pile up during
 * a test, a check that an event is absent depends on what ran before it.
 */
#include <gtest/gtest.h>

#include "api/backend/backend_fixture.h"
#include "api/backend/outcome_helpers.h"
#include "api/backend/recorded_event.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_service.zorb.h"

namespace zorb::backend {
namespace {

using testing::run;
using testing::value;

// Shortens the base fixture's helper for tests that need just the conversation's id.
class ConversationProcedures : public testing::SignedInBackendFixture {
 protected:
  // One finished chat turn in a new conversation: its id.
  std::string conversationWithTurn(const std::string& prompt) {
    // The base name must be spelled out: the method above hides the base's one of the same name,
    // so an unqualified call with two arguments would not compile.
    return SignedInBackendFixture::conversationWithTurn(*backend_, prompt).first;
  }
};

TEST_F(ConversationProcedures, ALoadedConversationShowsItsTrailAndBothCallsAreTracked) {
  const std::string id = conversationWithTurn("hello there");
  // The outcome gets a name of its own because c below is a reference taken through it.
  auto loaded = run(backend_->conversations().getConversation(id));
  const models::Conversation& c = value(loaded);
  EXPECT_EQ(c.conversationID, id);
  // A fatal check, since the lines below index both messages and would read past the end of a
  // shorter list.
  ASSERT_EQ(c.messages.size(), 2u);
  EXPECT_EQ(c.messages[0].sender, models::Sender::user);
  EXPECT_EQ(c.messages[0].message, "hello there");
  EXPECT_EQ(c.messages[1].sender, models::Sender::zorb);
  // The trail is held together by these links: the reply names the prompt's local id as its
  // parent.
  EXPECT_EQ(c.messages[1].parentLocalID, c.messages[0].localID);
  EXPECT_TRUE(context_->event("get_conversation_start"));
  EXPECT_TRUE(context_->event("list_responses_start"));

  const models::ConversationMetadata meta = value(run(backend_->conversations().getConversationMetadata(id)));
  EXPECT_EQ(meta.conversationId, id);
  EXPECT_EQ(meta.systemPromptName, "");  // empty text, not none

  // The reply's local id also serves as the response id the server knows, so asking for it finds
  // exactly one response.
  auto loadedResponses = run(backend_->conversations().loadResponses(id, {c.messages[1].localID}));
  ASSERT_EQ(value(loadedResponses).size(), 1u);
  // When none of the ids is found the call fails instead of returning an empty list, and the error
  // holds a text that names the ids, not an RpcError.
  auto none = run(backend_->conversations().loadResponses(id, {"a", "b"}));
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(std::get<std::string>(none.error()), "Could not get responses from [\"a\", \"b\"]");
  EXPECT_TRUE(context_->event("load_responses_error"));
}

TEST_F(ConversationProcedures, RenameStarTitleAndList) {
  const std::string id = conversationWithTurn("first question");
  EXPECT_EQ(value(run(backend_->conversations().generateTitle(id, std::nullopt))), "first question");
  ASSERT_TRUE(run(backend_->conversations().updateConversation(id, "A *bold* name")).ok());
  ASSERT_TRUE(run(backend_->conversations().updateConversationFromStore(id, true)).ok());
  // A second conversation, so that a page size of 1 gives two pages.
  value(run(backend_->conversations().createConversation("", false)));

  auto page = value(run(backend_->conversations().listConversations(1, std::nullopt, std::nullopt)));
  ASSERT_EQ(page.conversations.size(), 1u);
  ASSERT_TRUE(page.nextPageToken);
  auto rest = value(run(backend_->conversations().listConversations(1, page.nextPageToken, std::nullopt)));
  ASSERT_EQ(rest.conversations.size(), 1u);
  EXPECT_EQ(rest.nextPageToken, "");  // a page with conversations but no token: empty text
  // Three endings are told apart: a non-empty token means another page, an empty one comes with
  // the last conversations, and a page past the end has no token at all.
  auto beyond = value(run(backend_->conversations().listConversations(5, "10", std::nullopt)));
  EXPECT_TRUE(beyond.conversations.empty());
  EXPECT_FALSE(beyond.nextPageToken);

  // The order of the two conversations is not assumed. The first page's entry is taken
  // provisionally and replaced if the second page holds the wanted id; the assertion below fails
  // if neither does.
  std::optional<models::Conversation> renamed;
  for (auto& c : page.conversations) renamed = c;
  for (auto& c : rest.conversations) {
    if (c.conversationID == id) renamed = c;
  }
  ASSERT_TRUE(renamed && renamed->conversationID == id);
  EXPECT_EQ(renamed->title, "A bold name");  // list titles lose their asterisks
  EXPECT_TRUE(renamed->starred);
  EXPECT_EQ(value(run(backend_->conversations().getConversation(id))).title, "A *bold* name");  // loaded: as sent

  // An empty list of ids is answered without a remote call, hence no start event.
  auto titles = value(run(backend_->conversations().getConversationsBatch({})));
  EXPECT_TRUE(titles.empty());
  EXPECT_FALSE(context_->event("get_conversations_batch_start"));
}

TEST_F(ConversationProcedures, FailuresStopEarlyAndKeepTheirErrors) {
  const std::string id = conversationWithTurn("bye");
  ASSERT_TRUE(run(backend_->conversations().deleteConversation(id)).ok());
  auto gone = run(backend_->conversations().getConversation(id));
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(std::get<rpc::RpcError>(gone.error()).code, rpc::Code::notFound);
  EXPECT_TRUE(context_->event("get_conversation_error"));
  // Holds only while nothing earlier in this test loads a conversation's responses.
  EXPECT_FALSE(context_->event("list_responses_start"));  // the second call is not made

  // Finding nothing gives a successful outcome with an empty list and a line in the log, not an
  // error event.
  auto search = value(run(backend_->conversations().searchConversations("nothing matches this")));
  EXPECT_TRUE(search.empty());
  EXPECT_TRUE(context_->hasLine("Failed to search conversations for nothing matches this"));
  EXPECT_FALSE(context_->event("list_conversations_error"));
}

TEST_F(ConversationProcedures, UploadsNameTheirSourceAndKeepTheFileName) {
  const zorb_api::FileMetadata chat = value(run(backend_->conversations().uploadFile("notes.txt", "text/plain", "hi", false, false)));
  EXPECT_EQ(chat.file_name(), "notes.txt");
  EXPECT_EQ(chat.file_source(), zorb_api_v2::SELF_UPLOAD_FILE_SOURCE);
  EXPECT_FALSE(chat.file_uri().empty());
  // Read before the next upload records another event of the same name.
  EXPECT_EQ(context_->event("upload_file_start")->properties["is_lumora"], false);

  const zorb_api::FileMetadata feed = value(run(backend_->conversations().uploadFile("a.png", std::nullopt, "png", true, true)));
  EXPECT_EQ(feed.file_source(), zorb_api_v2::LUMORA_SELF_UPLOAD_FILE_SOURCE);
  EXPECT_EQ(feed.file_mime_type(), "");  // no type: the empty text

  auto unnamed = run(backend_->conversations().uploadFile(std::nullopt, "image/png", "png", false, false));
  ASSERT_TRUE(unnamed.ok());  // images are uploaded without a name
  EXPECT_EQ(unnamed.value().file_name(), "");

  // The bracketed file name tells the server to fail this upload, which gives the error path a
  // real refusal.
  auto refused = run(backend_->conversations().uploadFile("[fault:status:13:disk full]", "text/plain", "x", false, false));
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(context_->event("upload_file_error"));

  // A chat attachment comes back as the stored file's id and URI.
  const models::UploadedFile attachment =
      value(run(backend_->conversations().uploadAttachment("notes.txt", "text/plain", "hi")));
  EXPECT_FALSE(attachment.fileMetadataID.empty());
  // The URI is built from the id: an id of "abc" would give "files/abc".
  EXPECT_EQ(attachment.fileURI, "files/" + attachment.fileMetadataID);
  EXPECT_FALSE(run(backend_->conversations().uploadAttachment("[fault:status:13:disk full]", "text/plain", "x")).ok());
}

}  // namespace
}  // namespace zorb::backend
