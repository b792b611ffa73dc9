// The development backend's streamed chat turns: the answer and what is
// stored of it, faults, cancellation, reconnection and stopping.
#include "tools/devbackend/dev_backend.h"

#include <google/protobuf/empty.pb.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "echo/echo.pb.h"
#include "platform/rpc/grpc_protocol_client.h"
#include "platform/rpc/typed_calls.h"
#include "tools/devbackend/chat_store.h"
#include "tools/devbackend/dev_backend_fixture.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_management.pb.h"

namespace zorb::devbackend {
namespace {

using google::protobuf::Empty;
using rpc::Code;
using rpc::Headers;
using rpc::StreamResult;
using testing::AnonUser;
using testing::call;
using testing::DevBackendTest;

// Results of one typed stream, read from the test thread.
template <class Resp>
class Collected {
 public:
  std::function<void(StreamResult<Resp>)> handler() {
    return [this](StreamResult<Resp> r) {
      std::lock_guard lock(mutex_);
      results_.push_back(std::move(r));
      cv_.notify_all();
    };
  }
  // Waits for `n` results or the completion (for at most a minute, which
  // only a stalled stream takes); returns what arrived.
  std::vector<StreamResult<Resp>> wait(std::size_t n = SIZE_MAX) {
    std::unique_lock lock(mutex_);
    EXPECT_TRUE(cv_.wait_for(lock, std::chrono::minutes(1), [&] {
      return results_.size() >= n || (!results_.empty() && results_.back().completion());
    })) << "stream stalled";
    return results_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<StreamResult<Resp>> results_;
};

using Turns = Collected<zorb_api::AddResponseResponse>;

// The texts of one later turn "Plan a weekend in Lisbon" after `parent`, as
// the stream brought them.
struct PlannedTurn {
  std::optional<zorb_api::UiLayout> layout;
  bool suggested = false;
  std::string tokens, user, modelResponseID;
};

// An anonymous person signed in, with a fresh conversation to stream turns
// into.
class DevBackendTurnTest : public DevBackendTest {
 protected:
  void SetUp() override {
    DevBackendTest::SetUp();
    if (HasFatalFailure()) return;
    creds = user.signIn(*client);
    conversation = newConversation(creds).conversation_id();
  }

  // A turn of the conversation: `message` after `parent`.
  zorb_api::AddResponseRequest turn(const std::string& message, const std::string& parent = "") const {
    zorb_api::AddResponseRequest req;
    req.set_conversation_id(conversation);
    req.set_message(message);
    if (!parent.empty()) req.set_parent_response_id(parent);
    return req;
  }

  // A turn stream whose results go into `got`, once a turn is sent on it.
  rpc::ServerStream<zorb_api::AddResponseRequest, zorb_api::AddResponseResponse> openTurn(Turns& got) {
    return openTurn(got, *client, creds);
  }
  rpc::ServerStream<zorb_api::AddResponseRequest, zorb_api::AddResponseResponse> openTurn(
      Turns& got, rpc::GrpcProtocolClient& via, const Headers& headers) {
    return rpc::serverStream<zorb_api::AddResponseRequest, zorb_api::AddResponseResponse>(
        via, "/zorb_api.Chat/AddResponse", headers, got.handler());
  }

  PlannedTurn planTurn(const std::string& parent) {
    Turns got;
    auto stream = openTurn(got);
    EXPECT_FALSE(stream.send(turn("Plan a weekend in Lisbon", parent)));
    auto results = got.wait();
    EXPECT_TRUE(!results.empty() && results.back().completion());
    PlannedTurn planned;
    for (auto& r : results) {
      if (!r.message()) continue;
      if (r.message()->has_ui_layout()) planned.layout = r.message()->ui_layout();
      planned.suggested = planned.suggested || r.message()->has_follow_up_suggestions();
      if (r.message()->has_token()) planned.tokens += r.message()->token();
      if (r.message()->has_user_response()) planned.user = r.message()->user_response().message();
      if (r.message()->has_model_response()) planned.modelResponseID = r.message()->model_response().response_id();
    }
    return planned;
  }

