/*
 * Tests the reply streams for sending a message, reconnecting and reading aloud, from opening to
 * their end. A shared coroutine drains a stream, counting its messages and keeping its error, then
 * pulls once more to see whether it stays ended. The tests compare that result with the events,
 * log lines and reachability marks left in the recording context. A last test looks at the call
 * underneath, without a sign-in, to check that its completion is logged once.
 */
#include "api/backend/streams/response_stream.h"

#include <gtest/gtest.h>

#include "api/backend/backend_fixture.h"
#include "api/backend/recorded_event.h"
#include "api/backend/streams/reply_chunks.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_service.zorb.h"

namespace zorb::backend {
namespace {

using testing::run;

struct Drained {
  std::size_t messages = 0;
  std::optional<BackendError> error;
  bool endsAfterwards = false;
};

// The stream is taken by value, so the coroutine's frame holds a share of it and keeps it alive
// across suspensions. The count covers successful pulls only.
template <class S>
runtime::Task<Drained> drain(std::shared_ptr<S> stream) {
  Drained out;
  for (;;) {
    auto pulled = co_await stream->next();
    if (!pulled) break;
    if (!pulled->ok()) {
      out.error = pulled->error();
      break;
    }
    ++out.messages;
  }
  // Pulled after either way out of the loop: once a stream has ended or given its error, the next
  // pull must yield nothing instead of repeating the error or waiting.
  auto again = co_await stream->next();
  out.endsAfterwards = !again.has_value();
  co_return out;
}

class ChatStreams : public testing::SignedInBackendFixture {
 protected:
  void SetUp() override {
    // The base set-up has to come first, as the call below already uses the backend it prepares.
    SignedInBackendFixture::SetUp();
    zorb_api::CreateConversationRequest create;
    auto created = run(backend_->replies().appChatClient().createConversation(create, backend_->headersWithRequestID()));
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with an empty
    // conversation id.
    ASSERT_TRUE(created.ok());
    conversationId_ = created.message().conversation_id();
  }

  std::shared_ptr<AddResponseStream> send(const std::string& prompt) {
    return ask(*backend_, conversationId_, prompt, "chat", "send");
  }

  std::string conversationId_;
};

TEST_F(ChatStreams, AnAnswerYieldsItsChunksThenEndsAndEachChunkMarksTheBackendReachable) {
  Drained d = run(drain(send("hello")));
  EXPECT_FALSE(d.error);
  ASSERT_GT(d.messages, 0u);
  EXPECT_TRUE(d.endsAfterwards);
  // Exact equality: a chunk that failed to mark the backend reachable, or marked it twice, would
  // show here.
  EXPECT_EQ(context_->reachableCalls(), static_cast<int>(d.messages));
  EXPECT_FALSE(context_->event("grpc_add_response_error"));
}

TEST_F(ChatStreams, AnAnswerEndedWithoutAnyResponseFails) {
  // A server answering with empty chunks, or none, and ok: no silent empty reply.
  for (const char* prompt : {"hi [fault:empty@0]", "hi [fault:empty@2]"}) {
    SCOPED_TRACE(prompt);
    Drained d = run(drain(send(prompt)));
    ASSERT_TRUE(d.error);
    EXPECT_EQ(std::get<rpc::RpcError>(*d.error).code, rpc::Code::internal);
    EXPECT_TRUE(d.endsAfterwards);
    EXPECT_TRUE(context_->event("grpc_add_response_error"));
  }
}

TEST_F(ChatStreams, AFailedAnswerReportsOnceToTheReducedDestinationsAndYieldsTheError) {
  // Canceled by the server after one chunk: still "_error", never "_client_error".
  Drained d = run(drain(send("hi [fault:status:1:gone@1]")));
  // The chunk received before the failure still counts, so a late error does not take back what
  // was already delivered.
  EXPECT_EQ(d.messages, 1u);
  ASSERT_TRUE(d.error);
  EXPECT_EQ(std::get<rpc::RpcError>(*d.error).code, rpc::Code::canceled);
  EXPECT_TRUE(d.endsAfterwards);
  auto e = context_->event("grpc_add_response_error");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->destinations, (std::vector<EventDestination>{EventDestination::statsig, EventDestination::chronosphere}));
  // The two words after the message are the labels that send passes along with the prompt.
  EXPECT_TRUE(context_->hasLine("Stream error! chat, send"));
}

TEST_F(ChatStreams, ReconnectWithoutAnInflightReplySendsAnEmptyIdAndReportsTheStreamFailure) {
  auto outcome = run(backend_->replies().reconnectResponse(conversationId_));
  ASSERT_TRUE(outcome.ok());
  auto& result = outcome.value();
  // Finding no reply in flight is not an error at this point: the outcome is ok and carries a
  // stream, and the failure appears once that stream is read.
  EXPECT_FALSE(result.inflight);
  ASSERT_TRUE(result.stream);
  Drained d = run(drain(result.stream));
  ASSERT_TRUE(d.error);
  EXPECT_EQ(std::get<rpc::RpcError>(*d.error).code, rpc::Code::notFound);
  int starts = 0;
  // Each comparison adds 0 or 1, which counts the events with this name.
  for (const auto& ev : context_->events()) starts += ev.name == "reconnect_response_start";
  EXPECT_EQ(starts, 1);
  auto e = context_->event("reconnect_response_error");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->properties["isNetworkConnected"], true);
  EXPECT_TRUE(context_->hasLine("grpc_reconnect_error: "));
}

