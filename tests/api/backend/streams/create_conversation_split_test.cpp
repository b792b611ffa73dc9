/*
 * Tests how the chunks of one create-conversation call are split into separate streams of answers,
 * conversation ids and titles. The fixture opens the call with a prompt, in which a bracketed
 * fault mark makes the server misbehave, then runs the split and a reader on one loop until the
 * three streams have ended. What the reader saw lands in a plain record that the tests check once
 * the loop has stopped. Reachability marks, events and log lines come from the recording context
 * instead.
 */
#include <gtest/gtest.h>

#include <functional>

#include "api/backend/backend_fixture.h"
#include "api/backend/recorded_event.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_management.pb.h"
#include "zorb_api/chat_service.zorb.h"

namespace zorb::backend {
namespace {

struct Split {
  std::size_t answers = 0;
  std::optional<BackendError> answerError;
  std::vector<std::string> conversations;
  std::optional<BackendError> conversationError;
  std::vector<std::string> titles;
  std::optional<BackendError> titleError;
};

// Reads a stream to its end: the values' texts and the failure, if any.
template <class T, class Text>
runtime::Task<void> readAll(runtime::AsyncStream<CallOutcome<T>>& stream, std::vector<std::string>& values,
                            std::optional<BackendError>& error, Text text) {
  // An error does not leave the loop: reading goes on until the stream yields nothing more, so a
  // stream that stayed open after its error would hang the test. A second error would replace the
  // first.
  while (auto next = co_await stream.next()) {
    if (!next->ok()) {
      error = next->error();
    } else {
      values.push_back(text(next->value()));
    }
  }
}

class CreateConversationSplit : public testing::SignedInBackendFixture {
 protected:
  CreateConversationStreams open(const std::string& prompt) {
    auto sequence = backend_->replies().appChatClient().createConversationAndRespond(backend_->headersWithRequestID());
    zorb_api::CreateConversationAndRespondRequest request;
    request.set_message(prompt);
    EXPECT_FALSE(sequence->send(request));
    return backend_->replies().splitCreateConversationStream(sequence);
  }

  // Runs the split on a loop of its own while a reader drains the three
  // streams; `afterFirstConversation` runs once the conversation arrived.
  Split run(CreateConversationStreams streams, std::function<void()> afterFirstConversation = nullptr) {
    runtime::MainLoop loop;
    Split out;
    auto split = runtime::spawn(loop, std::move(streams.split));
    // The closure is a named local because the coroutine reaches its captures through it; a
    // temporary would be gone by the time the loop resumes the coroutine.
    auto reader = [&]() -> runtime::Task<void> {
      std::vector<std::string> answers;
      auto firstConversation = co_await streams.conversations.next();
      if (firstConversation && firstConversation->ok()) {
        out.conversations.push_back(firstConversation->value());
      } else if (firstConversation) {
        out.conversationError = firstConversation->error();
      }
      if (afterFirstConversation) afterFirstConversation();
      // The answers are drained to their end before the titles are touched, so titles arriving
      // meanwhile have to wait in their own stream.
      co_await readAll(streams.answers, answers, out.answerError,
                       [](const models::ResponseChunk&) { return std::string(); });
      out.answers = answers.size();
      co_await readAll(streams.conversations, out.conversations, out.conversationError,
                       [](const std::string& id) { return id; });
      co_await readAll(streams.titles, out.titles, out.titleError,
                       [](const std::string& title) { return title; });
      loop.stop();
    };
    auto task = reader();
    // Set before the reader is spawned, so the callback finds it ready. It refers to a local of
    // this function and may be called only until run returns.
    cancelSplit_ = [&split] { split.cancel(); };
    auto handle = runtime::spawn(loop, std::move(task));
    loop.run();
    return out;
  }

  std::function<void()> cancelSplit_;
};

TEST_F(CreateConversationSplit, AStreamEndedWithoutAConversationOrAnAnswerFailsThem) {
  // A server answering with empty messages, or none, and ok.
  for (const char* prompt : {"hi [fault:empty@0]", "hi [fault:empty@3]"}) {
    SCOPED_TRACE(prompt);
    Split s = run(open(prompt));
    ASSERT_TRUE(s.answerError);
    EXPECT_EQ(std::get<rpc::RpcError>(*s.answerError).code, rpc::Code::internal);
    ASSERT_TRUE(s.conversationError);
    // An id may still come through from an empty message, but then it must be empty and the stream
    // must fail as well.
    for (const std::string& id : s.conversations) EXPECT_TRUE(id.empty());
  }
}

TEST_F(CreateConversationSplit, ChunksGoToTheirStreamsWhichEndWithTheCall) {
  Split s = run(open("plan a trip"));
  ASSERT_EQ(s.conversations.size(), 1u);
  EXPECT_FALSE(s.conversations[0].empty());
  EXPECT_GT(s.answers, 0u);
  EXPECT_EQ(s.titles, std::vector<std::string>{"plan a trip"});
  EXPECT_FALSE(s.answerError || s.conversationError || s.titleError);
  // Strictly greater, because the chunk with the conversation id also marks the backend reachable
  // without counting as an answer.
  EXPECT_GT(context_->reachableCalls(), static_cast<int>(s.answers));  // every chunk, of every kind
}

TEST_F(CreateConversationSplit, AFailedCallEndsEveryStreamWithTheFailureAndReportsItOnce) {
  Split s = run(open("plan a trip [fault:status:14:busy@1]"));
  EXPECT_EQ(s.conversations.size(), 1u);  // the one chunk before the failure
  EXPECT_EQ(s.answers, 0u);
  // The pointers avoid copying the optionals: *e is the optional, **e the error inside it.
  for (const auto* e : {&s.answerError, &s.conversationError, &s.titleError}) {
    ASSERT_TRUE(*e);
    EXPECT_EQ(std::get<rpc::RpcError>(**e).code, rpc::Code::unavailable);
  }
  int reports = 0;
  for (const auto& e : context_->events()) {
    if (e.name != "grpc_create_conversation_and_respond_error") continue;
    ++reports;
    EXPECT_EQ(e.destinations, (std::vector<EventDestination>{EventDestination::statsig, EventDestination::chronosphere}));
  }
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(context_->hasLine("Stream error!"));
}

TEST_F(CreateConversationSplit, CancellingTheSplitEndsTheStreamsWithoutAFailure) {
  // The server stalls after the first chunk, so nothing but the cancellation can end the streams.
  Split s = run(open("plan a trip [fault:stall@1]"), [this] { cancelSplit_(); });
  EXPECT_EQ(s.conversations.size(), 1u);
  EXPECT_FALSE(s.answerError || s.conversationError || s.titleError);
  EXPECT_TRUE(context_->hasLine("Stream canceled!"));
  EXPECT_FALSE(context_->event("grpc_create_conversation_and_respond_error"));
}

}  // namespace
}  // namespace zorb::backend