  // The conversation's stored turns.
  rpc::UnaryResult<zorb_api::ListResponsesResponse> listed() {
    zorb_api::ListResponsesRequest list;
    list.set_conversation_id(conversation);
    return call<zorb_api::ListResponsesResponse>(*client, "/zorb_api.Chat/ListResponses", list, creds);
  }

  AnonUser user;
  Headers creds;
  std::string conversation;
};

INSTANTIATE_TEST_SUITE_P(PlaintextAndTls, DevBackendTurnTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "tls" : "plaintext"; });

// Asks `holds` again until it is true, for at most a minute, which only a
// fault takes; whether it came true.
bool eventually(const std::function<bool()>& holds) {
  const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!holds()) {
    if (std::chrono::steady_clock::now() > bound) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST_P(DevBackendTurnTest, ChatTurnStreamsTheAnswerAndStoresIt) {
  Turns got;
  auto stream = openTurn(got);
  ASSERT_FALSE(stream.send(turn("a table please")));
  auto results = got.wait();
  ASSERT_GT(results.size(), 4u);
  ASSERT_TRUE(results.back().completion());
  EXPECT_EQ(results.back().completion()->code, Code::ok);
  EXPECT_TRUE(results.front().headers());
  EXPECT_EQ(results[1].message()->user_response().message(), "a table please");
  std::string tokens;
  for (auto& r : results) {
    if (r.message() && r.message()->has_token()) tokens += r.message()->token();
  }
  const auto& final = results[results.size() - 2].message()->model_response();
  EXPECT_EQ(tokens, final.message());
  EXPECT_NE(tokens.find("|---|"), std::string::npos);

  auto stored = listed();
  ASSERT_TRUE(stored.ok());
  ASSERT_EQ(stored.message().responses_size(), 2);
  EXPECT_EQ(stored.message().responses(1).message(), final.message());
  EXPECT_FALSE(stored.message().responses(1).partial());
  EXPECT_EQ(stored.message().inflight_responses_size(), 0);

  zorb_api::LoadResponsesRequest load;
  load.set_conversation_id(conversation);
  load.add_response_ids(final.response_id());
  auto loaded = call<zorb_api::LoadResponsesResponse>(*client, "/zorb_api.Chat/LoadResponses",
                                                      load, creds);
  ASSERT_TRUE(loaded.ok());
  ASSERT_EQ(loaded.message().responses_size(), 1);
}

// A turn with no text whose parent is the user's turn asks for that turn's
// reply again: a second reply beside the first, under the same stored turn.
TEST_P(DevBackendTurnTest, ARegenerationAddsAReplyUnderTheStoredTurnOfTheUser) {
  const PlannedTurn first = planTurn("");
  auto stored = listed();
  ASSERT_TRUE(stored.ok());
  ASSERT_EQ(stored.message().responses_size(), 2);
  const std::string asked = stored.message().responses(0).response_id();

  Turns got;
  auto stream = openTurn(got);
  ASSERT_FALSE(stream.send(turn("", asked)));
  auto results = got.wait();
  ASSERT_TRUE(!results.empty() && results.back().completion());
  std::string userID, tokens;
  for (auto& r : results) {
    if (r.message() && r.message()->has_user_response()) userID = r.message()->user_response().response_id();
    if (r.message() && r.message()->has_token()) tokens += r.message()->token();
  }
  EXPECT_EQ(userID, asked) << "the stream names the stored turn";
  // (with its closing line on what the regeneration's request asked for)
  EXPECT_EQ(tokens.substr(0, first.tokens.size()), first.tokens) << "the reply answers the stored turn's text";

  stored = listed();
  ASSERT_TRUE(stored.ok());
  ASSERT_EQ(stored.message().responses_size(), 3) << "one turn of the user, two replies";
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(stored.message().responses(i).sender(), "assistant");
    EXPECT_EQ(stored.message().responses(i).parent_response_id(), asked);
  }
}

// A planned effort decision reaches the next prompt's reply as a marker's
// would, with neither the marker nor the closing line on what arrived in
// the texts; the prompt after it gets none.
TEST_P(DevBackendTurnTest, APlannedEffortDecisionSteersTheNextReplyWithoutAMarker) {
  backend->decideEffortOfNextTurns(zorb_api::UiLayout::LOW);
  std::string parent;
  for (const bool planned : {true, false}) {
    const PlannedTurn next = planTurn(parent);
    parent = next.modelResponseID;
    ASSERT_EQ(next.layout.has_value(), planned);
    if (planned) {
      EXPECT_EQ(next.layout->effort(), zorb_api::UiLayout::LOW);
      EXPECT_EQ(next.layout->steer_model_id(), "zorb-4-expert");
    }
    EXPECT_EQ(next.user, "Plan a weekend in Lisbon");
    EXPECT_EQ(next.tokens.find("Arrived"), std::string::npos) << next.tokens;
  }
}

// A planned marker steers the next prompt's reply as the marker in its text
// would, while the user's text and the reply's echo of it stay the person's
// own; the prompt after it gets none.
TEST_P(DevBackendTurnTest, APlannedMarkerSteersTheNextReplyWithoutShowingInTheTexts) {
  backend->markNextTurn("suggest");
  std::string parent;
  for (const bool planned : {true, false}) {
    const PlannedTurn next = planTurn(parent);
    parent = next.modelResponseID;
    EXPECT_EQ(next.suggested, planned);
    EXPECT_EQ(next.user, "Plan a weekend in Lisbon");
    EXPECT_EQ(next.tokens.find("suggest"), std::string::npos) << next.tokens;
  }
}

// A planned fault makes the next call of a procedure go wrong as the fault
// header would, after its handler's first messages; the call after it runs
// through.
TEST_P(DevBackendTurnTest, APlannedFaultBreaksTheNextCallOfItsProcedureOnly) {
  Turns answer;
  auto stream = openTurn(answer);
  ASSERT_FALSE(stream.send(turn("Read this one with a cold")));
  std::string reply;
  for (auto& r : answer.wait()) {
    if (r.message() && r.message()->has_model_response()) reply = r.message()->model_response().response_id();
  }
  ASSERT_FALSE(reply.empty());

  EXPECT_FALSE(backend->faultNextCalls("ReadResponse", 1, "no such fault"));
  ASSERT_TRUE(backend->faultNextCalls("ReadResponse", 1, "status:13:the voice failed@3"));
  for (const bool faulted : {true, false}) {
    zorb_api::ReadResponseRequest read;
    read.set_response_id(reply);
    Collected<zorb_api::ReadResponseResponse> speech;
    auto reading = rpc::serverStream<zorb_api::ReadResponseRequest, zorb_api::ReadResponseResponse>(
        *client, "/zorb_api.Chat/ReadResponse", creds, speech.handler());
    ASSERT_FALSE(reading.send(read));
    auto results = speech.wait();
    ASSERT_TRUE(results.back().completion());
    std::size_t chunks = 0;
    for (auto& r : results) chunks += r.message() && !r.message()->audio_chunk().empty();
    if (faulted) {
      EXPECT_EQ(results.back().completion()->code, Code::internal);
      EXPECT_EQ(chunks, 3u);
    } else {
      EXPECT_EQ(results.back().completion()->code, Code::ok);
      EXPECT_GT(chunks, 3u);
    }
  }
}

TEST_P(DevBackendTest, CreateConversationAndRespondSendsConversationAnswerThenTitle) {
  AnonUser user;
  Headers creds = user.signIn(*client);
  zorb_api::CreateConversationAndRespondRequest req;
  req.set_message("hello there");
  using Chunk = zorb_api::CreateConversationAndRespondResponseChunk;
  Collected<Chunk> got;
  auto stream = rpc::serverStream<zorb_api::CreateConversationAndRespondRequest, Chunk>(
      *client, "/zorb_api.Chat/CreateConversationAndRespond", creds, got.handler());
  ASSERT_FALSE(stream.send(req));
  auto results = got.wait();
  ASSERT_GT(results.size(), 4u);
  EXPECT_EQ(results.back().completion()->code, Code::ok);
  EXPECT_TRUE(results[1].message()->has_conversation());
  EXPECT_TRUE(results[2].message()->has_response());
  EXPECT_EQ(results[results.size() - 2].message()->title().new_title(), "hello there");
}

TEST(TitleFromPromptTest, KeepsWholeCharactersAndWords) {
  const auto times = [](const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
  };
  const std::string tokyo = "東京の天気と週末の予定を教えてください。";  // 20 characters of three bytes
  const std::string flag = "🇯🇵";                                          // two code points, one character
  const struct {
    std::string prompt;
    std::string title;
  } cases[] = {
      {"hello there", "hello there"},
      {"Explain how a heat pump works, with a table of pros and cons", "Explain how a heat pump works, with a"},
      {"first line\nsecond line", "first line"},
      {"Pneumonoultramicroscopicsilicovolcanoconiosis is a word", "Pneumonoultramicroscopicsilicovolcanocon"},
      {times(tokyo, 3), times(tokyo, 2)},
      {times(flag, 41), times(flag, 40)},
  };
  for (const auto& c : cases) EXPECT_EQ(titleFromPrompt(c.prompt), c.title) << c.prompt;
}

TEST_P(DevBackendTurnTest, FaultsEndStreamsWithTheChosenOutcome) {
  // Only the stalled stream waits for its deadline; the other cases run on the
  // normal client so a loaded machine cannot turn them into deadline errors.
  // The deadline covers the stalled call alone: its client is connected (and
  // done with the TLS handshake) before, by a call of its own, and the first
  // message has the deadline's two seconds to come in.
  auto shortClient = makeClient(std::chrono::seconds(2));
  ASSERT_EQ(call<echo::EchoResponse>(*shortClient, "/echo.Echo/Echo", echo::EchoRequest()).code, Code::ok);
  static const struct {
    const char* header;  // the fault header, or null for a prompt keyword
    const char* prompt;
    Code code;
    std::size_t messages;
    bool headers;
  } cases[] = {
      {"status:14:busy@1", "hi", Code::unavailable, 1, true},
      {nullptr, "hi [fault:status:8:slow down@2]", Code::resourceExhausted, 2, true},
      {"trailers-only:16:expired", "hi", Code::unauthenticated, 0, false},
      {"garbage@1", "hi", Code::internal, 1, true},
      {"stall@1", "hi", Code::deadlineExceeded, 1, true},
      {nullptr, "hi [fault:drop@2]", Code::unavailable, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header ? c.header : c.prompt);
    Headers headers = creds;
    if (c.header) headers["x-devbackend-fault"] = {c.header};
    Turns got;
    const bool stalls = c.code == Code::deadlineExceeded;
    auto stream = openTurn(got, stalls ? *shortClient : *client, headers);
    ASSERT_FALSE(stream.send(turn(c.prompt)));
    auto results = got.wait();
    ASSERT_FALSE(results.empty());
    const auto* done = results.back().completion();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->code, c.code);
    ASSERT_TRUE(done->error);
    std::size_t messages = 0;
    bool sawHeaders = false;
    for (auto& r : results) {
      messages += r.message() != nullptr;
      sawHeaders |= r.headers() != nullptr;
    }
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(sawHeaders, c.headers);
  }
  // Unary procedures take the same faults.
  echo::EchoRequest req;
  auto r = call<echo::EchoResponse>(*client, "/echo.Echo/Echo", req,
                                    {{"x-devbackend-fault", {"status:7:no"}}});
  EXPECT_EQ(r.code, Code::permissionDenied);
  EXPECT_EQ(r.error().message, "no");
  // A reply that does not decode fails the call at once rather than at the deadline.
  auto garbled = call<echo::EchoResponse>(*client, "/echo.Echo/Echo", req,
                                          {{"x-devbackend-fault", {"garbage@0"}}});
  EXPECT_EQ(garbled.code, Code::internal);
}

TEST_P(DevBackendTurnTest, CancelledTurnIsStoredPartialAndReconnectReplaysAnAnswerInFlight) {
  Turns got;
  auto stream = openTurn(got);
  ASSERT_FALSE(stream.send(turn("a long story")));
  got.wait(5);

  auto inflight = listed();
  ASSERT_TRUE(inflight.ok());
  ASSERT_EQ(inflight.message().inflight_responses_size(), 1);
  const std::string inflightId = inflight.message().inflight_responses(0).response_id();

  zorb_api::ReconnectResponseRequest reconnect;
  reconnect.set_response_id(inflightId);
  Collected<zorb_api::AddResponseResponse> again;
  auto replay = rpc::serverStream<zorb_api::ReconnectResponseRequest, zorb_api::AddResponseResponse>(
      *client, "/zorb_api.Chat/ReconnectResponse", creds, again.handler());
  ASSERT_FALSE(replay.send(reconnect));
  auto replayed = again.wait(3);
  ASSERT_GE(replayed.size(), 3u);
  // The reply as the server holds it comes first, then the reply from its start.
  ASSERT_TRUE(replayed[1].message() && replayed[2].message());
  EXPECT_EQ(replayed[1].message()->model_response().response_id(), inflightId);
  EXPECT_TRUE(replayed[1].message()->model_response().partial());
  EXPECT_EQ(replayed[2].message()->user_response().message(), "a long story");
  replay.cancel();

  stream.cancel();
  // The backend stores the partial answer once it sees the cancellation.
  EXPECT_TRUE(eventually([&] {
    auto now = listed();
    return now.ok() && now.message().responses_size() == 2 && now.message().responses(1).partial();
  }));
  reconnect.set_response_id(inflightId);
  Collected<zorb_api::AddResponseResponse> gone;
  auto late = rpc::serverStream<zorb_api::ReconnectResponseRequest, zorb_api::AddResponseResponse>(
      *client, "/zorb_api.Chat/ReconnectResponse", creds, gone.handler());
  ASSERT_FALSE(late.send(reconnect));
  EXPECT_EQ(gone.wait().back().completion()->code, Code::notFound);
}

TEST_P(DevBackendTurnTest, StreamsCancelledAsTheyStartLeaveNoAnswerInFlight) {
  // The cancellation reaches the server before, beside or after it reads the
  // request: each order ends the call, and an answer begun ends with it.
  const zorb_api::AddResponseRequest req = turn("a long story");
  for (int i = 0; i < 100; ++i) {
    auto stream = rpc::serverStream<zorb_api::AddResponseRequest, zorb_api::AddResponseResponse>(
        *client, "/zorb_api.Chat/AddResponse", creds, [](StreamResult<zorb_api::AddResponseResponse>) {});
    ASSERT_FALSE(stream.send(req));
    stream.cancel();
  }
  EXPECT_TRUE(eventually([&] {
    auto now = listed();
    return now.ok() && now.message().inflight_responses_size() == 0;
  }));
}

TEST_P(DevBackendTurnTest, StoppingInflightResponsesEndsTheStreamEarlyWithoutError) {
  Turns got;
  auto stream = openTurn(got);
  ASSERT_FALSE(stream.send(turn("a long story")));
  got.wait(5);
  zorb_api::StopConversationInflightResponsesRequest stop;
  stop.set_conversation_id(conversation);
  EXPECT_EQ(call<Empty>(*client, "/zorb_api.Chat/StopConversationInflightResponses", stop, creds).code,
            Code::ok);
  auto results = got.wait();
  ASSERT_TRUE(results.back().completion());
  EXPECT_EQ(results.back().completion()->code, Code::ok);
  EXPECT_LT(results.size(), 1000u);  // far short of the whole long answer
}

}  // namespace
}  // namespace zorb::devbackend
