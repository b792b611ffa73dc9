/*
 * Feeds hand-made wire chunks through the store's consumeResponseStream and checks the reply and
 * user message they leave in the conversation. SetUp lists one conversation with a user message
 * and a placeholder reply, and records their ids in `turn`, which tells the store where to write.
 * `consume` then runs the stream loop as a task on the fixture's virtual-time loop, and `reply`
 * and `user` look the messages up again afterwards. Log lines and analytics events gathered by the
 * fixture's services show the effects that the messages do not.
 */
#include <gtest/gtest.h>

#include "app/chat/conversations_manager.h"
#include "app/chat/store_fixture.h"
#include "app/chat/wire_chunks.h"

namespace zorb::chat {
namespace {

using namespace std::chrono_literals;
using models::Conversation;
using models::Message;
using testing::StoreFixture;
using testing::WireChunk;

WireChunk tokenChunk(std::string token, std::string responseID = "z-r") {
  WireChunk chunk;
  chunk.set_token(std::move(token));
  chunk.set_response_id(std::move(responseID));
  return chunk;
}

// The same id goes into both the user response and the chunk's own response id, so the stream loop
// has to tell from the user response that the id is not the reply's.
WireChunk userResponseChunk(std::string id) {
  WireChunk chunk;
  chunk.mutable_user_response()->set_response_id(id);
  chunk.set_response_id(id);
  return chunk;
}

class ResponseStreamLoopTest : public ::testing::Test, public StoreFixture {
 protected:
  // Some tests call this again in mid-test: it replaces the whole list and points `turn` at the
  // new conversation and reply, so nothing written by an earlier stream is left to be counted.
  void SetUp() override {
    Message user;
    user.localID = "u1";
    user.sender = models::Sender::user;
    user.createTime = store->context().now();
    Message reply = Message::assistantPlaceholder(user, std::nullopt, std::nullopt, store->context().now());
    replyID = reply.localID;
    Conversation::Fields fields;
    fields.conversationID = "c1";
    Conversation conversation(fields, {user, reply}, store->context().now());
    store->list().replaceConversations({conversation});
    store->list().select(conversation.localID);
    turn.conversationLocalID = conversation.localID;
    turn.conversationID = "c1";
    turn.userMessageLocalID = "u1";
    turn.zorbMessageLocalID = replyID;
  }

  Result<void> consume(std::vector<WireChunk> chunks, std::optional<Error> failure = std::nullopt,
                       bool cancel = false) {
    // Stays empty if the stream loop has not ended when the time is up. The "did not end" error
    // then fails the test's assertion instead of an empty optional being read.
    std::optional<Result<void>> out;
    // Captures nothing and takes all it needs as parameters: a coroutine copies its parameters
    // into its frame, but reaches captures through the closure, which would have to outlive it.
    auto body = [](std::shared_ptr<ConversationsManager> s, ConversationsManager::StreamTurn t,
                   std::shared_ptr<ResponseChunkStream> c, std::optional<Result<void>>* o) -> runtime::Task<void> {
      o->emplace(co_await s->consumeResponseStream(t, c));
    };
    auto handle = runtime::spawn(loop, body(store, turn, chunkStreamOf(testing::appChunks(chunks), failure), &out));
    // Cancelled before any virtual time passes, so the loop sees the request during the advance
    // below.
    if (cancel) handle.cancel();
    loop.advance(1s);
    return out ? *out : Result<void>(Error("test", "did not end"));
  }

  // Returns a copy looked up at the time of the call, so call it after `consume` to see what the
  // stream wrote. The conversation from SetUp must still be listed.
  Message reply() { return *store->list().conversation(turn.conversationLocalID)->messageTree.find(replyID); }
  Message user() { return *store->list().conversation(turn.conversationLocalID)->messageTree.find("u1"); }