TEST_F(ChatStreams, ReconnectFailsWithTheListingErrorAndRecordsNothing) {
  auto outcome = run(backend_->replies().reconnectResponse("no-such-conversation"));
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(std::get<rpc::RpcError>(outcome.error()).code, rpc::Code::notFound);
  // The conversation is looked up before the start event is recorded, so a failed lookup leaves no
  // start without an end.
  EXPECT_FALSE(context_->event("reconnect_response_start"));
}

TEST_F(ChatStreams, ReadAloudIsATrackedProcedureWhoseStreamFailureIsReportedByName) {
  auto outcome = run(backend_->replies().readResponseTracked("r1"));
  // An ok outcome says only that the stream was opened. Its failure comes later, while draining,
  // and is still reported under the procedure's name.
  ASSERT_TRUE(outcome.ok());
  EXPECT_TRUE(context_->event("read_response_start"));
  Drained d = run(drain(outcome.value()));
  ASSERT_TRUE(d.error);  // the development backend does not read aloud
  EXPECT_TRUE(context_->event("read_response_error"));
  EXPECT_TRUE(context_->hasLine("grpc_read_response: "));
}

// The backend logs a stream's end once, on a client without a sign-in.
using ZorbBackendTest = testing::BackendFixture;

TEST_F(ZorbBackendTest, StreamCompletionIsLoggedOnce) {
  auto backend = makeBackend();
  auto stream = backend->replies().appChatClient().reconnectResponse(backend->headersWithRequestID());
  zorb_api::ReconnectResponseRequest request;
  request.set_response_id("nothing");
  // send gives back an error if there is one, so false means the request was accepted.
  ASSERT_FALSE(stream->send(request));
  auto drain = [](std::shared_ptr<rpc::ServerStreamSequence<zorb_api::ReconnectResponseRequest,
                                                            zorb_api::AddResponseResponse>> s)
      -> runtime::Task<int> {
    int completions = 0;
    while (auto r = co_await s->next()) {
      // A completion is one of the results the sequence yields, so it is counted in the same loop
      // that would pass over messages.
      if (r->completion()) ++completions;
    }
    co_return completions;
  };
  EXPECT_EQ(run(drain(stream)), 1);
  int lines = 0;
  for (const auto& l : context_->lines()) lines += l.text.starts_with("--- stream result: Complete! ");
  EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace zorb::backend