  ConversationsManager::StreamTurn turn;
  std::string replyID;
};

TEST_F(ResponseStreamLoopTest, AReplyStreamsItsIdsTextAndThinkingThenFinishes) {
  WireChunk thinking = tokenChunk("Let me see");
  thinking.set_is_thinking(true);
  ASSERT_TRUE(consume({userResponseChunk("u-r"), thinking, tokenChunk("  Hello"), tokenChunk(" world "),
                       tokenChunk("\n")}));
  const Message r = reply();
  // The text is trimmed as a whole: "  Hello", " world " and "\n" join to "  Hello world \n",
  // which loses its outer whitespace and keeps the inner space.
  EXPECT_EQ(r.message, "Hello world");
  EXPECT_EQ(r.thinkingMessage, "Let me see");
  EXPECT_EQ(r.responseID, "z-r");
  EXPECT_EQ(r.parentResponseID, "u-r");
  EXPECT_EQ(user().responseID, "u-r");
  EXPECT_TRUE(r.state.is(Message::State::Case::finished));
  EXPECT_TRUE(r.firstTokenAppearDate);
  // Three spaces: one from the log line and two from the token, which is logged untrimmed. The
  // thinking token that came before it does not count as the first.
  EXPECT_TRUE(services.logged("First token appear!!!   Hello"));
  EXPECT_TRUE(services.logged("Stream end! c1, " + replyID));
  EXPECT_EQ(services.eventCount("chat_message_token_first"), 1u);
  EXPECT_EQ(services.eventCount("chat_message_token_last"), 1u);
  EXPECT_EQ(services.eventCount("chat_message_token_loaded"), 2u);
}

// The token chunk repeats the user's id, so the reply takes it as its parent only and its own id
// stays unset.
TEST_F(ResponseStreamLoopTest, TheUsersResponseIDNeverBecomesTheReplys) {
  ASSERT_TRUE(consume({userResponseChunk("same"), tokenChunk("Hi", "same")}));
  EXPECT_FALSE(reply().responseID);
  EXPECT_EQ(reply().parentResponseID, "same");
}

// The earlier text comes from the turn, not from the stored reply. The space that opens " again"
// is kept because text now precedes it.
TEST_F(ResponseStreamLoopTest, AResumedReplyContinuesItsTextWithoutAFirstToken) {
  turn.initialText = "Hello";
  ASSERT_TRUE(consume({tokenChunk(" again")}));
  EXPECT_EQ(reply().message, "Hello again");
  EXPECT_FALSE(services.loggedContaining("First token appear!!!"));
}

// The whitespace to join runs across the two chunks. Cleaned one by one they would give "Hi " and
// " there", with two spaces between the words, so the cleaning has to work on the joined text.
TEST_F(ResponseStreamLoopTest, ACompanionsReplyIsShownCleaned) {
  turn.isCompanionSelected = true;
  ASSERT_TRUE(consume({tokenChunk("Hi [waves]  "), tokenChunk("\tthere")}));
  EXPECT_EQ(reply().message, "Hi there");
}

// The stream loop keeps the text received and returns the error. Marking the reply failed is left
// to the response task that runs it.
TEST_F(ResponseStreamLoopTest, AFailedStreamIsReturnedWithTheReplyUnfinished) {
  auto result = consume({tokenChunk("Hel")}, Error("connection", "lost"));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "lost");
  EXPECT_EQ(reply().message, "Hel");
  EXPECT_FALSE(reply().state.is(Message::State::Case::finished));
}

// Cancelling is not an error here: the result is a success, and only the partial flag tells that
// the reply was cut short.
TEST_F(ResponseStreamLoopTest, ACancelledStreamLeavesTheReplyPartial) {
  ASSERT_TRUE(consume({tokenChunk("Hel")}, std::nullopt, /*cancel=*/true));
  EXPECT_TRUE(reply().isPartial);
  EXPECT_FALSE(reply().state.is(Message::State::Case::finished));
}

// A reply that arrived whole before the store reads it (a fast server, a
// busy main loop) is read chunk after chunk without waiting: the stream
// loop must not go deeper into the stack with each chunk. 50000 chunks
// overflow the default stack several times over when it does.
TEST_F(ResponseStreamLoopTest, AReplyWhoseChunksAreAllReadyIsReadToItsEnd) {
  constexpr int kChunks = 50000;
  auto [stream, feed] = runtime::AsyncStream<backend::CallOutcome<models::ResponseChunk>>::make();
  const auto chunk = testing::appChunks({tokenChunk("w ")}).front();
  for (int i = 0; i < kChunks; ++i) feed.yield(backend::CallOutcome<models::ResponseChunk>(std::in_place, chunk));
  // Everything is queued and the stream closed before the reader is spawned, so the reader never
  // finds the stream empty and has no reason to suspend.
  feed.finish();
  std::optional<Result<void>> out;
  auto body = [](std::shared_ptr<ConversationsManager> s, ConversationsManager::StreamTurn t,
                 std::shared_ptr<ResponseChunkStream> c, std::optional<Result<void>>* o) -> runtime::Task<void> {
    o->emplace(co_await s->consumeResponseStream(t, c));
  };
  auto handle = runtime::spawn(loop, body(store, turn, chunkStreamOf(std::move(stream)), &out));
  loop.advance(1s);
  ASSERT_TRUE(out.has_value());
  ASSERT_TRUE(*out);
  const Message r = reply();
  // Each chunk adds two characters, 100000 in all, and trimming takes the last space: 99999.
  EXPECT_EQ(r.message.size(), 2u * kChunks - 1);
  EXPECT_TRUE(r.state.is(Message::State::Case::finished));
}

// The report's message is read as the agent's index and must be an integer to its end: "+2" gives
// 2, while "2a" and an empty message give nothing. A report that is not used does not fail the
// stream.
TEST_F(ResponseStreamLoopTest, BrontalProgressNeedsAnIntegerAgentAndAPercentage) {
  static const struct {
    const char* message;
    bool hasPercentage;
    bool sets;
  } cases[] = {{"+2", true, true}, {"2a", true, false}, {"", true, false}, {"2", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    SetUp();
    WireChunk chunk;
    auto* report = chunk.mutable_progress_report();
    report->set_category(static_cast<zorb_api::ProgressReportCategory>(6));
    report->set_state(static_cast<zorb_api::ProgressReportState>(1));
    report->set_message(c.message);
    // Left unset rather than set to 0, since the last case is about a missing percentage.
    if (c.hasPercentage) report->set_percentage(40);
    ASSERT_TRUE(consume({chunk}));
    const auto progress = reply().brontalProgress;
    ASSERT_EQ(progress.size(), c.sets ? 1u : 0u);
    if (c.sets) {
      EXPECT_EQ(progress[0].index, 2);
      EXPECT_EQ(progress[0].percentage, 40);
    }
  }
}

TEST_F(ResponseStreamLoopTest, TheSameCardTwiceIsAddedOnce) {
  services.gates["ios_cards_enabled"] = true;
  auto s = services.make();
  // Every card that parses gets the same id whatever its JSON, so the second one is a duplicate by
  // id.
  s.parseCard = [](const std::string& json) -> Result<models::ZorbCard> {
    if (json == "bad") return Error("json", "bad");
    return models::ZorbCard{.id = "card-1", .cardType = json};
  };
  store = ConversationsManager::create(loop, testing::noSession(), s);
  // The new store starts without the conversation that `turn` names, so it has to be set up again.
  SetUp();
  WireChunk card;
  card.mutable_card_attachment()->set_json_data("weather");
  WireChunk bad;
  bad.mutable_card_attachment()->set_json_data("bad");
  ASSERT_TRUE(consume({card, card, bad}));
  EXPECT_EQ(reply().zorbCards.size(), 1u);
  EXPECT_TRUE(services.logged("Skip adding ZorbCard card-1 because it already exists"));
  EXPECT_TRUE(services.logged("Failed to create card from bad: json: bad")) << "with the parser's reason";
}

// A span ends at the first closing bracket: "a [x [y] z] b" loses "[x [y]", and the two spaces
// left join into one. An unclosed bracket drops the rest of the text, spaces and tabs join into
// one space, and newlines stay. Nothing is trimmed, so "end " keeps its space.
TEST(CleanCompanionReplyText, DropsBracketedSpansAndJoinsSpaces) {
  static const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Hi [smiles]  and there", "Hi and there"},
      {"a [x [y] z] b", "a z] b"},
      {"end [open", "end "},
      {"tab\t\tspace\nline", "tab space\nline"},
  };
  for (const auto& c : cases) EXPECT_EQ(ConversationsManager::cleanCompanionReplyText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace zorb::chat
